// bench-clips FILE.pdf... [--runs N]
//
// The first page of each file (make the three files with make_pages.py:
// 10,000 small fills unclipped, under one rectangle clip, under one diamond
// clip) through the program's own road: the loader fills a document model
// on its thread, then the page painter paints the first page at 72 dpi, as
// the view shows it at 100 %. Each file is loaded and painted N times (3 by
// default) into a new model; the best time counts. The same files are then
// drawn by `mutool draw -r 72` (best of N) when mutool is on the path.
// Prints per file: load, paint, their sum, mutool's time and the ratio of
// the sum to it, and the sum against the first file's (the unclipped one).

#include "DocumentModel.h"
#include "PagePaint.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "bench_load.h"
#include "bench_stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

struct Times {
    double loadMs = std::numeric_limits<double>::infinity();
    double paintMs = std::numeric_limits<double>::infinity();
    double totalMs = std::numeric_limits<double>::infinity();
    long objects = 0;
};

// One fresh load of `file` and one paint of its first page; false when the
// file does not open or has no page.
bool loadAndPaint(const QString& file, Times& best)
{
    DocumentModel document;
    double loadMs = 0;
    if (!loadWhole(document, file, QString(), loadMs))
        return false;
    QElapsedTimer timer;
    if (document.pageCount() < 1)
        return false;
    PageModel* page = document.pageModel(0);
    timer.restart();
    const QImage image = renderPageAtZoom(*page, 1.0, PagePaintSettings());
    const double paintMs = timer.nsecsElapsed() / 1e6;
    if (image.isNull())
        return false;
    best.loadMs = std::min(best.loadMs, loadMs);
    best.paintMs = std::min(best.paintMs, paintMs);
    best.totalMs = std::min(best.totalMs, loadMs + paintMs);
    best.objects = long(page->shapes.size());
    return true;
}

// Best of `runs` times of `mutool draw -r 72` on the first page; a negative
// time when mutool did not run.
double mutoolMs(const QString& mutool, const QString& file, int runs, const QString& scratch)
{
    double best = -1;
    for (int r = 0; r < runs; ++r) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(mutool, {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                               QStringLiteral("72"), QStringLiteral("-o"), scratch + QStringLiteral("/page.png"),
                               file, QStringLiteral("1")});
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return -1;
        const double ms = timer.nsecsElapsed() / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList files;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else
            files << a;
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: bench-clips FILE.pdf... [--runs N]\n");
        return 2;
    }
    qInstallMessageHandler(countMessage);

    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    QTemporaryDir scratch;
    double firstTotal = 0;
    std::printf("%-16s %8s %8s %8s %8s %10s %10s\n", "file", "objects", "load", "paint", "ours", "mutool",
                "ours/mutool");
    for (int f = 0; f < files.size(); ++f) {
        Times best;
        for (int r = 0; r < runs; ++r) {
            if (!loadAndPaint(files[f], best)) {
                std::fprintf(stderr, "bench-clips: cannot load or paint %s\n", qPrintable(files[f]));
                return 1;
            }
        }
        if (f == 0)
            firstTotal = best.totalMs;
        const double theirs = mutool.isEmpty() ? -1 : mutoolMs(mutool, files[f], runs, scratch.path());
        const QString name = files[f].section(QLatin1Char('/'), -1);
        std::printf("%-16s %8ld %6.1fms %6.1fms %6.1fms ", qPrintable(name), best.objects, best.loadMs, best.paintMs,
                    best.totalMs);
        if (theirs > 0)
            std::printf("%8.1fms %10.2f", theirs, best.totalMs / theirs);
        else
            std::printf("%10s %10s", "-", "-");
        std::printf("   x%.2f of the first\n", firstTotal > 0 ? best.totalMs / firstTotal : 0.0);
    }
    std::printf("best of %d runs each; %ld diagnostics; peak RSS %ld KiB\n", runs, g_messages, peakRssKiB());
    return 0;
}
