#pragma once
// Working state of one stroking call and the pieces of outline it adds:
// segment sides, joins, caps, dots and arcs. Internal to the stroker.

#include "geometry.h"

#include <cstdint>

struct EdgeList;
struct StrokeStyle;

namespace raster {

struct Stroker {
    EdgeList* edge_list;
    const matrix* m;
    float flatness;
    int line_join;
    float half_width;
    float miter_limit;
    point begin[2];        // first and second point of the subpath
    point segment[2];      // the last two points reached
    int segment_count;
    int begin_count;
    int dot;               // a zero-length segment was met
    const float* dashes;   // null when not dashing
    float dash_phase;
    int dash_count;
    int dash_on;
    int cap;               // cap for the start of the current piece
    int dash_index;
    float dash_offset;
    point current;         // where dashing has reached
    std::int64_t dash_steps;
};

void stroker_init(Stroker& s, EdgeList* list, const StrokeStyle* style, const matrix* m, float flatness,
                  float width);
// True once the edge list refused edges: the walk may stop.
bool stroker_full(const Stroker& s);

void stroker_begin_subpath(Stroker& s, point p);
void stroker_add_segment(Stroker& s, point c);
void stroker_join(Stroker& s, point a, point b, point c);
void stroker_cap(Stroker& s, int cap, point a, point b);
void stroker_dot(Stroker& s, point a);
void stroker_finish_subpath(Stroker& s, int first_cap, int last_cap);

} // namespace raster
