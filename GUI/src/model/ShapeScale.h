#pragma once
// Stretching a page object with a rectangle it belongs to: the objects of a
// push button's face follow the button when it is resized.

#include "PdfShape.h"

#include <QRectF>

// Maps the object through the scale and shift that take the page-unit
// rectangle `from` onto `to` (no turn): its rectangle, paths and clip,
// glyph origins and text matrix, outline widths and dashes (by the mean of
// the two scales). A picture keeps its pixels and fills its new rectangle;
// glyphs are measured again when next painted. The display geometry
// follows at the object's zoom. Nothing for an empty `from` or `to`.
void scaleShape(PdfShape& shape, const QRectF& from, const QRectF& to);
