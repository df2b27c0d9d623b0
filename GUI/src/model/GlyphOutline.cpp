#include "GlyphOutline.h"

#include <QVector>

#include <algorithm>

namespace {

// Points waiting to become a segment: c[0] is the current point, then up
// to three controls or end points.
struct Pending {
    QPointF c[4];
    int n = 0;
};

QPointF mid(const QPointF& p, const QPointF& q) { return (p + q) / 2.0; }

void emitCubic(QPainterPath* path, Pending& s)
{
    path->cubicTo(s.c[1], s.c[2], s.c[3]);
    s.c[0] = s.c[3];
    s.n = 1;
}

// Raises the quadratic c0, c1, c3 to a cubic in c1 and c2.
void raiseQuadratic(Pending& s)
{
    s.c[2] = (2.0 * s.c[1] + s.c[3]) / 3.0;
    s.c[1] = (2.0 * s.c[1] + s.c[0]) / 3.0;
}

void addPoint(QPainterPath* path, Pending& s, const QPointF& p, char tag)
{
    for (;;) {
        s.c[s.n++] = p;
        switch (tag & 3) {
        case FT_CURVE_TAG_CUBIC:
            if (s.n < 4) return;
            // Three cubic controls in a row: an on-curve point is implied
            // half-way between the last two.
            s.c[3] = mid(s.c[2], s.c[3]);
            emitCubic(path, s);
            continue;  // the same point again, now as the first control
        case FT_CURVE_TAG_CONIC:
            if (s.n < 3) return;
            // Two conic controls in a row: implied on-curve point between them.
            s.c[3] = mid(s.c[1], s.c[2]);
            raiseQuadratic(s);
            emitCubic(path, s);
            continue;
        default:  // on the curve
            if (s.n == 2) {
                path->lineTo(s.c[1]);
                s.c[0] = s.c[1];
                s.n = 1;
                return;
            }
            if (s.n == 3) {
                s.c[3] = s.c[2];
                raiseQuadratic(s);
            }
            emitCubic(path, s);
            return;
        }
    }
}

} // namespace

void outlineToPainterPath(FT_Face face, FT_GlyphSlot slot, const QPointF& origin,
                          QPainterPath* path, FT_Fixed xScale, FT_Fixed yScale)
{
    if (!face || !slot || !path) return;
    FT_Outline& outline = slot->outline;
    if (outline.n_contours <= 0 || outline.n_points <= 0 || !outline.points || !outline.tags
        || !outline.contours)
        return;

    // Bitmap-only faces have no units per em; their outlines (if any) stay as loaded.
    if (face->units_per_EM > 0) {
        const FT_Fixed sx = FT_MulDiv(xScale, 1024, face->units_per_EM);
        const FT_Fixed sy = FT_MulDiv(yScale, 1024, face->units_per_EM);
        for (int i = 0; i < outline.n_points; ++i) {
            outline.points[i].x = FT_MulFix(outline.points[i].x, sx);
            outline.points[i].y = FT_MulFix(outline.points[i].y, sy);
        }
    }

    auto at = [&](int i) {
        return QPointF(origin.x() + outline.points[i].x / 64.0,
                       origin.y() - outline.points[i].y / 64.0);
    };
    auto tagOf = [&](int i) { return char(outline.tags[i] & 3); };

    int first = 0;
    for (int k = 0; k < outline.n_contours; ++k) {
        const int last = outline.contours[k];
        if (last < first || last >= outline.n_points) return;  // malformed outline
        const int next = last + 1;

        int from = first;
        int to = last;
        QPointF start;
        const char firstTag = tagOf(first);
        if (firstTag == FT_CURVE_TAG_CUBIC) {
            // No contour can start with a cubic control; leave it out.
            first = next;
            continue;
        }
        if (firstTag == FT_CURVE_TAG_ON) {
            start = at(first);
            from = first + 1;
        } else if (tagOf(last) == FT_CURVE_TAG_ON) {
            // Off-curve first point: start at the last point, which is on the
            // curve; the first point serves as a control.
            start = at(last);
            to = last - 1;
        } else {
            start = mid(at(first), at(last));
        }

        path->moveTo(start);
        Pending s;
        s.c[0] = start;
        s.n = 1;
        for (int i = from; i <= to; ++i) addPoint(path, s, at(i), tagOf(i));

        if (s.n == 1) {
            path->closeSubpath();
        } else {
            s.c[3] = start;
            if (s.n == 2) raiseQuadratic(s);
            path->cubicTo(s.c[1], s.c[2], s.c[3]);
        }
        first = next;
    }
}

QImage glyphBitmapToImage(const FT_Bitmap* bitmap, const QColor& color)
{
    if (!bitmap || !bitmap->buffer) return QImage();
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY) return QImage();
    const int width = std::max<int>(int(bitmap->width), 1);
    const int height = std::max<int>(int(bitmap->rows), 1);
    if (bitmap->pitch < width) return QImage();  // also refuses bottom-up (negative) pitch

    QImage image(bitmap->buffer, width, height, bitmap->pitch, QImage::Format_Indexed8);
    // Every glyph of a run has the same colour: its table is made once and
    // shared (implicitly) by the glyphs that follow in this thread.
    thread_local QRgb lastColor = 0;
    thread_local QVector<QRgb> table;
    const QRgb rgb = qRgb(color.red(), color.green(), color.blue());
    if (table.isEmpty() || rgb != lastColor) {
        QVector<QRgb> made(256);
        const int r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
        for (int i = 0; i < 256; ++i) made[i] = qRgba(r, g, b, i);
        table = made;
        lastColor = rgb;
    }
    image.setColorTable(table);
    return image;
}
