#pragma once
// Compositing whole pixmaps: a source painted over a destination inside the
// area they share, with a constant alpha or through a one-channel mask.
// Each painter checks the component counts first and, when they do not fit,
// logs one line, paints nothing and returns false.

struct pixmap;

// src over dst with span_paint_over, row by row; alpha 0 or below paints
// nothing. dst and src must have the same n.
bool pixmap_paint(pixmap* dst, const pixmap* src, int alpha);

// src into dst through mask (n = 1) inside the area of all three. dst and
// src must have the same n.
bool pixmap_paint_with_mask(pixmap* dst, const pixmap* src, const pixmap* mask);

// A new one-channel pixmap over src's area holding src's gray byte (flag
// set) or its alpha byte; src must be gray and alpha (n = 2). Null when it
// is not or the pixmap cannot be made. The caller owns the result.
pixmap* pixmap_alpha_from_luminosity(const pixmap* src, int luminosity);
