#pragma once
// Zero-length subpaths of a stroked path ("dots"): a move followed only by
// segments that stay at its point. A stroke with round caps draws each as a
// filled circle as wide as the pen; other caps draw nothing there, since
// such a subpath has no direction for them.
//
// QPainterPath drops a line to its current point, so a dot is kept as one
// zero-length line element placed by appendZeroLengthLine; every copy made
// element by element (transforms, translation, the writer) keeps it, and
// QPainter itself draws nothing for it with a round cap (and a square with
// a square cap), which is why the painter draws dots on its own.

#include <QList>
#include <QPainterPath>
#include <QPointF>

// Appends a line from the path's current point to that same point.
void appendZeroLengthLine(QPainterPath& path);

// The points of the path's dots, in path order: every subpath of two or
// more elements whose elements all lie exactly on its first point. A lone
// move is no dot.
QList<QPointF> pathDots(const QPainterPath& path);

// The path without its dots (the same path when it has none), with its fill
// rule.
QPainterPath pathWithoutDots(const QPainterPath& path);

// A dash pattern's on and off lengths as a stroke walks them: an odd count
// repeated with on and off swapped. Empty when a length is below zero or not
// a number, or when they come to no length in all (a solid stroke).
QList<double> onOffPattern(const QList<double>& lengths);

// Whether an on-dash of `pattern` (as onOffPattern gives it) has no length.
bool hasDashOfNoLength(const QList<double>& pattern);

// A dash of no length: where it lies and the direction of the line there.
struct PointDash {
    QPointF at;
    QPointF direction;   // of unit length
};

// The on-dashes of `pattern` (alternating on and off lengths, an even
// count, none negative, of some length in all; started `phase` into it on
// every subpath) along the straight segments of `path`: each with a length
// as a subpath of `pieces`, each without one as a point in `points`. A dash
// that reaches a corner ends there and the next segment starts a new one; a
// dash that would start where the path ends is not drawn. False, with
// nothing added, for a path with curves or a pattern that would repeat more
// often than the bounds header allows.
bool cutDashes(const QPainterPath& path, const QList<double>& pattern, double phase, QPainterPath& pieces,
               QList<PointDash>& points);
