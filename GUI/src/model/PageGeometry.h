#pragma once
// Small geometry helpers shared by the page's painting and editing code.

#include "input_bounds.h"

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QtGlobal>

// Each of x, y, width and height rounded to the nearest integer, halves up:
// the integer rectangle a page repaints for an object's display rectangle.
inline QRect roundedRect(const QRectF& r)
{
    auto px = [](double v) { return qRound(bounds::clampPageCoordinate(v)); };
    return QRect(px(r.x()), px(r.y()), px(r.width()), px(r.height()));
}

// The top-left corner that moves `frame` the shortest way inside `area`; a
// frame wider or taller than the area is aligned with its left or top edge.
inline QPoint placedInside(const QRect& frame, const QRect& area)
{
    const int x = qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width()));
    const int y = qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height()));
    return QPoint(x, y);
}
