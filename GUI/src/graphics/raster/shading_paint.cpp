/*
 * Paints axial, radial and triangle-mesh shadings by reducing them to triangles that are clipped,
 * rounded to whole pixels and filled row by row in 16.16 fixed point. Axial bands become quads and
 * radial ones rings of quads, and both end in triangle_fill, as mesh triangles do directly. With a
 * colour function the triangles write the parameter and a coverage alpha into a temporary gray
 * pixmap, which is then looked up in a colour table and composited. Without one the triangles go
 * straight into the destination. Triangles overwrite what earlier ones left, so the drawing order
 * decides which shows.
 */
#include "raster/shading_paint.h"

#include "colorspace.h"
#include "pixmap.h"
#include "raster/pixel_math.h"
#include "raster/pixmap_paint.h"
#include "shading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr float kFar = 32000.0f;   // the distance that stands for infinity
// Cutting a convex polygon along one line adds at most one vertex, so 3 + 4 = 7 is enough.
constexpr int kClipVertices = 7;   // a triangle cut by four edges

point polar_point(float cx, float cy, float r, float angle)
{
    return {cx + r * std::cos(angle), cy + r * std::sin(angle)};
}

// The polygon cut at one edge of the clip rectangle; vertices in double so
// that points far outside cut precisely.
int polygon_clip_edge(const double (*src)[SHADING_MAX_VERTEX_FLOATS], double (*dst)[SHADING_MAX_VERTEX_FLOATS],
                      int count, int floats, double limit, int axis, int side)
{
    // Side 0 keeps what is at or above the limit, side 1 what is at or below it; points on the
    // limit count as inside.
    auto inside = [&](const double* v) { return side == 0 ? v[axis] >= limit : v[axis] <= limit; };
    int out = 0;
    // Without this, an empty polygon would read src[-1] below.
    if (count <= 0)
        return 0;
    // Starting from the last vertex brings the closing edge into the loop.
    const double* p = src[count - 1];
    for (int i = 0; i < count; ++i) {
        const double* c = src[i];
        const bool pin = inside(p), cin = inside(c);
        // One end is inside and the other outside, so the divisor below cannot be zero. Working
        // from the inside end makes an edge shared by two triangles cross at the same point,
        // whichever way each of them runs along it.
        if (pin != cin && out < kClipVertices) {
            // Interpolated from the inside vertex towards the outside one.
            const double* from = cin ? c : p;
            const double* to = cin ? p : c;
            const double s = (limit - from[axis]) / (to[axis] - from[axis]);
            for (int k = 0; k < floats; ++k)
                dst[out][k] = from[k] + (to[k] - from[k]) * s;
            // Set exactly, because rounding in the interpolation could leave the vertex slightly
            // outside.
            dst[out][axis] = limit;
            ++out;
        }
        // Comes after the crossing point so that the vertices stay in order around the polygon.
        if (cin && out < kClipVertices) {
            std::memcpy(dst[out], c, sizeof(double) * size_t(floats));
            ++out;
        }
        p = c;
    }
    return out;
}

// One side of the polygon on its way down: the current x and values with their change per row, all
// in 16.16. from and to index the vertices of the current edge.
struct Walker {
    int from = 0, to = 0;
    std::int64_t x = 0, dx = 0;
    std::int64_t v[SHADING_MAX_VERTEX_FLOATS - 2] = {};
    std::int64_t dv[SHADING_MAX_VERTEX_FLOATS - 2] = {};
};

struct FixedVertex {
    std::int64_t X;   // 16.16
    int Y;            // row
    std::int64_t v[SHADING_MAX_VERTEX_FLOATS - 2];
};

// Moves the walker onto its next edge going down from `from`: false when
// there is none.
bool walkerStart(Walker& w, const FixedVertex* vs, int n, int from, int dir, int values)
{
    for (int guard = 0; guard < n; ++guard) {
        // Adding n keeps the index positive when dir is -1: from vertex 0 it wraps to n - 1.
        const int to = (from + dir + n) % n;
        // A level edge spans no rows and would make the division below one by zero, so the walk
        // goes on from its far end.
        if (vs[to].Y == vs[from].Y) {
            from = to;
            continue;
        }
        // The next edge climbs, which means this side has reached its bottom.
        if (vs[to].Y < vs[from].Y)
            return false;
        w.from = from;
        w.to = to;
        const std::int64_t rows = vs[to].Y - vs[from].Y;
        // Restarting from the vertex itself stops the truncation error of dx from passing from one
        // edge to the next.
        w.x = vs[from].X;
        w.dx = (vs[to].X - vs[from].X) / rows;
        for (int k = 0; k < values; ++k) {
            w.v[k] = vs[from].v[k];
            w.dv[k] = (vs[to].v[k] - vs[from].v[k]) / rows;
        }
        return true;
    }
    return false;
}

void triangle_span(pixmap* dst, int y, std::int64_t xa, std::int64_t xb, const std::int64_t* va,
                   const std::int64_t* vb, int values)
{
    // The span includes x0 and excludes x1. From x 10 with value 0 to x 14 with value 255 the step
    // is 63.75, and the four pixels get 0, 63, 127 and 191.
    int x0 = int(xa >> 16), x1 = int(xb >> 16);
    const int width = x1 - x0;
    // Also keeps the division by width below from dividing by zero.
    if (width <= 0 || y < dst->y || y >= dst->y + dst->h)
        return;
    std::int64_t acc[SHADING_MAX_VERTEX_FLOATS - 2], step[SHADING_MAX_VERTEX_FLOATS - 2];
    for (int k = 0; k < values; ++k) {
        acc[k] = va[k];
        step[k] = (vb[k] - va[k]) / width;
    }
    const int n = dst->n;
    unsigned char* row = dst->samples + std::int64_t(y - dst->y) * dst->w * n;
    for (int x = x0; x < x1; ++x) {
        // Pixels outside the pixmap are skipped but still advance acc, so the visible ones keep
        // their proper values.
        if (x >= dst->x && x < dst->x + dst->w) {
            unsigned char* p = row + std::int64_t(x - dst->x) * n;
            for (int k = 0; k < values; ++k)
                p[k] = (unsigned char)std::clamp<std::int64_t>(acc[k] >> 16, 0, 255);
            p[values] = 255;
        }
        for (int k = 0; k < values; ++k)
            acc[k] += step[k];
    }
}

// v0 and v1 form one side, v2 and v3 the opposite side in the same direction; the quad is split
// along v0 to v3. Passing the corners in ring order instead would make the two triangles overlap.
// Three floats per vertex mean that triangle_fill draws only into a two-component pixmap.
void quad_fill(pixmap* dst, point v0, point v1, point v2, point v3, float t0, float t1, float t2, float t3,
               bbox clip)
{
    const float a[3] = {v0.x, v0.y, t0}, b[3] = {v1.x, v1.y, t1}, c[3] = {v2.x, v2.y, t2},
                d[3] = {v3.x, v3.y, t3};
    triangle_fill(dst, a, c, d, 3, clip);
    triangle_fill(dst, a, d, b, 3, clip);
}

// Joins two circles with 32 quads, two per round, which go both ways from the direction of the
// second centre and meet after half a turn. Points are computed in shading space and transformed
// afterwards, so a circle may become an ellipse on the device.
void radial_ring_fill(matrix m, float x0, float y0, float r0, float t0, float x1, float y1, float r1, float t1,
                      pixmap* dst, bbox clip)
{
    const float angle0 = std::atan2(y1 - y0, x1 - x0);
    const float step = 0.19634955f;   // a sixteenth of a half turn
    for (int i = 0; i < 16; ++i) {
        const float a = angle0 + float(i) * step;
        const float b = angle0 - float(i) * step;
        quad_fill(dst, point_transform(m, polar_point(x0, y0, r0, a)), point_transform(m, polar_point(x0, y0, r0, a + step)),
                  point_transform(m, polar_point(x1, y1, r1, a)), point_transform(m, polar_point(x1, y1, r1, a + step)),
                  t0, t0, t1, t1, clip);
        quad_fill(dst, point_transform(m, polar_point(x0, y0, r0, b)), point_transform(m, polar_point(x0, y0, r0, b - step)),
                  point_transform(m, polar_point(x1, y1, r1, b)), point_transform(m, polar_point(x1, y1, r1, b - step)),
                  t0, t0, t1, t1, clip);
    }
}

} // namespace

// Clips the triangle, rounds its corners and walks down both sides from the top vertex, filling
// one span per row. The values are interpolated first along the sides, then across each span.
void triangle_fill(pixmap* dst, const float* a, const float* b, const float* c, int count, bbox clip)
{
    if (!dst || !dst->samples || count < 2 || count > SHADING_MAX_VERTEX_FLOATS || dst->n != count - 1)
        return;
    const int values = count - 2;
    double buf1[kClipVertices][SHADING_MAX_VERTEX_FLOATS], buf2[kClipVertices][SHADING_MAX_VERTEX_FLOATS];
    for (int k = 0; k < count; ++k) {
        buf1[0][k] = a[k];
        buf1[1][k] = b[k];
        buf1[2][k] = c[k];
    }
    // Infinite or NaN positions would spoil the clipping and have no defined conversion to
    // integers.
    for (int k = 0; k < 2; ++k)
        if (!std::isfinite(buf1[0][k]) || !std::isfinite(buf1[1][k]) || !std::isfinite(buf1[2][k]))
            return;
    int n = 3;
    // The four cuts pass the polygon back and forth between the buffers; their even number leaves
    // the result in buf1.
    n = polygon_clip_edge(buf1, buf2, n, count, clip.x0, 0, 0);
    n = polygon_clip_edge(buf2, buf1, n, count, clip.x1, 0, 1);
    n = polygon_clip_edge(buf1, buf2, n, count, clip.y0, 1, 0);
    n = polygon_clip_edge(buf2, buf1, n, count, clip.y1, 1, 1);
    if (n < 3)
        return;
    FixedVertex vs[kClipVertices];
    int top = 0, minY = 0, maxY = 0;
    for (int i = 0; i < n; ++i) {
        // Rounds to the nearest whole pixel, halves upward: 10.4 gives 10 and 10.5 gives 11.
        // Clipping has to come first, as it bounds the coordinates before they are converted.
        vs[i].X = std::int64_t(std::floor(buf1[i][0] + 0.5)) * 65536;
        vs[i].Y = int(std::floor(buf1[i][1] + 0.5));
        for (int k = 0; k < values; ++k)
            vs[i].v[k] = std::int64_t(buf1[i][2 + k] * 65536.0);
        if (i == 0 || vs[i].Y < minY) {
            minY = vs[i].Y;
            top = i;
        }
        if (i == 0 || vs[i].Y > maxY)
            maxY = vs[i].Y;
    }
    // All corners rounded to the same row, so no row is covered.
    if (minY == maxY)
        return;
    // Both walkers start at the top vertex and go round the polygon in opposite directions. Which
    // of them is really on the left depends on the winding, so each row compares their x.
    Walker left, right;
    if (!walkerStart(left, vs, n, top, 1, values) || !walkerStart(right, vs, n, top, -1, values))
        return;
    // The bottom row is excluded, so triangles that meet at a level edge do not both paint it.
    for (int y = minY; y < maxY; ++y) {
        if (left.x <= right.x)
            triangle_span(dst, y, left.x, right.x, left.v, right.v, values);
        else
            triangle_span(dst, y, right.x, left.x, right.v, left.v, values);
        for (Walker* w : {&left, &right}) {
            w->x += w->dx;
            for (int k = 0; k < values; ++k)
                w->v[k] += w->dv[k];
            // The side has reached the end of its edge and moves to the next one; when none leads
            // further down, the fill is complete.
            if (y + 1 == vs[w->to].Y) {
                const int dir = w == &left ? 1 : -1;
                if (!walkerStart(*w, vs, n, w->to, dir, values))
                    return;
            }
        }
    }
}

void shading_paint(const shading* shade, matrix ctm, pixmap* dst, bbox area)
{
    if (!shade || !dst || !dst->colorspace || bbox_is_empty(area) || bbox_is_infinite(area))
        return;
    // Takes shading coordinates through the shading's own matrix first and then through ctm to the
    // device.
    const matrix local = matrix_multiply(shade->matrix, ctm);
    const int srcN = shade->colorspace ? shade->colorspace->n : 0;
    const int dstComponents = dst->n - 1;
    pixmap* target = dst;
    pixmap* result = nullptr;
    unsigned char table[SHADING_TABLE_SIZE][COLORSPACE_MAX_COMPONENTS + 1];
    if (shade->use_function) {
        // Colours are converted once per table entry, not per pixel. The value after the srcN
        // colour components supplies the entry's alpha.
        for (int i = 0; i < SHADING_TABLE_SIZE; ++i) {
            float converted[COLORSPACE_MAX_COMPONENTS] = {};
            if (shade->colorspace)
                color_convert(shade->colorspace, shade->function_table[i], dst->colorspace, converted);
            for (int k = 0; k < dstComponents; ++k)
                table[i][k] = (unsigned char)raster::unit_byte(converted[k]);
            table[i][dstComponents] = (unsigned char)raster::unit_byte(shade->function_table[i][std::max(0, srcN)]);
        }
        result = pixmap_create_in_bbox(dst->colorspace, area);
        target = pixmap_create_in_bbox(colorspace_device_gray, area);
        if (!result || !target) {
            pixmap_release(result);
            pixmap_release(target);
            return;
        }
        // Pixels that no triangle reaches must keep alpha 0. result needs no clearing, because the
        // last loop writes each of its pixels.
        pixmap_clear(target);
    }
    // x and y plus the target's components without alpha, which makes 3 for the gray parameter
    // pixmap.
    const int floats = 2 + (target->n - 1);
    switch (shade->kind) {
    case SHADING_AXIAL: {
        if (!shade->mesh || shade->mesh_len < 6)
            break;
        const point p0 = point_transform(local, {shade->mesh[0], shade->mesh[1]});
        const point p1 = point_transform(local, {shade->mesh[3], shade->mesh[4]});
        const point d = {p1.x - p0.x, p1.y - p0.y};
        // The lines of one colour stand at right angles to the axis in the
        // shading's own space; a shear or an unequal scale tilts them on the
        // device, so their direction is taken there and carried over.
        const float ax = shade->mesh[3] - shade->mesh[0], ay = shade->mesh[4] - shade->mesh[1];
        // The perpendicular (-ay, ax) taken through the linear part of local. For the axis (1, 0)
        // and a shear with a = c = d = 1 and b = 0 it becomes (1, 1), which is not at right angles
        // to the device axis.
        const point across = {-ay * local.a + ax * local.c, -ay * local.b + ax * local.d};
        const float length = std::hypot(across.x, across.y);
        // Fails for an axis without length or a matrix that flattens it; written as a negation so
        // that NaN fails too.
        if (!(length > 0.0f) || !std::isfinite(length))
            break;
        const point far0 = {across.x / length * kFar, across.y / length * kFar};
        const point P0 = {p0.x + far0.x, p0.y + far0.y}, P1 = {p1.x + far0.x, p1.y + far0.y};
        const point Q0 = {p0.x - far0.x, p0.y - far0.y}, Q1 = {p1.x - far0.x, p1.y - far0.y};
        quad_fill(target, P0, P1, Q0, Q1, 0, 255, 0, 255, area);
        // d is not normalised, so an extension reaches 32000 times the length of the axis.
        const point far = {kFar * d.x, kFar * d.y};
        if (shade->extend[0])
            quad_fill(target, {P0.x - far.x, P0.y - far.y}, {Q0.x - far.x, Q0.y - far.y}, P0, Q0, 0, 0, 0, 0, area);
        if (shade->extend[1])
            quad_fill(target, {P1.x + far.x, P1.y + far.y}, {Q1.x + far.x, Q1.y + far.y}, P1, Q1, 255, 255, 255, 255,
                      area);
        break;
    }
    case SHADING_RADIAL: {
        if (!shade->mesh || shade->mesh_len < 6)
            break;
        const float x0 = shade->mesh[0], y0 = shade->mesh[1], r0 = shade->mesh[2];
        const float x1 = shade->mesh[3], y1 = shade->mesh[4], r1 = shade->mesh[5];
        // Drawn before the main ring, and the other extension after it, so that where circles
        // overlap the later part of the shading covers the earlier.
        if (shade->extend[0]) {
            // e is where the growing circle, followed backwards, shrinks to radius 0. With r0 = 10
            // and r1 = 30 it is 10 / -20 = -0.5, and 10 + 20 * -0.5 = 0. If the radius does not
            // shrink that way, the far distance is used.
            const float e = r1 > r0 ? r0 / (r0 - r1) : -kFar;
            radial_ring_fill(local, x0 + (x1 - x0) * e, y0 + (y1 - y0) * e, r0 + (r1 - r0) * e, 0, x0, y0, r0, 0,
                             target, area);
        }
        radial_ring_fill(local, x0, y0, r0, 0, x1, y1, r1, 255, target, area);
        if (shade->extend[1]) {
            // The mirrored case, measured from the second circle: r0 = 30 and r1 = 10 give e =
            // -0.5, where the radius is 0.
            const float e = r0 > r1 ? r1 / (r1 - r0) : -kFar;
            radial_ring_fill(local, x1, y1, r1, 255, x1 + (x0 - x1) * e, y1 + (y0 - y1) * e, r1 + (r0 - r1) * e, 255,
                             target, area);
        }
        break;
    }
    case SHADING_TRIANGLES: {
        // A vertex is x, y and t with a function, otherwise x, y and the source colour. The lower
        // limit of 3 also turns away vertex colours without a colour space, which the conversion
        // below needs.
        const int stride = shade->use_function ? 3 : 2 + srcN;
        if (!shade->mesh || stride < 3 || stride > SHADING_MAX_VERTEX_FLOATS)
            break;
        // The division drops an incomplete last triangle: 20 floats at stride 3 make two
        // triangles, and two floats are left unused.
        const std::int64_t triangles = shade->mesh_len / (3 * stride);
        for (std::int64_t t = 0; t < triangles; ++t) {
            float v[3][SHADING_MAX_VERTEX_FLOATS] = {};
            for (int j = 0; j < 3; ++j) {
                const float* src = shade->mesh + (t * 3 + j) * stride;
                const point p = point_transform(local, {src[0], src[1]});
                v[j][0] = p.x;
                v[j][1] = p.y;
                if (shade->use_function) {
                    v[j][2] = src[2] * 255.0f;
                } else {
                    // Colours are converted at the corners only, so the blend between them happens
                    // in the destination's colour space.
                    float converted[COLORSPACE_MAX_COMPONENTS] = {};
                    color_convert(shade->colorspace, src + 2, target->colorspace, converted);
                    for (int k = 0; k < target->n - 1; ++k)
                        v[j][2 + k] = converted[k] * 255.0f;
                }
            }
            triangle_fill(target, v[0], v[1], v[2], floats, area);
        }
        break;
    }
    default:
        break;
    }
    if (!shade->use_function)
        return;
    const std::int64_t pixels = std::int64_t(target->w) * target->h;
    const int rn = result->n;
    for (std::int64_t i = 0; i < pixels; ++i) {
        const unsigned char* p = target->samples + i * 2;
        unsigned char* r = result->samples + i * rn;
        const unsigned char* entry = table[p[0]];
        // The table's alpha times the coverage, which is 255 or 0. The colour is then multiplied
        // by it, as compositing expects: colour 200 at alpha 128 becomes about 100. Uncovered
        // pixels come out as all zeros.
        const int a = raster::div255(entry[dstComponents] * p[1]);
        for (int k = 0; k < dstComponents; ++k)
            r[k] = (unsigned char)raster::div255(entry[k] * a);
        r[dstComponents] = (unsigned char)a;
    }
    pixmap_paint(dst, result, 255);
    pixmap_release(result);
    pixmap_release(target);
}
