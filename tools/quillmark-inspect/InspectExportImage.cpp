// quillmark-inspect export-image: loads the file into a document model as the
// editor does and runs the image export with the options given, the pages
// drawn by the page painter. Defaults: 300 dpi, all
// pages, compression 0 (LZW), quality 80, one file per page.

#include "InspectExportImage.h"
#include "InspectLoad.h"

#include "DocumentModel.h"
#include "PageImageExport.h"
#include "PagePaint.h"
#include "QPDFParser.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

// An empty format means none was given, which parse refuses; the other options may be left out.
struct Options {
    QString file, outBase, format;
    int dpi = 300;
    int first = 0, last = 0;   // 0: all pages
    int compression = 0;
    int quality = 80;
    bool multiPage = false;
};

// Leaves *out alone on failure, so a default survives. With bounds 1 to 2400, "2400" passes while
// "2401", "0" and "12x" do not.
bool number(const QString& text, int low, int high, int* out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < low || v > high) return false;
    *out = v;
    return true;
}

// An option that needs a value but comes last fails its own test and falls through to the "--"
// branch, which refuses it. On false, *o may be partly filled.
bool parse(const QStringList& args, Options* o)
{
    QStringList plain;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--multipage")) {
            o->multiPage = true;
        } else if (a == QLatin1String("--format") && hasValue) {
            o->format = args[++i];
        } else if (a == QLatin1String("--dpi") && hasValue) {
            if (!number(args[++i], 1, 2400, &o->dpi)) return false;
        } else if (a == QLatin1String("--compression") && hasValue) {
            if (!number(args[++i], 0, 4, &o->compression)) return false;
        } else if (a == QLatin1String("--quality") && hasValue) {
            if (!number(args[++i], 1, 100, &o->quality)) return false;
        } else if (a == QLatin1String("--pages") && hasValue) {
            // "3-7" splits into two parts and passes. "3" gives one part and "-3-7" gives three,
            // so both are refused, as is "7-3".
            const QStringList range = args[++i].split(QLatin1Char('-'));
            if (range.size() != 2 || !number(range[0], 1, 1 << 30, &o->first)
                || !number(range[1], 1, 1 << 30, &o->last) || o->first > o->last)
                return false;
        } else if (a.startsWith(QLatin1String("--"))) {
            return false;
        } else {
            plain << a;
        }
    }
    static const QStringList formats = {QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("jpg"),
                                        QStringLiteral("tif")};
    // The format is matched in lower case only, so "PNG" is refused.
    if (plain.size() != 2 || !formats.contains(o->format)) return false;
    o->file = plain[0];
    o->outBase = plain[1];
    return true;
}

} // namespace

int inspectExportImage(int argc, char** argv, const QStringList& args, const QString& password)
{
    Options o;
    if (!parse(args, &o)) {
        std::fprintf(stderr, "usage: quillmark-inspect export-image FILE OUTBASE --format bmp|png|jpg|tif [--dpi D] "
                             "[--pages A-B] [--compression 0-4] [--quality Q] [--multipage]\n");
        return 4;
    }
    // The platform must be set before QGuiApplication is constructed, since that is when Qt reads
    // it.
    inspectUseOffscreen();
    QGuiApplication app(argc, argv);
    DocumentModel document;
    QPDFParser loader(nullptr, 0);
    // A load failure is returned unchanged, so 1 and 2 keep their meaning as exit codes.
    if (const int r = inspectIsXps(o.file) ? inspectLoadXps(document, o.file, nullptr)
                                           : inspectLoad(document, loader, o.file, password))
        return r;
    const int count = document.pageCount();
    // parse accepts no page below 1, so 0 here can only mean that no range was given.
    if (o.first == 0) {
        o.first = 1;
        o.last = count;
    }
    // Testing the last page is enough, because parse has ensured that first is not above last.
    if (o.last > count) {
        std::fprintf(stderr, "quillmark-inspect: the document has %d pages\n", count);
        return 4;
    }
    // A page the model does not have becomes a null image, which is left to the export to handle.
    auto render = [&document](int index, double zoom) {
        PageModel* page = document.pageModel(index);
        return page ? renderPageAtZoom(*page, zoom, PagePaintSettings(), QImage::Format_ARGB32) : QImage();
    };
    // Zoom is the wanted dpi over the document's own resolution: at a resolution of 96, 300 dpi
    // would give 3.125.
    const ImageExportResult result =
        savePageImages(render, o.outBase, o.format, o.first, o.last, o.dpi / double(document.resolution()),
                       o.compression, o.quality, o.dpi, o.multiPage);
    for (const QString& f : result.failedFiles)
        std::fprintf(stderr, "quillmark-inspect: not written: %s\n", f.toLocal8Bit().constData());
    if (!result.reason.isEmpty())
        std::fprintf(stderr, "quillmark-inspect: %s\n", result.reason.toLocal8Bit().constData());
    for (const QString& f : result.keptPageFiles)
        std::fprintf(stderr, "quillmark-inspect: not joined, kept: %s\n", f.toLocal8Bit().constData());
    // Load failures have returned earlier, so 5 stands for trouble in the export itself.
    return result.ok() ? 0 : 5;
}
