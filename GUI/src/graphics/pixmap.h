#pragma once
// The graphics core's raster: rows top to bottom, pixels left to right, each
// pixel the colour components (premultiplied by alpha) followed by one alpha
// byte. A pixmap without a colour space is alpha only (n = 1).

#include "colorspace.h"
#include "geometry.h"

#include <cstdint>

struct pixmap {
    std::int32_t refs;          // 1 at creation
    std::int32_t x, y;          // device position of the top-left sample
    std::int32_t w, h;
    std::int32_t n;             // bytes per pixel: components + alpha
    pixmap* mask;               // counted, or null
    std::int32_t interpolate;   // 1 at creation
    std::int32_t xres, yres;    // dpi, 96 at creation
    struct colorspace* colorspace;  // counted, or null
    unsigned char* samples;     // h x w x n bytes; null when w or h is 0
    std::int32_t free_samples;  // 1: owned and freed at release; 0: lent
    std::int32_t source_size;   // byte size of the image's stream data
    std::int32_t source_bpc;    // the image's bits per component
};

// New pixmap at 0,0 holding one reference on `cs` (null: alpha only). With
// `samples` given they are lent (free_samples 0); otherwise h x w x n bytes
// are allocated, left undefined. Returns null when w or h is negative, when
// w x h x n is beyond the image bounds (bounds::fitsSamples), or when memory
// is out.
pixmap* pixmap_create_with_data(colorspace* cs, int w, int h, unsigned char* samples);
pixmap* pixmap_create(colorspace* cs, int w, int h);
// Sized to the box and placed at its top-left corner; null for an infinite
// box or one beyond the bounds.
pixmap* pixmap_create_in_bbox(colorspace* cs, bbox b);
pixmap* pixmap_retain(pixmap* pix);
// Null does nothing. At zero: releases the mask and colour space, frees
// owned samples and the record.
void pixmap_release(pixmap* pix);

rect pixmap_bounds(const pixmap* pix);
bbox pixmap_int_bounds(const pixmap* pix);

// The smallest box (device space) holding every pixel whose alpha byte is
// not 0; an empty box (0, 0, 0, 0) when there is none.
bbox pixmap_alpha_bounds(const pixmap* pix);
// A new pixmap of the same colour space holding pix's samples inside b
// (cut to pix's area); null when that is empty or memory is out.
pixmap* pixmap_crop(const pixmap* pix, bbox b);

// Every byte 0: fully transparent.
void pixmap_clear(pixmap* pix);
// Every colour byte `value`, every alpha byte 255.
void pixmap_fill(pixmap* pix, int value);
// As pixmap_fill inside b and the pixmap's area; nothing when that is empty.
void pixmap_fill_area(pixmap* pix, int value, bbox b);
// Copies source pixels into dest inside b and both areas; nothing when the
// two have different n or the area is empty.
void pixmap_copy_area(pixmap* dest, const pixmap* source, bbox b);
// Multiplies every colour byte by its pixel's alpha, rounding to nearest.
void pixmap_premultiply(pixmap* pix);
// Converts every pixel of source into dest (same w and h, each with a colour
// space); alpha is copied unchanged and dest takes source's mask (retained)
// and interpolate flag. Returns 0, or -1 (dest untouched) when the sizes or
// colour spaces do not fit.
int pixmap_convert(const pixmap* source, pixmap* dest);
