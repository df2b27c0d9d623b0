#pragma once
// Group compositing: a layer (src) blended onto its backdrop (dst) inside
// their common area with a constant alpha and one of the sixteen blend modes.

#include "raster/blend_mode.h"

struct pixmap;

// Isolated: src (all of it, also outside dst) is first scaled by alpha when
// alpha is below 255, then blended row by row; the non-separable modes need
// RGB (n = 4) and act as Normal otherwise.
// Not isolated: each pixel is weighted by its byte in shape (one channel,
// addressed at its own origin; pixels outside it count as 0) and separated
// from the backdrop before blending.
// dst and src must have the same n and shape one channel; otherwise one line
// is logged, nothing is painted and false is returned.
bool blend_pixmap(pixmap* dst, pixmap* src, int alpha, int mode, int isolated, const pixmap* shape);
