// bench-figures IN.pdf OUT.pdf [--password P]
//
// What a figure-heavy document costs against two peers, in one run:
//  - the whole load (open, then the page loop run to its end on PdfThread,
//    the program's own road) against `mutool draw -r 72 -o /dev/null IN`
//    (every page drawn): time and peak resident memory;
//  - the save of the loaded model with no edit (savePdf) against
//    `qpdf IN OUT.qpdf.pdf`: time and the size written;
//  - the saved size against the original's.
// The peers are spawned first, each without a copy of this process, so that
// their peaks are their own. Prints each figure, the ratios and whether each
// stays within its bound (load memory 5x mutool, save time 5x qpdf, saved
// size 3x the original).
//
// IN may be any PDF: make_figures.py writes the manual of tables this was
// made for.

#include "bench_load.h"
#include "bench_stats.h"
#include "DocumentSave.h"

#include "DocumentModel.h"
#include "PdfThread.h"
#include "QPDFParser.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct PeerRun {
    bool ok = false;
    double ms = 0;
    long peakKiB = 0;
};

// Runs PROGRAM with ARGUMENTS, output thrown away; its wall time and own
// peak memory.
PeerRun runPeer(const char* program, const QStringList& arguments)
{
    PeerRun r;
    std::vector<QByteArray> args{QByteArray(program)};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return r;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.ms = timer.nsecsElapsed() / 1e6;
    // qpdf exits with 3 when it wrote the file with warnings.
    r.ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
    r.peakKiB = usage.ru_maxrss;
    return r;
}

const char* verdict(double ratio, double bound)
{
    return ratio <= bound ? "within" : "OVER";
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString password;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--password") && i + 1 < args.size())
            password = args[++i];
        else
            files << args[i];
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: bench-figures IN.pdf OUT.pdf [--password P]\n");
        return 2;
    }
    const QString in = files[0], out = files[1], qpdfOut = files[1] + QStringLiteral(".qpdf.pdf");
    const qint64 originalBytes = QFileInfo(in).size();
    qInstallMessageHandler(countMessage);

    QStringList drawArgs{QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("72"),
                         QStringLiteral("-o"), QStringLiteral("/dev/null")};
    if (!password.isEmpty())
        drawArgs << QStringLiteral("-p") << password;
    const PeerRun draw = runPeer("mutool", drawArgs << in);
    QStringList qpdfArgs;
    if (!password.isEmpty())
        qpdfArgs << QStringLiteral("--password=") + password;
    const PeerRun qpdf = runPeer("qpdf", qpdfArgs << in << qpdfOut);
    const qint64 qpdfBytes = qpdf.ok ? QFileInfo(qpdfOut).size() : 0;

    DocumentModel document;
    double loadMs = 0;
    if (!loadWhole(document, in, password, loadMs)) {
        std::fprintf(stderr, "bench-figures: cannot open %s\n", qPrintable(in));
        return 1;
    }
    const long loadPeak = peakRssKiB();

    QElapsedTimer timer;
    timer.start();
    const PdfSaveResult saved = savePdf(document, out, file_settings_t(), -1, -1);
    const double saveMs = timer.nsecsElapsed() / 1e6;
    if (!saved.saved) {
        std::fprintf(stderr, "bench-figures: save failed: %s\n", qPrintable(saved.error));
        return 1;
    }
    const long savePeak = peakRssKiB();
    const qint64 savedBytes = QFileInfo(out).size();

    std::printf("file           %s, %d pages, %lld bytes\n", qPrintable(QFileInfo(in).fileName()),
                document.pageCount(), originalBytes);
    std::printf("load           %.0f ms, peak %ld KiB (%ld diagnostics)\n", loadMs, loadPeak, g_messages);
    std::printf("save           %.0f ms, peak %ld KiB, %lld bytes\n", saveMs, savePeak, savedBytes);
    if (draw.ok)
        std::printf("mutool draw    %.0f ms, peak %ld KiB\n", draw.ms, draw.peakKiB);
    else
        std::printf("mutool draw    failed or not installed\n");
    if (qpdf.ok)
        std::printf("qpdf           %.0f ms, peak %ld KiB, %lld bytes\n", qpdf.ms, qpdf.peakKiB, qpdfBytes);
    else
        std::printf("qpdf           failed or not installed\n");

    const double sizeRatio = double(savedBytes) / double(qMax<qint64>(1, originalBytes));
    if (draw.ok) {
        const double memory = double(loadPeak) / double(qMax(1L, draw.peakKiB));
        std::printf("load memory    %.2fx mutool draw (bound 5x: %s); load time %.2fx\n", memory,
                    verdict(memory, 5), loadMs / draw.ms);
    }
    if (qpdf.ok) {
        const double time = saveMs / qpdf.ms;
        std::printf("save time      %.2fx qpdf (bound 5x: %s); saved size %.2fx qpdf's\n", time, verdict(time, 5),
                    double(savedBytes) / double(qMax<qint64>(1, qpdfBytes)));
    }
    std::printf("saved size     %.2fx the original (bound 3x: %s)\n", sizeRatio, verdict(sizeRatio, 3));
    return 0;
}
