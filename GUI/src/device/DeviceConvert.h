#pragma once
// Conversions between the graphics core's records and Qt's values for the
// rendering device, and the page-rotation transform that turns every object
// of a rotated page. Free functions without state.
//
// Page-rotation transform, for a page height a and a page width b (page
// units, fractions kept) and a rotation r: a point (x, y) maps to (a - y, x) for 90, (b - x, a - y)
// for 180, (y + b - a, a - x) for 270 and stays for any other r.

#include "geometry.h"
#include "path.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

// The path under the matrix. A path whose first operation is not a move
// gives an empty painter path. No fill rule is set.
// With keepDots (a path to stroke), a subpath whose segments all stay within
// a hair of its first point (as the stroker measures a zero length) becomes
// that point's dot, a move and a zero-length line (PathDots.h); otherwise
// such segments are left to QPainterPath, which drops those of no length.
QPainterPath pathToPainterPath(const path* p, matrix m, bool keepDots = false);

QTransform pageRotationTransform(double a, double b, int rotation);
// The rectangle's bounding rectangle under the page-rotation transform.
QRectF pageRotateRect(const QRectF& r, double a, double b, int rotation);
// The path replaced by its image under the page-rotation transform.
void pageRotatePath(double a, double b, int rotation, QPainterPath& p);
