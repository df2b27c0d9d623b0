/*
 * Draws each page image through a window-to-viewport mapping, so the painter scales it to the
 * sheet.
 */
#include "PagePrint.h"

#include <QPagedPaintDevice>
#include <QPainter>

void printPages(QPagedPaintDevice& device, const PrintRange& range, const PrintPageRenderer& render)
{
    if (range.isEmpty())
        return;
    QPainter painter;
    if (!painter.begin(&device))
        return;
    for (int p = range.first; p <= range.last; ++p) {
        if (p > range.first)
            device.newPage();
        const QImage image = render(p - 1, kPrintZoom);
        // The new sheet was started above, so a skipped page still takes its place in the output.
        if (image.isNull())
            continue;
        painter.save();
        const QRect viewport = painter.viewport();
        QSize fitted = image.size();
        fitted.scale(viewport.size(), Qt::KeepAspectRatio);
        painter.setViewport(viewport.x(), viewport.y(), fitted.width(), fitted.height());
        painter.setWindow(image.rect());
        painter.drawImage(0, 0, image);
        // Brings back the full viewport, which the next page is fitted to.
        painter.restore();
    }
    painter.end();
}
