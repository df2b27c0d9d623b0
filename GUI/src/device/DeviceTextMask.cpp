// The soft masks a text run is shown under, taken from the masked layers
// open on the raster stack into one record the run keeps (TextSoftMask.h).
#include "SplashQPainter.h"

#include "DeviceConvert.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <QTransform>

#include <algorithm>
#include <cstring>

namespace {

QTransform toTransform(matrix m)
{
    return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
}

} // namespace

TextSoftMaskPtr SplashQPainter::textSoftMask(bbox box, bool* hidden) const
{
    *hidden = false;
    if (!m_raster || annotationPass || !m_maskedLayer)
        return nullptr;
    int masks = 0;
    const LayerStackEntry* only = nullptr;
    for (int i = 0; i < m_raster->top; ++i) {
        const LayerStackEntry& e = m_raster->stack[i];
        if (e.softMasked) {
            ++masks;
            only = &e;
        }
    }
    if (masks == 0)
        return nullptr;
    // The run's box with room for smoothed edges and for letters an edit
    // adds on either side (half the box each way), on the page.
    const int padX = 5 + std::max(0, box.x1 - box.x0) / 2, padY = 5 + std::max(0, box.y1 - box.y0) / 2;
    const bbox b{std::max(box.x0 - padX, m_pageBox.x0), std::max(box.y0 - padY, m_pageBox.y0),
                 std::min(box.x1 + padX, m_pageBox.x1), std::min(box.y1 + padY, m_pageBox.y1)};
    if (b.x1 <= b.x0 || b.y1 <= b.y0) {
        *hidden = true;
        return nullptr;
    }
    // A run whose mask cannot be held stays on the page invisible rather
    // than shown whole.
    if (!bounds::fitsSamples(b.x1 - b.x0, b.y1 - b.y0, 1)) {
        pdfLog("text under a soft mask too large to keep its mask: left invisible");
        *hidden = true;
        return nullptr;
    }
    QImage coverage(b.x1 - b.x0, b.y1 - b.y0, QImage::Format_Alpha8);
    if (coverage.isNull()) {
        *hidden = true;
        return nullptr;
    }
    coverage.fill(255);
    for (int i = 0; i < m_raster->top; ++i) {
        const LayerStackEntry& e = m_raster->stack[i];
        if (!e.softMasked)
            continue;
        const pixmap* m = e.mask;
        for (int y = b.y0; y < b.y1; ++y) {
            uchar* row = coverage.scanLine(y - b.y0);
            const bool rowIn = m && m->samples && y >= m->y && y < m->y + m->h;
            for (int x = b.x0; x < b.x1; ++x) {
                uchar& c = row[x - b.x0];
                if (!rowIn || x < m->x || x >= m->x + m->w) {
                    c = 0;
                    continue;
                }
                const int v = m->samples[(qsizetype(y - m->y) * m->w + (x - m->x)) * m->n + m->n - 1];
                c = uchar((c * v + 127) / 255);
            }
        }
    }
    bool any = false;
    for (int y = 0; y < coverage.height() && !any; ++y) {
        const uchar* row = coverage.constScanLine(y);
        any = std::any_of(row, row + coverage.width(), [](uchar c) { return c != 0; });
    }
    if (!any) {
        *hidden = true;
        return nullptr;
    }
    const QTransform turn = pageRotationTransform(m_pageHeight, m_pageWidth, m_pageRotation);
    auto record = std::make_shared<TextSoftMask>();
    record->coverage = std::move(coverage);
    record->pixelsToPage = QTransform::fromTranslate(b.x0, b.y0) * turn;
    // One mask is written as the file gave it; masks within masks are
    // written from their coverage.
    if (masks == 1 && only->maskAsRead) {
        record->asRead = only->maskAsRead;
        record->groupToPage = toTransform(only->maskSpace) * toTransform(m_pageMatrix) * turn;
    }
    return record;
}
