// Solid strokes.

#include "raster/bezier_flatten.h"
#include "raster/path_walk.h"
#include "raster/stroke.h"
#include "raster/stroker.h"

#include "stroke_style.h"

namespace {

// Receives the path from path_walk and passes each point to the stroker; curves come back through
// operator() as short lines. A subpath is capped when the next move arrives, or after the walk for
// the last one.
struct SolidWalk {
    raster::Stroker& s;
    const StrokeStyle* style;
    point p0{0, 0};

    bool stop() const { return raster::stroker_full(s); }
    void move(point p)
    {
        raster::stroker_finish_subpath(s, style->start_cap, style->end_cap);
        raster::stroker_begin_subpath(s, p);
        p0 = p;
    }
    void line(point p)
    {
        raster::stroker_add_segment(s, p);
        p0 = p;
    }
    void operator()(point p) { raster::stroker_add_segment(s, p); }
    void curve(point c1, point c2, point p)
    {
        raster::bezier_flatten(p0, c1, c2, p, s.flatness, 0, *this);
        p0 = p;
    }
    void close()
    {
        if (s.segment_count == 2) {
            raster::stroker_add_segment(s, s.begin[0]);
            const point b = s.begin[0];
            // If the last point was close to the start but not equal to it, the closing line was
            // too short to be added. The join then runs from that last point, and its tiny first
            // side makes it a bevel.
            const bool closed = s.segment[1].x == b.x && s.segment[1].y == b.y;
            raster::stroker_join(s, closed ? s.segment[0] : s.segment[1], b, s.begin[1]);
        } else if (s.dot) {
            raster::stroker_dot(s, s.begin[0]);
        }
        s.segment[0] = s.begin[0];
        // A count of 1 leaves the finishing call nothing to cap, while later lines can still
        // continue from the start point.
        s.segment_count = s.begin_count = 1;
        s.dot = 0;
        p0 = s.begin[0];
    }
};

} // namespace

void path_stroke_flatten(EdgeList* list, const path* p, const StrokeStyle* style, matrix m, float flatness,
                         float width)
{
    if (!raster::path_starts_well(p))
        return;
    raster::Stroker s;
    raster::stroker_init(s, list, style, &m, flatness, width);
    SolidWalk walk{s, style};
    raster::path_walk(p, walk);
    if (!raster::stroker_full(s))
        raster::stroker_finish_subpath(s, style->start_cap, style->end_cap);
}
