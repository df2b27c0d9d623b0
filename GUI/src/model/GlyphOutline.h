#pragma once
// FreeType glyph images as Qt objects.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

#include <ft2build.h>
#include FT_FREETYPE_H

// Appends the outline loaded in slot to path, placed at origin (y flipped:
// a 26.6 point (x, y) lands at origin + (x / 64, -y / 64)). The outline's
// points are first scaled in place by xScale * 1024 / units-per-em and
// yScale * 1024 / units-per-em (16.16); pass units-per-em * 64 for both to
// keep them as loaded. Because the scaling is in place, convert one loaded
// outline once. Conic segments become cubics; a contour ending on the curve
// is closed, one ending in a control point returns to its start with a
// curve. A contour that starts off the curve starts at its last point when
// that lies on the curve, else at the middle of its first and last points.
void outlineToPainterPath(FT_Face face, FT_GlyphSlot slot, const QPointF& origin,
                          QPainterPath* path, FT_Fixed xScale, FT_Fixed yScale);

// An 8-bit indexed image laid over the bitmap's own buffer (no copy):
// entry i of its colour table is color with alpha i, so grey coverage
// becomes the colour at that opacity. Valid only while the bitmap's buffer
// is: draw or copy it before the glyph slot is reused. A glyph without
// pixels, or a bitmap that is not 8-bit grey, gives a null image.
QImage glyphBitmapToImage(const FT_Bitmap* bitmap, const QColor& color);
