#pragma once
// Small geometry helpers shared by the page's painting and editing code.

#include "input_bounds.h"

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
