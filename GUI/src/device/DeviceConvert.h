#pragma once
// Conversions between the graphics core's records and Qt's values for the
// rendering device, and the page-rotation transform that turns every object
// of a rotated page. Free functions without state.
//
// Page-rotation transform, for a page height a, a page width b (integers)
// and a rotation r: a point (x, y) maps to (a - y, x) for 90, (b - x, a - y)
// for 180, (y + b - a, a - x) for 270 and stays for any other r.

#include "geometry.h"
#include "path.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

// The path under the matrix. A path whose first operation is not a move
// gives an empty painter path. No fill rule is set.
QPainterPath pathToPainterPath(const path* p, matrix m);

QTransform pageRotationTransform(int a, int b, int rotation);
// The rectangle's bounding rectangle under the page-rotation transform.
QRectF pageRotateRect(const QRectF& r, int a, int b, int rotation);
// The path replaced by its image under the page-rotation transform.
void pageRotatePath(int a, int b, int rotation, QPainterPath& p);
