#include "PathDots.h"

namespace {

// Calls visit(first, end, isDot) for each subpath [first, end) of the path.
template <typename Visit>
void forEachSubpath(const QPainterPath& path, Visit visit)
{
    const int count = path.elementCount();
    int first = 0;
    while (first < count) {
        int end = first + 1;
        while (end < count && path.elementAt(end).type != QPainterPath::MoveToElement)
            ++end;
        bool dot = end - first >= 2;
        const QPainterPath::Element start = path.elementAt(first);
        for (int i = first + 1; dot && i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            dot = e.x == start.x && e.y == start.y;
        }
        visit(first, end, dot);
        first = end;
    }
}

} // namespace

void appendZeroLengthLine(QPainterPath& path)
{
    const QPointF at = path.currentPosition();
    // Any other end makes lineTo add the element; it is then moved back.
    path.lineTo(at + QPointF(1, 0));
    path.setElementPositionAt(path.elementCount() - 1, at.x(), at.y());
}

QList<QPointF> pathDots(const QPainterPath& path)
{
    QList<QPointF> dots;
    forEachSubpath(path, [&](int first, int, bool dot) {
        if (dot)
            dots.append(QPointF(path.elementAt(first)));
    });
    return dots;
}

QPainterPath pathWithoutDots(const QPainterPath& path)
{
    bool any = false;
    forEachSubpath(path, [&](int, int, bool dot) { any = any || dot; });
    if (!any)
        return path;
    QPainterPath out;
    out.setFillRule(path.fillRule());
    forEachSubpath(path, [&](int first, int end, bool dot) {
        if (dot)
            return;
        for (int i = first; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.type == QPainterPath::MoveToElement) {
                out.moveTo(e);
            } else if (e.type == QPainterPath::CurveToElement && i + 2 < end) {
                out.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            } else if (e.type == QPainterPath::LineToElement) {
                out.lineTo(e);
            }
        }
    });
    return out;
}
