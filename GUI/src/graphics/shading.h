#pragma once
// The shading record: a gradient reduced to an axial or radial shading or to
// a list of Gouraud-shaded triangles, ready to be painted into a pixmap.
// Reference counted; its loader allocates it with mem_alloc, sets refs to 1
// and fills the fields.

#include "colorspace.h"
#include "geometry.h"

#include <cstdint>

enum {
    SHADING_AXIAL = 0,
    SHADING_RADIAL = 1,
    SHADING_TRIANGLES = 2,
};

inline constexpr int SHADING_TABLE_SIZE = 256;

struct shading {
    std::int32_t refs;
    rect bbox;                          // /BBox in shading space; all zero when absent
    struct colorspace* colorspace;      // one reference held
    struct matrix matrix;               // shading space to user space
    std::int32_t use_background;
    float background[COLORSPACE_MAX_COMPONENTS];
    // 1: each vertex carries one parameter t that function_table maps to
    // colour; 0: each vertex carries the colour's n components.
    std::int32_t use_function;
    // Entry i: the colour at t0 + (t1 - t0) * i / 255, n components then
    // alpha 1.0 at index n.
    float function_table[SHADING_TABLE_SIZE][COLORSPACE_MAX_COMPONENTS + 1];
    std::int32_t kind;                  // SHADING_AXIAL, _RADIAL or _TRIANGLES
    std::int32_t extend[2];             // before the start, beyond the end
    std::int32_t mesh_len;              // floats in use
    std::int32_t mesh_cap;              // floats allocated
    // Axial: x0 y0 0 x1 y1 0. Radial: x0 y0 r0 x1 y1 r1. Triangles: three
    // vertices each, a vertex x, y then t or the n colour components.
    float* mesh;                        // owned, freed with std::free
};

shading* shading_retain(shading* s);
// Null does nothing. At zero: releases the colour space, frees the mesh and
// the record.
void shading_release(shading* s);
// What the shading covers on the device under ctm: the infinite rectangle
// for axial and radial shadings (they may fill the page); for triangles the
// box of every vertex, or 0,0,0,0 without vertices.
rect shading_bounds(const shading* s, matrix ctm);
