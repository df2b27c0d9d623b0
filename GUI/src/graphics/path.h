#pragma once
// A vector outline as a flat, growable array of 32-bit cells: each operation
// is an operation-code cell followed by its coordinates.
//
//   PATH_MOVE  x y               start a subpath
//   PATH_LINE  x y               straight segment from the current point
//   PATH_CURVE x1 y1 x2 y2 x3 y3 cubic Bezier from the current point
//   PATH_CLOSE                   close the subpath; the current point becomes
//                                its start point
//
// A non-empty path begins with PATH_MOVE. Coordinates are in the producer's
// space; consumers take the device matrix separately. The fill rule is an
// argument of filling and clipping, not part of the path.

#include "geometry.h"
#include "stroke_style.h"

#include <cstdint>

enum {
    PATH_MOVE = 0,
    PATH_LINE = 1,
    PATH_CURVE = 2,
    PATH_CLOSE = 3,
};

// One cell: an operation code or a coordinate.
union path_item {
    std::int32_t op;
    float v;
};

struct path {
    std::int32_t len;   // cells in use
    std::int32_t cap;   // cells allocated
    path_item* items;   // cap cells, null while cap is 0
    // Kept by the builders for the short curve forms: the current point and
    // the start of the current subpath.
    point current;
    point subpath_start;
    // Set once an operation was dropped for the cell bound, so that a path
    // of millions of dropped operations logs one line.
    bool overflowed;
};

// The first step of cells; later steps double what the path holds (up to
// bounds::kMaxPathCells), so a path of n operations is copied O(log n)
// times rather than n / 36.
inline constexpr int PATH_GROWTH_CELLS = 36;
// From this many cells (4 MB) on, a step takes eight times the cells: the
// copies of the last doublings of a path of millions of segments cost as
// much as writing it (every byte copied lands in fresh memory, and under
// the address sanitizer realloc always copies), while cells beyond `len`
// are never touched, so the larger reserve costs address space only.
inline constexpr int PATH_LARGE_CELLS = 1 << 20;

// New empty path (len 0, cap 0, items null); null only when memory is out.
path* path_create();
// Always appended, also on an empty path and after another move.
void path_move_to(path* p, float x, float y);
// Line, curves and close are dropped on an empty path (no current point).
void path_line_to(path* p, float x, float y);
void path_curve_to(path* p, float x1, float y1, float x2, float y2, float x3, float y3);
// PDF "v": the first control point is the current point (after a close, the
// start of the subpath it closed).
void path_curve_to_start_control(path* p, float x2, float y2, float x3, float y3);
// PDF "y": the second control point is the end point.
void path_curve_to_end_control(path* p, float x1, float y1, float x3, float y3);
// Consecutive closes are all appended.
void path_close(path* p);
// A closed rectangle: a move to (x0, y0), lines to (x1, y0), (x1, y1) and
// (x0, y1), and a close.
void path_rect(path* p, float x0, float y0, float x1, float y1);
// The builders grow the cells only when an operation would not fit
// (len + k > cap): to PATH_GROWTH_CELLS first, then to twice the cells
// (eight times from PATH_LARGE_CELLS on), never past bounds::kMaxPathCells. Growing past that bound, or when memory
// is out, drops the operation (the path keeps what it has); the first
// operation a path drops for the bound logs one line.

// Every point of the path replaced by point_transform(m, point), in place.
void path_transform(path* p, matrix m);
// Rectangle of the path's points (control points included) under m; an
// empty path gives 0,0,0,0. With a stroke the result is widened on every
// side by max(line_width, miter_limit) / 2, not scaled by m.
rect path_bounds(const path* p, const StrokeStyle* stroke, matrix m);
// Frees the cells and the record; null does nothing.
void path_release(path* p);
