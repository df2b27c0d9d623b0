// bench-effects FILE.pdf [--dpi D]
//
// Shading- and mask-heavy pages (make FILE with make_pages.py) through the
// program's own road: the loader fills a document model on its thread
// (shadings, soft masks and groups are composited there), then every page is
// painted at D dpi by the page painter, as the view and `quillmark-inspect
// render` paint it. The
// same pages are then rendered by pdftoppm at D dpi into a scratch folder.
// Prints both times and their ratio (ours / pdftoppm), one run each.

#include "DocumentModel.h"
#include "PagePaint.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "bench_load.h"
#include "bench_stats.h"

#include <QGuiApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString file;
    double dpi = 72;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--dpi") && i + 1 < argc)
            dpi = qMax(1.0, QString::fromLocal8Bit(argv[++i]).toDouble());
        else
            file = a;
    }
    if (file.isEmpty()) {
        std::fprintf(stderr, "usage: bench-effects FILE.pdf [--dpi D]\n");
        return 2;
    }
    qInstallMessageHandler(countMessage);

    DocumentModel document;
    double loadMs = 0;
    if (!loadWhole(document, file, QString(), loadMs)) {
        std::fprintf(stderr, "bench-effects: cannot open %s\n", qPrintable(file));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    long images = 0;
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
        PageModel* page = document.pageModel(i);
        const QImage image = renderPageAtZoom(*page, dpi / 72.0, PagePaintSettings(), QImage::Format_RGB32);
        for (const PdfShape& s : std::as_const(page->shapes))
            images += s.type == PdfShape::Image;
    }
    const double paintMs = timer.nsecsElapsed() / 1e6;

    QTemporaryDir scratch;
    QProcess pdftoppm;
    timer.restart();
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                                file, scratch.path() + QStringLiteral("/page")});
    const bool ran = pdftoppm.waitForFinished(-1) && pdftoppm.exitCode() == 0;
    const double theirsMs = timer.nsecsElapsed() / 1e6;

    const double oursMs = loadMs + paintMs;
    std::printf("pages %d at %g dpi, %ld Image objects, %ld diagnostics, peak RSS %ld KiB\n", pages, dpi, images,
                g_messages, peakRssKiB());
    std::printf("ours: load %.1f ms + paint %.1f ms = %.1f ms (%.2f ms/page)\n", loadMs, paintMs, oursMs,
                pages ? oursMs / pages : 0.0);
    if (!ran) {
        std::printf("pdftoppm: did not run\n");
        return 0;
    }
    std::printf("pdftoppm: %.1f ms (%.2f ms/page)\n", theirsMs, pages ? theirsMs / pages : 0.0);
    std::printf("ratio ours / pdftoppm: %.2f\n", theirsMs > 0 ? oursMs / theirsMs : 0.0);
    return 0;
}
