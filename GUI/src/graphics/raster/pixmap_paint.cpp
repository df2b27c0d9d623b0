/*
 * Combines pixmaps that may lie at different origins by working only on the area their bounds
 * share. The two painters intersect the bounds and walk the result row by row; one leaves each row
 * to span_paint_over, the other blends the pixels itself. The last function paints nothing: it
 * copies one byte of each gray and alpha pixel into a new pixmap that can then serve as a mask.
 */
#include "raster/pixmap_paint.h"

#include "graphics_log.h"
#include "pixmap.h"
#include "raster/pixel_math.h"
#include "raster/span_paint.h"

#include <cstdint>

using raster::scale_up;

namespace {

// x and y are in the coordinates shared by the pixmaps, not offsets into this one, and must lie
// within its bounds. The row product is taken in 64 bits.
inline unsigned char* at(const pixmap* p, int x, int y)
{
    return p->samples + (std::int64_t(y - p->y) * p->w + (x - p->x)) * p->n;
}

bool empty(bbox b) { return b.x0 >= b.x1 || b.y0 >= b.y1; }

} // namespace

bool pixmap_paint(pixmap* dst, const pixmap* src, int alpha)
{
    if (dst->n != src->n) {
        graphics_log("raster: pixmap_paint with different component counts");
        return false;
    }
    if (alpha <= 0)
        return true;
    const bbox area = bbox_intersect(pixmap_int_bounds(dst), pixmap_int_bounds(src));
    if (empty(area))
        return true;
    const int w = area.x1 - area.x0;
    for (int y = area.y0; y < area.y1; ++y)
        span_paint_over(at(dst, area.x0, y), at(src, area.x0, y), src->n, w, alpha);
    return true;
}

bool pixmap_paint_with_mask(pixmap* dst, const pixmap* src, const pixmap* mask)
{
    if (dst->n != src->n || mask->n != 1) {
        graphics_log("raster: pixmap_paint_with_mask with unfit component counts");
        return false;
    }
    const bbox area =
        bbox_intersect(bbox_intersect(pixmap_int_bounds(dst), pixmap_int_bounds(src)), pixmap_int_bounds(mask));
    if (empty(area))
        return true;
    const int n = src->n;
    const int w = area.x1 - area.x0;
    for (int y = area.y0; y < area.y1; ++y) {
        unsigned char* d = at(dst, area.x0, y);
        const unsigned char* s = at(src, area.x0, y);
        const unsigned char* m = at(mask, area.x0, y);
        for (int x = 0; x < w; ++x, d += n, s += n) {
            const int k = scale_up(m[x]);
            const int sa = (s[n - 1] * k) >> 8;
            // The destination keeps what the masked source leaves open. A mask of 255 over an
            // opaque pixel gives j = 0 and copies the source exactly; a mask of 0 gives sa = 0 and
            // j = 256, leaving the destination as it was.
            const int j = scale_up(255 - sa);
            for (int c = 0; c < n; ++c)
                d[c] = (unsigned char)(((s[c] * k) >> 8) + ((d[c] * j) >> 8));
        }
    }
    return true;
}

pixmap* pixmap_alpha_from_luminosity(const pixmap* src, int luminosity)
{
    if (src->n != 2) {
        graphics_log("raster: mask from a pixmap that is not gray and alpha");
        return nullptr;
    }
    pixmap* out = pixmap_create_in_bbox(nullptr, pixmap_int_bounds(src));
    if (!out)
        return nullptr;
    const std::int64_t count = std::int64_t(src->w) * src->h;
    // Starting at byte 0 or 1 and then taking every second byte picks the gray or the alpha
    // throughout.
    const unsigned char* s = src->samples + (luminosity ? 0 : 1);
    for (std::int64_t i = 0; i < count; ++i)
        out->samples[i] = s[2 * i];
    return out;
}
