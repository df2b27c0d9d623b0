/*
 * Runs the three zip actions over ZipReader and ZipWriter and turns each outcome into an exit
 * code. Creation is dealt with first, before any reader is opened, since its archive need not
 * exist yet; listing and extraction share one opened reader. Names and entry bytes go to standard
 * output and messages to standard error, so the output can be piped.
 */
#include "InspectZip.h"

#include "ZipReader.h"
#include "ZipWriter.h"

#include <QFile>

#include <cstdio>

namespace {

constexpr int kOk = 0, kUnreadable = 2, kNoEntry = 3, kUsage = 4;

int usage()
{
    std::fprintf(stderr, "usage: quillmark-inspect zip list ARCHIVE\n"
                         "       quillmark-inspect zip extract ARCHIVE ENTRY\n"
                         "       quillmark-inspect zip create ARCHIVE FILE...\n");
    return kUsage;
}

} // namespace

int inspectZip(const QStringList& args)
{
    // The action and the archive name must both be there before args[0] and args[1] are read.
    if (args.size() < 2)
        return usage();
    const QString& command = args[0];
    const QString& archive = args[1];

    if (command == QLatin1String("create")) {
        if (args.size() < 3)
            return usage();
        // Every file is read before the archive is begun, so a missing one
        // leaves no archive behind.
        QList<QPair<QString, QByteArray>> files;
        for (const QString& name : args.mid(2)) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
                return kUnreadable;
            }
            files.append({name, file.readAll()});
        }
        ZipWriter writer(archive);
        for (const auto& file : files)
            writer.addFile(file.first, file.second);
        // The outcome of writing is tested only here, once every file has been handed over.
        if (!writer.close()) {
            std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
            return kUnreadable;
        }
        return kOk;
    }

    ZipReader reader(archive);
    if (!reader.isReadable()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(archive));
        return kUnreadable;
    }
    if (command == QLatin1String("list") && args.size() == 2) {
        for (const QString& name : reader.fileNames())
            std::printf("%s\n", name.toLocal8Bit().constData());
        return kOk;
    }
    if (command == QLatin1String("extract") && args.size() == 3) {
        const QByteArray data = reader.fileData(args[2]);
        // Empty data may be a real entry of zero length, so the directory decides: a listed name
        // still exits 0.
        if (data.isEmpty() && !reader.fileNames().contains(args[2])) {
            std::fprintf(stderr, "no entry %s\n", qPrintable(args[2]));
            return kNoEntry;
        }
        std::fwrite(data.constData(), 1, std::size_t(data.size()), stdout);
        return kOk;
    }
    // An unknown action gets here only if the archive opened; otherwise it has already returned 2.
    return usage();
}
