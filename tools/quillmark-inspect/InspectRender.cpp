// quillmark-inspect render FILE --page N [--dpi D] OUT.png: the page as the
// user sees it. The file is loaded through the loader into a document model
// and the page's objects are painted by the page painter, the road the
// screen, thumbnails and image export take, at D / 72 pixels per point.

#include "InspectRender.h"
#include "InspectLoad.h"

#include "DocumentModel.h"
#include "PagePaint.h"
#include "QPDFParser.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int inspectRender(int argc, char** argv, const QString& file, const QString& password, int onlyPage, double dpi,
                  const QString& outFile)
{
    inspectUseOffscreen();
    QGuiApplication app(argc, argv);
    DocumentModel document;
    QPDFParser loader(nullptr, 0);
    const int r = inspectIsXps(file) ? inspectLoadXps(document, file, nullptr)
                                     : inspectLoad(document, loader, file, password);
    if (r != 0)
        return r;
    if (onlyPage < 1 || onlyPage > document.pageCount()) {
        std::fprintf(stderr, "quillmark-inspect: no page %d (the file has %d)\n", onlyPage, document.pageCount());
        return 3;
    }
    QImage image = renderPageAtZoom(*document.pageModel(onlyPage - 1), dpi / 72.0, PagePaintSettings(),
                                    QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "quillmark-inspect: page %d is too large to render at %g dpi\n", onlyPage, dpi);
        return 5;
    }
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    if (!image.save(outFile, "PNG")) {
        std::fprintf(stderr, "quillmark-inspect: cannot write %s\n", outFile.toLocal8Bit().constData());
        return 5;
    }
    return 0;
}
