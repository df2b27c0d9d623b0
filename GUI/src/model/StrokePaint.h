#pragma once
// Stroking a page object's path on a painter: the pen made for the device,
// pens thinner than a pixel, and dots.
//
// Widths on the device, in pixels:
// - a pen of zero width (a hairline) is drawn one pixel wide;
// - the straight segments of a solid path running along a device axis
//   (rules, frames, grids: no more than half a pixel across over their
//   length) are drawn at least one pixel wide, so that a thin rule never
//   fades to gray;
// - slanted lines and curves keep the weight they have on paper, down to a
//   quarter of a pixel;
// - a dashed pen keeps its pattern: its path is drawn as a whole, at least
//   one pixel wide only when every segment runs along an axis; such a thin
//   pen whose pattern has dashes of no length (a dotted grid) is cut into
//   its dashes here, each dash of no length drawn as the pen's cap at its
//   own width, since QPainter steps thin dashes by whole pixels.
// Dash lengths are page lengths at every zoom (Qt counts them in pen widths).
// Dots (PathDots.h) are filled circles as wide as the pen under round caps
// and nothing under other caps.

#include "PdfShape.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

// Strokes `path` (in the painter's current coordinates) with `pen` and the
// dash pattern of `stroke`. The painter's brush and pen are changed.
void strokeShapePath(QPainter& painter, const QPainterPath& path, const QPen& pen, const ShapeStroke& stroke);
