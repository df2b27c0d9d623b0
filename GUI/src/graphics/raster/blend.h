#pragma once
// Blend-mode arithmetic on premultiplied 8-bit pixels. The mode formulas see
// un-premultiplied values; the row functions composite the blended colour
// back with the usual source-over weights. The separable modes are integer;
// the non-separable ones compute their colour in double precision and round
// once.

#include "raster/blend_mode.h"

// B(cb, cs) of a separable mode (0..11) for un-premultiplied backdrop cb and
// source cs, both 0..255. Modes 12 and above give cs (they act as Normal).
int blend_separable_value(int mode, int cb, int cs);

// Blends one row of `width` pixels of `src` onto `dst` (n bytes per pixel,
// alpha last) with a separable mode; modes 12 and above act as Normal.
void blend_separable(unsigned char* dst, const unsigned char* src, int n, int width, int mode);

// Blends one RGB-and-alpha row (4 bytes per pixel) with a non-separable mode
// (12 Hue, 13 Saturation, 14 Color, 15 Luminosity).
void blend_nonseparable(unsigned char* dst, const unsigned char* src, int width, int mode);

// A colour as three signed components (they may leave 0..255 in between).
struct blend_rgb {
    int r, g, b;
};

// Luminosity of an RGB colour with the weights 0.30, 0.59 and 0.11, rounded.
int blend_lum(blend_rgb c);

// c moved to the luminosity of l, clipped back into 0..255.
blend_rgb set_luminosity(blend_rgb c, blend_rgb l);

// c rescaled about its own luminosity to the saturation of s, clipped into
// 0..255; a colour with no saturation of its own is returned unchanged.
blend_rgb set_saturation(blend_rgb c, blend_rgb s);

// B of a non-separable mode (12..15) for un-premultiplied colours cb and cs.
blend_rgb blend_nonseparable_value(int mode, blend_rgb cb, blend_rgb cs);
