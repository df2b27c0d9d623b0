// Dashed strokes.

#include "raster/bezier_flatten.h"
#include "raster/edge_list.h"
#include "raster/path_walk.h"
#include "raster/stroke.h"
#include "raster/stroker.h"

#include "graphics_log.h"
#include "input_bounds.h"
#include "stroke_style.h"

#include <cmath>

namespace {

// Receives the path from path_walk and cuts it into dashes; bezier_flatten feeds it curve points
// through operator(). The current dash lives in the Stroker's segment state and stays open through
// the gap after it, so its end cap is chosen only when the next dash or subpath begins. p0 is
// where the next curve starts, while s.current follows each flattened point.
struct DashWalk {
    raster::Stroker& s;
    const StrokeStyle* style;
    point p0{0, 0};
    point start{0, 0};

    bool stop() const { return raster::stroker_full(s); }

    // On and off flip separately from the index, so a one-entry pattern {3} gives 3 on, 3 off,
    // although the index stays 0.
    void next_entry()
    {
        s.dash_on = !s.dash_on;
        s.dash_index = (s.dash_index + 1) % s.dash_count;
    }

    // The counter runs over the whole stroke and is not reset per subpath, so many short subpaths
    // share one bound.
    bool step_bounded()
    {
        if (++s.dash_steps <= bounds::kMaxDashSteps)
            return true;
        edge_list_overflow(s.edge_list, "raster: too many dashes in one stroke, stroke dropped");
        return false;
    }

    void move(point p)
    {
        // The previous subpath ends here whatever state the pattern is in,
        // so its last dash gets the end cap.
        raster::stroker_finish_subpath(s, s.cap, style->end_cap);
        // Without this, a subpath that starts in a gap would still hold the old piece, and it
        // would be capped a second time.
        s.segment_count = s.begin_count = 0;
        s.dot = 0;
        s.cap = style->start_cap;

        s.dash_on = 1;
        s.dash_index = 0;
        s.dash_offset = s.dash_phase;
        // The phase is below one period, so this ends within two passes.
        for (int guard = 0; guard < 4 * s.dash_count + 2 && s.dash_offset >= s.dashes[s.dash_index]; ++guard) {
            // With dashes {3, 2} and phase 4, the first entry is used up and 1 remains, so the
            // subpath starts in the gap with 1 of its 2 units spent.
            s.dash_offset -= s.dashes[s.dash_index];
            next_entry();
        }
        s.current = p;
        start = p;
        if (s.dash_on)
            raster::stroker_begin_subpath(s, p);
        p0 = p;
    }

    void dash_to(point b)
    {
        const point a = s.current;
        const point d{b.x - a.x, b.y - a.y};
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        float used = 0;
        const int dash_cap = style->dash_cap;
        // Each pass ends one entry inside this line. With dashes {3, 2}, offset 0 and length 7, a
        // dash ends at 3, the next begins at 5, and the last 2 units are left as the new offset.
        // The length test also keeps the division below from dividing by zero.
        while (length > 0 && length - used > s.dashes[s.dash_index] - s.dash_offset) {
            if (!step_bounded() || raster::stroker_full(s))
                return;
            used += s.dashes[s.dash_index] - s.dash_offset;
            const point m{a.x + d.x * used / length, a.y + d.y * used / length};
            if (s.dash_on) {
                raster::stroker_add_segment(s, m);
            } else {
                // The gap is over, so the dash before it gets its caps. s.cap still holds the
                // start cap for the subpath's first dash and is the dash cap from here on.
                raster::stroker_finish_subpath(s, s.cap, dash_cap);
                s.cap = dash_cap;
                raster::stroker_begin_subpath(s, m);
            }
            s.dash_offset = 0;
            next_entry();
        }
        s.dash_offset += length - used;
        s.current = b;
        // A dash that is still on reaches the corner here, so the next line continues it with a
        // join.
        if (s.dash_on)
            raster::stroker_add_segment(s, b);
    }

    void line(point p)
    {
        dash_to(p);
        p0 = p;
    }
    void operator()(point p) { dash_to(p); }
    void curve(point c1, point c2, point p)
    {
        raster::bezier_flatten(p0, c1, c2, p, s.flatness, 0, *this);
        p0 = p;
    }
    void close()
    {
        dash_to(start);
        p0 = start;
    }
};

} // namespace

void path_stroke_dashed(EdgeList* list, const path* p, const StrokeStyle* style, matrix m, float flatness,
                        float width)
{
    const int count = style->dash_count > STROKE_MAX_DASHES ? STROKE_MAX_DASHES : style->dash_count;
    double total = 0;
    bool malformed = false;
    for (int i = 0; i < count; ++i) {
        const float v = style->dashes[i];
        // The negated comparison also catches NaN.
        if (!(v >= 0) || !std::isfinite(v))
            malformed = true;
        total += v;
    }
    if (malformed) {
        graphics_log("raster: dash pattern with a negative entry, stroked solid");
        path_stroke_flatten(list, p, style, m, flatness, width);
        return;
    }
    if (count < 1 || total < 0.01 || total < style->line_width * 0.5 || !std::isfinite(total)) {
        path_stroke_flatten(list, p, style, m, flatness, width);
        return;
    }
    if (!raster::path_starts_well(p))
        return;

    // The pattern repeats after its total; an odd count swaps on and off on
    // the second pass, so its period is twice the total.
    const double period = (count % 2) ? 2 * total : total;
    double phase = std::fmod(double(style->dash_phase), period);
    // fmod keeps the sign of the phase: with period 5, a phase of -1 becomes 4. An infinite phase
    // gives NaN and counts as 0.
    if (!(phase >= 0))
        phase = std::isnan(phase) ? 0 : phase + period;

    raster::Stroker s;
    raster::stroker_init(s, list, style, &m, flatness, width);
    // Must follow stroker_init, which clears the record. The pointer refers into style, and being
    // non-null it also makes zero-length pieces count as dots.
    s.dashes = style->dashes;
    s.dash_phase = float(phase);
    s.dash_count = count;
    s.dash_on = 0;
    s.dash_index = 0;
    s.dash_offset = 0;
    s.cap = style->start_cap;
    DashWalk walk{s, style};
    raster::path_walk(p, walk);
    // No move follows the last subpath, so its caps are added here.
    if (!raster::stroker_full(s))
        raster::stroker_finish_subpath(s, s.cap, style->end_cap);
}
