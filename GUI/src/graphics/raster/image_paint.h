#pragma once
// Drawing a pixmap through an image matrix (which maps the unit square onto
// the device; image column 0 at x = 0, the first image row at y = 1) into a
// destination pixmap, inside a scissor box.
//
// The image has the destination's n, or is gray and alpha (n = 2) into an
// RGB destination (n = 4), or is a one-channel mask painted in a colour. A
// shape, when given, is one channel and accumulates the alpha painted.
// Component counts that do not fit are logged and refused (false). Images
// whose matrix is degenerate (near-zero determinant, or an inverse too steep
// for the fixed-point stepping) or that cover no pixel draw nothing.

#include "geometry.h"

struct pixmap;

bool image_paint(pixmap* dst, bbox scissor, pixmap* shape, const pixmap* image, matrix ctm, int alpha);
bool image_paint_with_color(pixmap* dst, bbox scissor, pixmap* shape, const pixmap* mask, matrix ctm,
                            const unsigned char* colour);
bool image_paint_affine(pixmap* dst, bbox scissor, pixmap* shape, const pixmap* image, matrix ctm,
                        const unsigned char* colour, int alpha);
