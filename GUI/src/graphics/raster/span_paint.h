#pragma once
// Span painters: one horizontal run of w pixels into a destination row.
// Pixels are n bytes, colour components premultiplied by the alpha byte that
// follows them. A solid colour is n bytes: n - 1 components that are not
// premultiplied, then the paint's alpha. A coverage run is w bytes 0..255.
// Weights follow the span convention: scale_up and >> 8.

// One-channel run: each byte d becomes d * (255 - a) + a (a 0..255).
void span_paint_alpha(unsigned char* dst, int w, int a);

// A solid colour over every pixel of the run.
void span_paint_solid(unsigned char* dst, int n, int w, const unsigned char* colour);

// A solid colour through a row of coverage values.
void span_paint_solid_masked(unsigned char* dst, const unsigned char* coverage, int n, int w,
                             const unsigned char* colour);

// Premultiplied source-over of a run of src pixels (n bytes each) with a
// constant alpha: 255 paints the source as it is, 1..254 scales the whole
// source pixel (colour and alpha) by it first, 0 or below paints nothing.
void span_paint_over(unsigned char* dst, const unsigned char* src, int n, int w, int alpha);
