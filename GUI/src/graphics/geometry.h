#pragma once
// Geometry of the graphics core: the affine matrix, points, floating-point
// rectangles and integer pixel boxes. Every function is pure: records go in
// by value and come back by value; nothing allocates, fails or keeps state.

#include <cstdint>

// Maps (x, y) to (x*a + y*c + e, x*b + y*d + f): points are row vectors on
// the left of the 3 x 3 matrix with rows (a, b, 0), (c, d, 0), (e, f, 1).
struct matrix {
    float a, b, c, d, e, f;
};

struct point {
    float x, y;
};

// x0, y0 is the corner with the smaller coordinates. Empty when x0 == x1,
// infinite (no limit) when x0 > x1; both are tested on x only.
struct rect {
    float x0, y0, x1, y1;
};

// Whole device pixels, with the same empty and infinite conventions as rect.
// Pixel (x, y) lies inside when x0 <= x < x1 and y0 <= y < y1.
struct bbox {
    std::int32_t x0, y0, x1, y1;
};

inline constexpr matrix matrix_identity = {1, 0, 0, 1, 0, 0};
inline constexpr rect rect_empty = {0, 0, 0, 0};
inline constexpr rect rect_infinite = {1, 1, -1, -1};
inline constexpr rect rect_unit = {0, 0, 1, 1};
inline constexpr bbox bbox_empty = {0, 0, 0, 0};
inline constexpr bbox bbox_infinite = {1, 1, -1, -1};

inline bool rect_is_empty(rect r) { return r.x0 == r.x1; }
inline bool rect_is_infinite(rect r) { return r.x0 > r.x1; }
inline bool bbox_is_empty(bbox b) { return b.x0 == b.x1; }
inline bool bbox_is_infinite(bbox b) { return b.x0 > b.x1; }

// The matrix that applies `one` first and then `two`.
matrix matrix_multiply(matrix one, matrix two);
matrix matrix_scaling(float sx, float sy);
matrix matrix_translation(float tx, float ty);
// Counter-clockwise in a y-up space. Angles within FLT_EPSILON of a quarter
// turn give exact zeros and ones (630 is 270, -90 is 270).
matrix matrix_rotation(float degrees);
// The determinant is not tested: a singular matrix yields non-finite entries.
matrix matrix_inverse(matrix m);
// sqrt(|a*d - b*c|): how much the matrix scales lengths on average.
float matrix_expansion(matrix m);
// True when the matrix maps the axes onto the axes, possibly swapped.
bool matrix_is_axis_aligned(matrix m);

point point_transform(matrix m, point p);
// As point_transform without the translation.
point vector_transform(matrix m, point v);

// The smallest rectangle holding the four transformed corners; an infinite
// rectangle is returned unchanged.
rect rect_transform(matrix m, rect r);
// The four-corner transform without the infinite test.
rect rect_transform_plain(matrix m, rect r);
// Floor/ceil with 0.001 slack: an edge less than 0.001 past a pixel boundary
// does not take in that pixel row or column. Empty and infinite rectangles
// keep their nature. Coordinates beyond the 32-bit range are clamped to it.
bbox rect_round_out(rect r);
// Infinite a gives b, infinite b gives a, an empty operand gives 0,0,0,0;
// boxes that only touch give a box with x0 == x1 (not 0,0,0,0).
bbox bbox_intersect(bbox a, bbox b);
