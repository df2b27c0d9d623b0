// bench-writer OUT.pdf [--pages N] [--paths M] [--repeat R]
// bench-writer OUT.pdf --scan IMAGE [--pages N] [--mono 2|3] [--repeat R]
// Writes N pages (default 1,000) of M path objects each (default 200: fills,
// strokes, dashes, curves, every tenth clipped, every fifth half
// transparent) through QPDFWriter and prints the wall and processor time,
// the file size and the peak resident memory. --repeat keeps the best of R runs.
// With --scan, each page instead shows its own copy of the 1-bit IMAGE (a
// scanned page, e.g. tests/data/writer/scan300.png) over the whole page,
// encoded afresh per page with JBIG2 (--mono 3, the default) or Flate (2).
#include "QPDFWriter.h"

#include "../bench_stats.h"

#include <QBrush>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRectF>
#include <QPainterPath>
#include <QPen>
#include <QRandomGenerator>

#include <stroke_style.h>

#include <cstdio>

namespace {

struct PathObject {
    QPainterPath path;
    QPainterPath clip;
    QBrush brush;
    QPen pen;
    StrokeStyle stroke;
};

// One page's objects, made once with a fixed seed so every run writes the
// same bytes.
QVector<PathObject> makePage(int paths, quint32 seed)
{
    QRandomGenerator rng(seed);
    QVector<PathObject> page;
    for (int i = 0; i < paths; ++i) {
        PathObject o;
        const double x = rng.bounded(500.0), y = rng.bounded(740.0);
        if (i % 3 == 0) {
            o.path.moveTo(x, y);
            o.path.cubicTo(x + 30, y - 20, x + 60, y + 40, x + 90, y + 10);
            o.path.lineTo(x + 20, y + 60);
            o.path.closeSubpath();
        } else {
            o.path.addRect(x, y, rng.bounded(90.0) + 1, rng.bounded(90.0) + 1);
        }
        const int alpha = i % 5 == 0 ? 128 : 255;
        const QColor colour(rng.bounded(256), rng.bounded(256), rng.bounded(256), alpha);
        o.brush = i % 4 == 1 ? QBrush(Qt::NoBrush) : QBrush(colour);
        o.pen = i % 2 ? QPen(colour.darker()) : QPen(Qt::NoPen);
        o.stroke.line_width = float(1 + i % 4);
        if (i % 7 == 0) {
            o.stroke.dash_count = 2;
            o.stroke.dashes[0] = 4;
            o.stroke.dashes[1] = 2;
        }
        if (i % 10 == 0)
            o.clip.addEllipse(x - 10, y - 10, 80, 80);
        page.append(o);
    }
    return page;
}

// User and system time of the process so far: on a busy machine the wall
// time mostly measures the wait for a processor.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(countMessage);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench-writer OUT.pdf [--pages N] [--paths M] [--repeat R]\n");
        return 4;
    }
    const QString out = args[1];
    auto option = [&](const char* name, int fallback) {
        const int i = int(args.indexOf(QLatin1String(name)));
        return i > 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const int pages = option("--pages", 1000);
    const int paths = option("--paths", 200);
    const int repeat = qMax(1, option("--repeat", 1));
    const int scanAt = int(args.indexOf(QLatin1String("--scan")));
    QImage scan;
    if (scanAt > 0) {
        scan = scanAt + 1 < args.size() ? QImage(args[scanAt + 1]) : QImage();
        if (scan.isNull()) {
            std::fprintf(stderr, "bench-writer: --scan needs a readable image\n");
            return 4;
        }
        scan = scan.convertToFormat(QImage::Format_Mono);
    }
    const int mono = option("--mono", 3);

    QVector<QVector<PathObject>> variants;
    for (quint32 seed = 1; seed <= 8; ++seed)
        variants.append(makePage(paths, seed));

    qint64 best = -1;
    double bestCpu = -1;
    for (int r = 0; r < repeat; ++r) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        QPDFWriter w(out, pages);
        w.pdfA = false;
        w.settings.monochrome_images = mono;
        w.begin(false, false, false);
        for (int p = 0; p < pages; ++p) {
            w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
            if (!scan.isNull()) {
                // A copy is a new image to the writer's cache, as a new scan would be.
                const QImage page = scan.copy();
                w.drawImage(QRectF(0, 0, 595, 842), page, QRectF(0, 0, page.width(), page.height()), false);
                continue;
            }
            for (const PathObject& o : variants[p % variants.size()]) {
                if (o.clip.isEmpty()) {
                    w.drawPath(o.brush, o.pen, o.path, QPDFWriter::BrushPenPath, false, o.stroke);
                } else {
                    w.drawPath(o.brush, o.pen, o.clip, QPDFWriter::ClipPath, false, o.stroke);
                    w.drawPath(o.brush, o.pen, o.path, QPDFWriter::BrushPenPath, true, o.stroke);
                }
            }
        }
        if (!w.end()) {
            std::fprintf(stderr, "bench-writer: %s\n", qPrintable(w.errorString()));
            return 2;
        }
        const qint64 ms = timer.elapsed();
        const double cpu = cpuSeconds() - cpuStart;
        if (best < 0 || ms < best) best = ms;
        if (bestCpu < 0 || cpu < bestCpu) bestCpu = cpu;
    }
    const double seconds = best / 1000.0;
    if (!scan.isNull())
        std::printf("scan per page: %dx%d, %s\n", scan.width(), scan.height(), mono == 3 ? "JBIG2" : "Flate");
    std::printf("pages: %d\npaths per page: %d\nwrite: %.3f s (cpu %.3f s)\npages per second: %.0f\n"
                "file: %lld bytes\nmessages: %ld\npeak RSS: %.1f MB\n",
                pages, paths, seconds, bestCpu, seconds > 0 ? pages / seconds : 0.0,
                static_cast<long long>(QFileInfo(out).size()), g_messages, peakRssKiB() / 1024.0);
    return 0;
}
