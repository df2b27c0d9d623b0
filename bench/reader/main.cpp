// bench-reader FILE.pdf [--password P]
//
// Opens the file, loads every object of the cross-reference table (decoding
// every stream on the way) and prints objects per second, decoded bytes and
// peak resident memory. The reader's diagnostics are counted, not printed.

#include "PdfObject.h"
#include "PdfParser.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <sys/resource.h>

namespace {

long g_messages = 0;
void countMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++g_messages;
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;   // KiB on Linux
}

} // namespace

int main(int argc, char** argv)
{
    QString file, password;
    for (int i = 1; i < argc; ++i) {
        // The last argument outside a --password pair becomes the file name.
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--password") && i + 1 < argc) password = QString::fromLocal8Bit(argv[++i]);
        else file = a;
    }
    if (file.isEmpty()) {
        std::fprintf(stderr, "usage: bench-reader FILE.pdf [--password P]\n");
        return 1;
    }
    // Installed before the parser is constructed, so messages logged while opening the file are
    // counted too.
    qInstallMessageHandler(countMessage);

    QElapsedTimer timer;
    timer.start();
    PdfParser parser(file, password);
    // Read straight after the constructor, so the figure covers opening alone and not the loop
    // below.
    const qint64 openNs = timer.nsecsElapsed();
    if (!parser.IsOk()) {
        std::fprintf(stderr, "bench-reader: cannot read %s\n", qPrintable(file));
        return 2;
    }

    long objects = 0, streams = 0;
    qint64 decodedBytes = 0;
    const int size = int(parser.GetXRef().size());
    // Restarting here keeps the opening time out of the objects-per-second figure.
    timer.restart();
    for (int n = 0; n < size; ++n) {
        // Entries that yield no object are skipped and left out of the count, which is why the
        // report shows objects next to the table size. The caller owns each returned object and
        // deletes it before asking for the next.
        PdfObject* obj = parser.GetObject(n);
        if (!obj) continue;
        ++objects;
        if (obj->GetTag() == PdfTypeStream) {
            ++streams;
            // Only the size of the stream's device is read; the device is not deleted here, just
            // the object.
            PdfDevice* data = static_cast<PdfStream*>(obj)->GetDevice();
            if (data) decodedBytes += data->Size();
        }
        delete obj;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;

    std::printf("file            %s\n", qPrintable(file));
    std::printf("open            %.3f ms (header, cross-references, trailer)\n", openNs / 1e6);
    std::printf("objects         %ld of %d entries (%ld streams, %lld decoded bytes)\n", objects, size, streams,
                static_cast<long long>(decodedBytes));
    std::printf("load time       %.3f s\n", seconds);
    // Guards the division when no time was measured; 5,000 objects in 2 s print as 2500.
    std::printf("objects/s       %.0f\n", seconds > 0 ? objects / seconds : 0.0);
    std::printf("peak RSS        %ld KiB\n", peakRssKiB());
    std::printf("diagnostics     %ld\n", g_messages);
    return 0;
}
