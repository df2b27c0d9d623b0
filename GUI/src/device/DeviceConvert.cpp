#include "DeviceConvert.h"

QPainterPath pathToPainterPath(const path* p, matrix m)
{
    QPainterPath out;
    if (!p || p->len == 0 || p->items[0].op != PATH_MOVE)
        return out;
    auto pt = [&](int i) {
        const float x = p->items[i].v, y = p->items[i + 1].v;
        return QPointF(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
    };
    int i = 0;
    while (i < p->len) {
        const int op = p->items[i].op;
        if (op == PATH_CLOSE) {
            out.closeSubpath();
            i += 1;
        } else if (op == PATH_CURVE) {
            if (i + 6 >= p->len) break;
            out.cubicTo(pt(i + 1), pt(i + 3), pt(i + 5));
            i += 7;
        } else {
            if (i + 2 >= p->len) break;
            if (op == PATH_LINE)
                out.lineTo(pt(i + 1));
            else
                out.moveTo(pt(i + 1));
            i += 3;
        }
    }
    return out;
}

QTransform pageRotationTransform(int a, int b, int rotation)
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

QRectF pageRotateRect(const QRectF& r, int a, int b, int rotation)
{
    return pageRotationTransform(a, b, rotation).mapRect(r);
}

void pageRotatePath(int a, int b, int rotation, QPainterPath& p)
{
    if (rotation != 90 && rotation != 180 && rotation != 270)
        return;
    p = pageRotationTransform(a, b, rotation).map(p);
}
