// bench-jbig2 FILE [--globals GLOBALS] [--runs N]
//
// Decodes FILE (a stand-alone JBIG2 file, or embedded segments after the
// segments of GLOBALS) N times (default 5) and prints the page size, the
// time per decode, megapixels per second and peak resident memory. The
// decoder's diagnostics are counted, not printed.

#include "jbig2/JBIG2Decoder.h"

#include <QElapsedTimer>
#include <QFile>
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

QByteArray readFile(const QString& name, bool* ok)
{
    QFile f(name);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QString file, globalsFile;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--globals") && i + 1 < argc) globalsFile = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--runs") && i + 1 < argc) runs = QString::fromLocal8Bit(argv[++i]).toInt();
        else file = a;
    }
    if (file.isEmpty() || runs < 1) {
        std::fprintf(stderr, "usage: bench-jbig2 FILE [--globals GLOBALS] [--runs N]\n");
        return 1;
    }
    bool ok = false;
    const QByteArray data = readFile(file, &ok);
    QByteArray globals;
    if (ok && !globalsFile.isEmpty()) globals = readFile(globalsFile, &ok);
    if (!ok) {
        std::fprintf(stderr, "bench-jbig2: cannot read the input\n");
        return 2;
    }
    qInstallMessageHandler(countMessage);

    int width = 0, height = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        JBIG2Decoder d;
        d.Decode(reinterpret_cast<const std::uint8_t*>(data.constData()), std::int32_t(data.size()),
                 globals.isEmpty() ? nullptr : reinterpret_cast<const std::uint8_t*>(globals.constData()),
                 std::int32_t(globals.size()));
        width = d.GetPageWidth();
        height = d.GetPageHeight();
    }
    const double seconds = timer.nsecsElapsed() / 1e9 / runs;

    std::printf("file            %s (%lld bytes)\n", qPrintable(file), static_cast<long long>(data.size()));
    std::printf("page            %d x %d\n", width, height);
    std::printf("decode          %.3f ms (mean of %d)\n", seconds * 1e3, runs);
    std::printf("Mpixels/s       %.1f\n", seconds > 0 ? double(width) * height / seconds / 1e6 : 0.0);
    std::printf("peak RSS        %ld KiB\n", peakRssKiB());
    std::printf("diagnostics     %ld\n", g_messages / runs);
    return 0;
}
