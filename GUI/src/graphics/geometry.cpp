/*
 * Composes affine maps, carries points and rectangles through them and turns the results into
 * pixel boxes. Rectangles go through the point transform corner by corner, and rounding then gives
 * whole pixels that can be intersected. A box with x0 above x1 means no limit, so code that sorts
 * or clips coordinates must deal with that case first.
 */
#include "geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Order matters because the translation of `one` passes through `two`: doubling and then moving by
// 10 gives e = 10, moving first gives e = 20.
matrix matrix_multiply(matrix one, matrix two)
{
    matrix m;
    m.a = one.a * two.a + one.b * two.c;
    m.b = one.a * two.b + one.b * two.d;
    m.c = one.c * two.a + one.d * two.c;
    m.d = one.c * two.b + one.d * two.d;
    m.e = one.e * two.a + one.f * two.c + two.e;
    m.f = one.e * two.b + one.f * two.d + two.f;
    return m;
}

matrix matrix_scaling(float sx, float sy)
{
    return {sx, 0, 0, sy, 0, 0};
}

matrix matrix_translation(float tx, float ty)
{
    return {1, 0, 0, 1, tx, ty};
}

matrix matrix_rotation(float degrees)
{
    // A NaN or infinite angle would never leave the normalising loops.
    if (!std::isfinite(degrees))
        degrees = 0;
    // fmod first so that a huge angle does not loop for ever; the loops below
    // then settle the sign and the 360 edge exactly.
    if (degrees <= -360 || degrees >= 720)
        degrees = std::fmod(degrees, 360.0f);
    while (degrees < 0)
        degrees += 360;
    // Must follow the upward loop: -0.000001 + 360 rounds to exactly 360 in float, and this step
    // brings it back to 0.
    while (degrees >= 360)
        degrees -= 360;

    float s, c;
    if (std::fabs(degrees) < FLT_EPSILON) {
        s = 0; c = 1;
    } else if (std::fabs(degrees - 90) < FLT_EPSILON) {
        s = 1; c = 0;
    } else if (std::fabs(degrees - 180) < FLT_EPSILON) {
        s = 0; c = -1;
    } else if (std::fabs(degrees - 270) < FLT_EPSILON) {
        s = -1; c = 0;
    } else {
        const float radians = degrees * 3.1415927f / 180;
        s = std::sin(radians);
        c = std::cos(radians);
    }
    return {c, s, -s, c, 0, 0};
}

matrix matrix_inverse(matrix m)
{
    const float det = 1 / (m.a * m.d - m.b * m.c);
    matrix r;
    r.a = m.d * det;
    r.b = -m.b * det;
    r.c = -m.c * det;
    r.d = m.a * det;
    // Needs r.a to r.d finished: with a = d = 2 and e = 10, r.a is 0.5 and r.e is -5, so x = 1
    // goes to 12 and back to 1.
    r.e = -m.e * r.a - m.f * r.c;
    r.f = -m.e * r.b - m.f * r.d;
    return r;
}

float matrix_expansion(matrix m)
{
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

bool matrix_is_axis_aligned(matrix m)
{
    if (std::fabs(m.b) < FLT_EPSILON && std::fabs(m.c) < FLT_EPSILON)
        return true;
    return std::fabs(m.a) < FLT_EPSILON && std::fabs(m.d) < FLT_EPSILON;
}

point point_transform(matrix m, point p)
{
    return {p.x * m.a + p.y * m.c + m.e, p.x * m.b + p.y * m.d + m.f};
}

point vector_transform(matrix m, point v)
{
    return {v.x * m.a + v.y * m.c, v.x * m.b + v.y * m.d};
}

rect rect_transform_plain(matrix m, rect r)
{
    // All four corners are needed since a turn changes which one is extreme: the unit square
    // turned by 90 degrees spans x -1..0 and y 0..1.
    const point p1 = point_transform(m, {r.x0, r.y0});
    const point p2 = point_transform(m, {r.x0, r.y1});
    const point p3 = point_transform(m, {r.x1, r.y0});
    const point p4 = point_transform(m, {r.x1, r.y1});
    rect out;
    out.x0 = std::min({p1.x, p2.x, p3.x, p4.x});
    out.y0 = std::min({p1.y, p2.y, p3.y, p4.y});
    out.x1 = std::max({p1.x, p2.x, p3.x, p4.x});
    out.y1 = std::max({p1.y, p2.y, p3.y, p4.y});
    return out;
}

rect rect_transform(matrix m, rect r)
{
    // Sorting reversed corners would make them finite: 1,1,-1,-1 under the identity would become
    // -1,-1,1,1.
    if (rect_is_infinite(r))
        return r;
    return rect_transform_plain(m, r);
}

namespace {

// Converting a float outside the int32 range is undefined; clamp first.
// 2147483520 is the largest float below 2^31; NaN becomes 0.
std::int32_t clamp_to_int(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483520;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

} // namespace

bbox rect_round_out(rect r)
{
    bbox b;
    // An x0 of 2.9995 becomes 3 and an x1 of 5.0005 becomes 5.
    b.x0 = clamp_to_int(std::floor(r.x0 + 0.001f));
    b.y0 = clamp_to_int(std::floor(r.y0 + 0.001f));
    b.x1 = clamp_to_int(std::ceil(r.x1 - 0.001f));
    b.y1 = clamp_to_int(std::ceil(r.y1 - 0.001f));
    return b;
}

bbox bbox_intersect(bbox a, bbox b)
{
    if (bbox_is_infinite(a))
        return b;
    if (bbox_is_infinite(b))
        return a;
    if (bbox_is_empty(a) || bbox_is_empty(b))
        return bbox_empty;
    bbox r;
    r.x0 = std::max(a.x0, b.x0);
    r.x1 = std::min(a.x1, b.x1);
    r.y0 = std::max(a.y0, b.y0);
    r.y1 = std::min(a.y1, b.y1);
    // Disjoint boxes leave reversed edges (0..10 and 20..30 give x0 = 20, x1 = 10), which would
    // read as infinite if returned.
    if (r.x0 <= r.x1 && r.y0 <= r.y1)
        return r;
    return bbox_empty;
}
