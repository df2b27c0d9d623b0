/*
 * Fits a page object to a resized rectangle by changing its page-unit geometry first and deriving
 * the display geometry from it at the end.
 */
#include "ShapeScale.h"

#include <QTransform>

#include <cmath>

void scaleShape(PdfShape& s, const QRectF& from, const QRectF& to)
{
    if (from.width() <= 0 || from.height() <= 0 || to.width() <= 0 || to.height() <= 0)
        return;
    const double sx = to.width() / from.width();
    const double sy = to.height() / from.height();
    // The shift cancels the scaled origin: with from.x() 10, to.x() 0 and sx 2 it is -20, so 10
    // lands on 0.
    const QTransform map(sx, 0, 0, sy, to.x() - from.x() * sx, to.y() - from.y() * sy);
    // A pen has one width for both directions, so it takes the geometric mean: scales 4 and 1 give
    // 2.
    const double mean = std::sqrt(sx * sy);

    s.unzoomedRect = map.mapRect(s.unzoomedRect);
    if (!s.unzoomedPath.isEmpty())
        s.unzoomedPath = map.map(s.unzoomedPath);
    if (!s.unzoomedClipPath.isEmpty())
        s.unzoomedClipPath = map.map(s.unzoomedClipPath);
    s.softMask = mappedSoftMask(s.softMask, map);

    if (s.pen.style() != Qt::NoPen)
        s.pen.setWidthF(s.pen.widthF() * mean);
    ShapeStroke& stroke = s.strokeStyle.edit();
    stroke.line_width = float(stroke.line_width * mean);
    stroke.dash_phase = float(stroke.dash_phase * mean);
    for (float& d : stroke.dashes)
        d = float(d * mean);

    if (!s.glyphPositions.isEmpty()) {
        for (qsizetype i = 0; i < s.glyphPositions.size(); ++i) {
            const glyph_pos_t g = s.glyphPositions[i];
            const QPointF p = map.map(QPointF(g.x, g.y));
            s.glyphPositions.setOrigin(i, float(p.x()), float(p.y()));
        }
        // Across, the glyphs' x extent scales; down, their y extent.
        PdfShape::TextMatrix& m = s.textMatrix;
        m.a = float(m.a * sx);
        m.c = float(m.c * sx);
        m.b = float(m.b * sy);
        m.d = float(m.d * sy);
        s.lineWidth *= mean;
        s.boundsDirty = true;
    }
    // Must stay last, as it works from the page-unit values changed above.
    s.applyZoom(s.zoom);
}
