#include "DeviceConvert.h"

#include "PathDots.h"

#include <algorithm>
#include <cfloat>
#include <limits>

namespace {

// The stroker's zero length: below this squared distance in path units a
// segment has no direction.
bool nearlySame(float x0, float y0, float x1, float y1)
{
    const float dx = x1 - x0, dy = y1 - y0;
    return dx * dx + dy * dy < FLT_EPSILON;
}

// The most elements the outline of `p` takes: one a point, a close and the
// move after it two, and with dots kept two more for each subpath.
int outlineElements(const path* p, bool keepDots)
{
    qint64 n = 0;
    int i = 0;
    while (i < p->len) {
        const int op = p->items[i].op;
        if (op == PATH_CLOSE) {
            n += keepDots ? 4 : 2;
            i += 1;
        } else if (op == PATH_CURVE) {
            n += 3;
            i += 7;
        } else {
            n += op == PATH_MOVE && keepDots ? 3 : 1;
            i += 3;
        }
    }
    return int(std::min<qint64>(n + 1, std::numeric_limits<int>::max()));
}

} // namespace

QPainterPath pathToPainterPath(const path* p, matrix m, bool keepDots)
{
    if (!p || p->len == 0 || p->items[0].op != PATH_MOVE || p->len < 3)
        return QPainterPath();
    auto pt = [&](int i) {
        const float x = p->items[i].v, y = p->items[i + 1].v;
        return QPointF(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
    };
    // Made at the size it needs: an empty path sets room for 16 elements
    // aside, which a page's many small outlines (a square takes 5) would
    // each carry.
    QPainterPath out(pt(1));
    out.reserve(outlineElements(p, keepDots));
    // The current subpath while keeping dots: its first point (path units),
    // whether a segment of some length has been added, whether one of no
    // length was met.
    float startX = 0, startY = 0;
    bool drawn = false, dot = false;
    auto stays = [&](int i, int points) {
        if (!keepDots || drawn)
            return false;
        for (int k = 0; k < points; ++k) {
            if (!nearlySame(startX, startY, p->items[i + 2 * k].v, p->items[i + 2 * k + 1].v))
                return false;
        }
        dot = true;
        return true;
    };
    auto endSubpath = [&] {
        if (dot && !drawn)
            appendZeroLengthLine(out);
        dot = drawn = false;
    };
    int i = 0;
    while (i < p->len) {
        const int op = p->items[i].op;
        if (op == PATH_CLOSE) {
            if (keepDots && !drawn) {
                dot = true;   // a move and a close: a dot under round caps
                endSubpath();
                // What follows starts again at the subpath's first point.
                if (i + 1 < p->len && p->items[i + 1].op != PATH_MOVE)
                    out.moveTo(out.currentPosition());
            } else {
                out.closeSubpath();
                dot = drawn = false;
            }
            i += 1;
        } else if (op == PATH_CURVE) {
            if (i + 6 >= p->len) break;
            if (!stays(i + 1, 3)) {
                out.cubicTo(pt(i + 1), pt(i + 3), pt(i + 5));
                drawn = true;
            }
            i += 7;
        } else {
            if (i + 2 >= p->len) break;
            if (op == PATH_LINE) {
                if (!stays(i + 1, 1)) {
                    out.lineTo(pt(i + 1));
                    drawn = true;
                }
            } else {
                endSubpath();
                out.moveTo(pt(i + 1));
                startX = p->items[i + 1].v;
                startY = p->items[i + 2].v;
            }
            i += 3;
        }
    }
    endSubpath();
    return out;
}

QTransform pageRotationTransform(double a, double b, int rotation)
{
    QTransform t;
    if (rotation == 90)
        t.translate(a, 0);
    else if (rotation == 270)
        t.translate(b - a, a);
    else if (rotation == 180)
        t.translate(b, a);
    else
        return t;
    t.rotate(rotation);
    return t;
}

QRectF pageRotateRect(const QRectF& r, double a, double b, int rotation)
{
    return pageRotationTransform(a, b, rotation).mapRect(r);
}

void pageRotatePath(double a, double b, int rotation, QPainterPath& p)
{
    if (rotation != 90 && rotation != 180 && rotation != 270)
        return;
    p = pageRotationTransform(a, b, rotation).map(p);
}
