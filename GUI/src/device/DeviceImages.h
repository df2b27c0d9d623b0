#pragma once
// Pixmaps of the graphics core as Qt images, and the page-rotation turn of an
// image placed on a page.

#include "pixmap.h"

#include <QColor>
#include <QImage>
#include <QRectF>

// The pixmap as a QImage drawn with constant alpha `alpha` (0..255): each
// pixel's opacity is its own (its mask's byte where the pixmap has a mask,
// else its alpha byte) times `alpha`.
// *visible tells whether the image has a pixel that shows. Gray and RGB
// pixmaps without a mask keep their one-bit look when they came from one-bit
// samples and are opaque black and white. A pixmap converted to RGB first
// (CMYK, Indexed, Separation, 4-bit gray) keeps its mask. A null image when
// a needed conversion cannot be made.
QImage pixmapToQImage(const pixmap* pix, bool* visible, int alpha);
// An alpha-only pixmap as a 32-bit image: covered pixels (byte not 0) in
// `color` at `alpha`, the others transparent.
QImage maskToQImage(const pixmap* mask, int alpha, const QColor& color);
// The rectangle under the page-rotation transform; the image turned with it.
QRectF rotateImageForPage(const QRectF& r, double a, double b, int rotation, QImage& image);
