// Document::print: the pages of the printer's range as the screen shows them
// (objects, highlights, form fields), each rasterised and fitted to a sheet.

#include "DocPage.h"
#include "Document.h"
#include "PrintRange.h"

#include <QPainter>
#include <QPrinter>

namespace {
// Image pixels per page unit: 237.6 dpi for 72-unit pages, enough for
// text on paper while one A4 page stays near 22 MB.
constexpr double kPrintZoom = 3.3;
}

void Document::print(QPrinter* printer)
{
    if (!printer)
        return;
    const PrintRange range = clampPrintRange(printer->fromPage(), printer->toPage(), pageCount());
    if (range.isEmpty())
        return;
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const QRect pageRect = printer->pageRect(QPrinter::DevicePixel).toRect();
    for (int p = range.first; p <= range.last; ++p) {
        if (p > range.first)
            printer->newPage();
        DocPage* docPage = page(p - 1);
        // A page the loader has not handed over yet is not read: its sheet
        // stays blank.
        if (!docPage || !docPage->model().loaded)
            continue;
        QImage image(pageRect.size(), QImage::Format_ARGB32);
        docPage->renderAtZoom(image, kPrintZoom);
        if (image.isNull())
            continue;
        painter.save();
        const QRect viewport = painter.viewport();
        QSize fitted = image.size();
        fitted.scale(viewport.size(), Qt::KeepAspectRatio);
        painter.setViewport(viewport.x(), viewport.y(), fitted.width(), fitted.height());
        painter.setWindow(image.rect());
        painter.drawImage(0, 0, image);
        painter.restore();
    }
    painter.end();
}
