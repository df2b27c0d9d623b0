/*
 * Turns a sequence of points into the edges of a stroke outline. A caller runs stroker_init once,
 * then for each subpath begins it, adds points and finishes it. Adding a point emits both sides of
 * the new segment and the join to the one before it, while caps wait for the finish, since a
 * subpath may still be closed. The pieces are computed in path space and may overlap, which the
 * non-zero fill allows; each edge is transformed only as it enters the edge list.
 */
#include "raster/stroker.h"

#include "input_bounds.h"
#include "raster/edge_list.h"
#include "stroke_style.h"

#include <cfloat>
#include <cmath>

namespace raster {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

point add(point a, point b) { return {a.x + b.x, a.y + b.y}; }
point sub(point a, point b) { return {a.x - b.x, a.y - b.y}; }
point scale(point a, float k) { return {a.x * k, a.y * k}; }
float len2(point a) { return a.x * a.x + a.y * a.y; }

void line(Stroker& s, point a, point b)
{
    const point ta = point_transform(*s.m, a);
    const point tb = point_transform(*s.m, b);
    edge_list_add_line(s.edge_list, ta.x, ta.y, tb.x, tb.y);
}

// The side offset of a direction: perpendicular, of length w; zero for a
// direction of no length.
point side(point d, float w)
{
    const float l = std::sqrt(len2(d));
    if (l == 0)
        return {0, 0};
    // For direction (10, 0) and w = 2 this gives (0, -2).
    return scale({d.y, -d.x}, w / l);
}

// Number of straight pieces for a round shape; the count from the flatness
// grows with the radius, so it is bounded (also against a zero flatness).
int round_pieces(double count)
{
    // Written negated so that NaN takes the bound too, and the conversion to int below stays in
    // range.
    if (!(count <= bounds::kMaxRoundSegments))
        return bounds::kMaxRoundSegments;
    return count < 1 ? 1 : int(count);
}

void arc(Stroker& s, point b, point r0, point r1)
{
    const float r = std::abs(s.half_width);
    // A chord spanning angle theta strays about r * theta^2 / 8 from the circle; setting that
    // equal to the flatness gives this step. With r = 8 and flatness 0.5 it is about 0.71, so a
    // quarter turn takes 3 pieces.
    const float theta = 2.828427f * std::sqrt(s.flatness / r);
    float t0 = std::atan2(r0.y, r0.x);
    float t1 = std::atan2(r1.y, r1.x);
    int n;
    if (r > 0) {
        // The sweep runs towards smaller angles. From -170 to 170 degrees the start is lifted to
        // 190, giving a 20 degree arc instead of a negative sweep.
        if (t0 < t1)
            t0 += kTwoPi;
        n = round_pieces(std::ceil((t0 - t1) / theta));
    } else {
        if (t1 < t0)
            t1 += kTwoPi;
        n = round_pieces(std::ceil((t1 - t0) / theta));
    }
    point o = r0;
    for (int i = 1; i < n; ++i) {
        const float t = t0 + (t1 - t0) * i / n;
        const point q{r * std::cos(t), r * std::sin(t)};
        line(s, add(b, o), add(b, q));
        o = q;
    }
    // Ends on r1 itself, not on a computed sine and cosine, so the outline meets the neighbouring
    // edge exactly.
    line(s, add(b, o), add(b, r1));
}

} // namespace

void stroker_init(Stroker& s, EdgeList* list, const StrokeStyle* style, const matrix* m, float flatness,
                  float width)
{
    // Clears the counts, the dot and all dash fields, so a dashing caller sets its own fields
    // afterwards.
    s = Stroker{};
    s.edge_list = list;
    s.m = m;
    s.flatness = flatness;
    s.line_join = style->line_join;
    s.half_width = width * 0.5f;
    s.miter_limit = style->miter_limit;
    s.cap = style->start_cap;
}

bool stroker_full(const Stroker& s)
{
    return s.edge_list->overflowed;
}

void stroker_begin_subpath(Stroker& s, point p)
{
    s.segment[0] = s.begin[0] = p;
    s.segment_count = s.begin_count = 1;
    s.dot = 0;
}

void stroker_add_segment(Stroker& s, point c)
{
    if (s.segment_count < 1)
        return;
    const point p = s.segment[s.segment_count - 1];
    const point d = sub(c, p);
    // Steps shorter than about 0.00035 units are skipped without moving the last point, so a run
    // of tiny steps adds up until it is long enough to draw.
    if (len2(d) < FLT_EPSILON) {
        if (s.cap == STROKE_CAP_ROUND || s.dashes)
            s.dot = 1;
        return;
    }
    const point n = side(d, s.half_width);
    // The two sides run in opposite directions, so caps and joins can link them into a loop with
    // one winding.
    line(s, sub(p, n), sub(c, n));
    line(s, add(c, n), add(p, n));
    if (s.segment_count == 2) {
        // The join needs the two older points, so it comes before they are shifted.
        stroker_join(s, s.segment[0], s.segment[1], c);
        s.segment[0] = s.segment[1];
        s.segment[1] = c;
    } else {
        s.segment[1] = c;
        s.segment_count = 2;
    }
    if (s.begin_count == 1) {
        s.begin[1] = c;
        s.begin_count = 2;
    }
}

void stroker_join(Stroker& s, point a, point b, point c)
{
    const float w = s.half_width;
    const point d0 = sub(b, a);
    const point d1 = sub(c, b);
    int join = s.line_join;
    if (len2(d0) < FLT_EPSILON || len2(d1) < FLT_EPSILON)
        join = STROKE_JOIN_BEVEL;
    const point l0 = side(d0, w);
    const point l1 = side(d1, w);
    const float cross = d1.x * d0.y - d0.x * d1.y;
    // A reversal has a negative dot product and keeps its join, so a round join still rounds the
    // turning point.
    if (cross * cross < FLT_EPSILON && d0.x * d1.x + d0.y * d1.y >= 0)
        join = STROKE_JOIN_BEVEL; // straight on
    point mid = scale(add(l0, l1), 0.5f);
    const float mid2 = len2(mid);

    if (join == STROKE_JOIN_MITER) {
        if (w * w > s.miter_limit * s.miter_limit * mid2 || mid2 == 0) {
            join = STROKE_JOIN_BEVEL;
        } else {
            // The mean of the offsets shortens as the turn sharpens. For a right-angle turn with w
            // = 2, offsets (0, -2) and (2, 0) average to (1, -1), and scaling by 4 / 2 gives the
            // corner (2, -2). The test above compares the squared ratio, here 2, with the squared
            // limit.
            mid = scale(mid, w * w / mid2); // the tip of the miter
            if (cross < 0) {
                line(s, sub(b, l0), sub(b, l1));
                line(s, add(b, l1), add(b, mid));
                line(s, add(b, mid), add(b, l0));
            } else {
                line(s, add(b, l1), add(b, l0));
                line(s, sub(b, l0), sub(b, mid));
                line(s, sub(b, mid), sub(b, l1));
            }
            return;
        }
    }
    if (join == STROKE_JOIN_ROUND) {
        // A negative cross product puts the outer side of the turn at +l0 and +l1; the inner side
        // gets a plain link.
        if (cross < 0) {
            line(s, sub(b, l0), sub(b, l1));
            arc(s, b, l1, l0);
        } else {
            line(s, add(b, l1), add(b, l0));
            arc(s, b, scale(l0, -1), scale(l1, -1));
        }
        return;
    }
    if (join == STROKE_JOIN_BEVEL) {
        line(s, sub(b, l0), sub(b, l1));
        line(s, add(b, l1), add(b, l0));
    }
}

// Closes the end b of a segment coming from a, going from b - n to b + n; e points outward by half
// the width.
void stroker_cap(Stroker& s, int cap, point a, point b)
{
    const float w = s.half_width;
    const point n = side(sub(b, a), w);
    const point e{-n.y, n.x};
    switch (cap) {
    case STROKE_CAP_BUTT:
        line(s, sub(b, n), add(b, n));
        break;
    case STROKE_CAP_ROUND: {
        const int k = round_pieces(std::ceil(kPi / (2.828427f * std::sqrt(s.flatness / w))));
        point o = sub(b, n);
        for (int i = 1; i < k; ++i) {
            const float t = kPi * i / k;
            const float ct = std::cos(t), st = std::sin(t);
            // t = 0 gives b - n, a quarter turn gives b + e, and a half turn gives b + n.
            const point q{b.x - n.x * ct - n.y * st, b.y - n.y * ct + n.x * st};
            line(s, o, q);
            o = q;
        }
        line(s, o, add(b, n));
        break;
    }
    case STROKE_CAP_SQUARE:
        line(s, sub(b, n), add(sub(b, n), e));
        line(s, add(sub(b, n), e), add(add(b, n), e));
        line(s, add(add(b, n), e), add(b, n));
        break;
    case STROKE_CAP_TRIANGLE:
        line(s, sub(b, n), add(b, e));
        line(s, add(b, e), add(b, n));
        break;
    default:
        break; // unknown caps add nothing
    }
}

void stroker_dot(Stroker& s, point a)
{
    const float w = s.half_width;
    const int k = round_pieces(std::ceil(kPi / (1.4142135f * std::sqrt(s.flatness / w))));
    point o{a.x - w, a.y};
    for (int i = 1; i < k; ++i) {
        const float t = kTwoPi * i / k;
        const point q{a.x - w * std::cos(t), a.y + w * std::sin(t)};
        line(s, o, q);
        o = q;
    }
    line(s, o, {a.x - w, a.y});
}

void stroker_finish_subpath(Stroker& s, int first_cap, int last_cap)
{
    if (s.segment_count == 2) {
        // The points are swapped so that this cap faces backwards out of the first segment.
        // Nothing is reset here, so the caller must begin or clear the subpath before finishing
        // again.
        stroker_cap(s, first_cap, s.begin[1], s.begin[0]);
        stroker_cap(s, last_cap, s.segment[0], s.segment[1]);
    } else if (s.dot) {
        stroker_dot(s, s.begin[0]);
    }
}

} // namespace raster
