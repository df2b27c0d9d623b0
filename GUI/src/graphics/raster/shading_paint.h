#pragma once
// Painting a shading record (shading.h) into a pixmap. Axial and radial
// shadings are drawn as bands and rings of triangles carrying the parameter
// t (0..255), extended to 32000 units where their Extend flags ask; triangle
// lists carry t or colours per vertex. With a colour function, t is painted
// into a gray parameter pixmap first, mapped through the 256-entry table once
// per pixel and composited over the destination; vertex colours are written
// straight into the destination. All scan conversion is 16.16 fixed point.

#include "geometry.h"

struct pixmap;
struct shading;

// Paints the shading under ctm into dst inside area (which lies inside dst).
void shading_paint(const shading* shade, matrix ctm, pixmap* dst, bbox area);

// One triangle with `count` floats per vertex (x, y and count - 2 values,
// each 0..255), clipped to clip; dst has count - 1 components (values then
// alpha). Covered pixels get the interpolated values and alpha 255.
void triangle_fill(pixmap* dst, const float* a, const float* b, const float* c, int count, bbox clip);

inline constexpr int SHADING_MAX_VERTEX_FLOATS = 34;   // x, y and 32 values
