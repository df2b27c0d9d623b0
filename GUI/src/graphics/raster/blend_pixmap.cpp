#include "raster/blend_pixmap.h"

#include "graphics_log.h"
#include "pixmap.h"
#include "raster/blend.h"
#include "raster/pixel_math.h"

#include <algorithm>
#include <cstdint>

using raster::div255;
using raster::unpremultiply;

namespace {

inline unsigned char* at(const pixmap* p, int x, int y)
{
    return p->samples + (std::int64_t(y - p->y) * p->w + (x - p->x)) * p->n;
}

// One pixel composited through its shape weight sh (see blend_pixmap).
void blend_shaped_pixel(unsigned char* d, const unsigned char* s, int n, int m, int sh, int mode)
{
    const int colours = n - 1;
    const int sa = s[colours];
    const int da = d[colours];
    const int a2 = div255(sh * da);
    const int da2 = da + sh - a2;
    d[colours] = (unsigned char)da2;
    if (da2 == 0)
        return;
    // The source's share of the result colour: its alpha over the union's.
    const int q = (sh * 255 + da2 / 2) / da2;
    const int sep = 65280 / m;
    int cb[32], sp[32];
    for (int k = 0; k < colours; ++k) {
        cb[k] = unpremultiply(d[k], da);
        const int cs = unpremultiply(s[k], sa);
        // The source as it was before the layer's shape mixed in the backdrop.
        sp[k] = cb[k] + (((cs - cb[k]) * sep) >> 8);
    }
    if (mode >= BLEND_HUE && n == 4) {
        const blend_rgb b = blend_nonseparable_value(mode, {cb[0], cb[1], cb[2]}, {sp[0], sp[1], sp[2]});
        const int bv[3] = {b.r, b.g, b.b};
        // The backdrop enters un-premultiplied, as in the separable case
        // below: the sum is a colour that da2 then premultiplies once.
        for (int k = 0; k < 3; ++k) {
            const int mixed = div255(std::clamp(sp[k], 0, 255) * (255 - da)) + div255(bv[k] * da);
            const int sum = div255(cb[k] * (255 - q)) + div255(mixed * q);
            d[k] = (unsigned char)std::clamp(div255(std::clamp(sum, 0, 255) * da2), 0, 255);
        }
        return;
    }
    for (int k = 0; k < colours; ++k) {
        const int sc = std::clamp(sp[k], 0, 255);
        const int mixed = div255((255 - da) * sc) + div255(blend_separable_value(mode, cb[k], sc) * da);
        const int sum = div255(cb[k] * (255 - q)) + div255(mixed * q);
        if (sum < 0)
            d[k] = 0;
        else if (sum > 255)
            d[k] = (unsigned char)div255(255 * da2);
        else
            d[k] = (unsigned char)div255(sum * da2);
    }
}

} // namespace

bool blend_pixmap(pixmap* dst, pixmap* src, int alpha, int mode, int isolated, const pixmap* shape)
{
    if (dst->n != src->n || src->n < 1 || src->n > 33 || (!isolated && (!shape || shape->n != 1))) {
        graphics_log("raster: blend_pixmap with unfit component counts");
        return false;
    }
    const int n = src->n;
    if (isolated) {
        if (alpha < 255) {
            const std::int64_t count = std::int64_t(src->w) * src->h * n;
            const int a = std::max(alpha, 0);
            for (std::int64_t i = 0; i < count; ++i)
                src->samples[i] = (unsigned char)div255(src->samples[i] * a);
        }
        const bbox area = bbox_intersect(pixmap_int_bounds(dst), pixmap_int_bounds(src));
        if (area.x0 >= area.x1 || area.y0 >= area.y1)
            return true;
        const int w = area.x1 - area.x0;
        for (int y = area.y0; y < area.y1; ++y) {
            if (mode >= BLEND_HUE && n == 4)
                blend_nonseparable(at(dst, area.x0, y), at(src, area.x0, y), w, mode);
            else
                blend_separable(at(dst, area.x0, y), at(src, area.x0, y), n, w, mode);
        }
        return true;
    }

    const bbox area = bbox_intersect(bbox_intersect(pixmap_int_bounds(dst), pixmap_int_bounds(src)),
                                     pixmap_int_bounds(shape));
    if (area.x0 >= area.x1 || area.y0 >= area.y1)
        return true;
    const int a = std::clamp(alpha, 0, 255);
    for (int y = area.y0; y < area.y1; ++y) {
        unsigned char* d = at(dst, area.x0, y);
        const unsigned char* s = at(src, area.x0, y);
        const unsigned char* m = at(shape, area.x0, y);
        for (int x = area.x0; x < area.x1; ++x, d += n, s += n, ++m) {
            const int sh = div255(a * *m);
            if (sh == 0)
                continue;
            if (mode == BLEND_NORMAL && a == 255) {
                std::copy(s, s + n, d);
                continue;
            }
            blend_shaped_pixel(d, s, n, *m, sh, mode);
        }
    }
    return true;
}
