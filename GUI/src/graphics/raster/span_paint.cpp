/*
 * Blends single rows of 8-bit pixels: a constant alpha, a solid colour with or without a coverage
 * mask, or another row of pixels. Solid colours are not premultiplied and are mixed in by
 * interpolation, while source rows are premultiplied, so the backdrop is scaled down and the
 * source added. In pixels of several components the alpha is the last one. Common layouts have
 * their own loops, and fully transparent input returns early or is skipped.
 */
#include "raster/span_paint.h"

#include "raster/pixel_math.h"

using raster::div255;
using raster::lerp;
using raster::scale_up;

void span_paint_alpha(unsigned char* dst, int w, int a)
{
    // The backdrop keeps the share that a leaves free, and a is then added on top.
    const int k = scale_up(255 - a);
    for (int x = 0; x < w; ++x)
        dst[x] = (unsigned char)(((dst[x] * k) >> 8) + a);
}

namespace {

inline void paint_pixel(unsigned char* d, const unsigned char* colour, int n, int t)
{
    for (int k = 0; k < n - 1; ++k)
        d[k] = (unsigned char)lerp(d[k], colour[k], t);
    // Moving alpha towards 255 by the same share as the colour lets coverage build up without
    // passing 255.
    d[n - 1] = (unsigned char)lerp(d[n - 1], 255, t);
}

} // namespace

void span_paint_solid(unsigned char* dst, int n, int w, const unsigned char* colour)
{
    const int t = scale_up(colour[n - 1]);
    if (t == 0)
        return;
    // Gray with alpha, written out to avoid the inner loop; the result is the same as
    // paint_pixel's.
    if (n == 2) {
        const int g = colour[0];
        for (int x = 0; x < w; ++x, dst += 2) {
            dst[0] = (unsigned char)lerp(dst[0], g, t);
            dst[1] = (unsigned char)lerp(dst[1], 255, t);
        }
        return;
    }
    for (int x = 0; x < w; ++x, dst += n)
        paint_pixel(dst, colour, n, t);
}

void span_paint_solid_masked(unsigned char* dst, const unsigned char* coverage, int n, int w,
                             const unsigned char* colour)
{
    const int ca = scale_up(colour[n - 1]);
    if (ca == 0)
        return;
    if (n == 4) {
        for (int x = 0; x < w; ++x, dst += 4) {
            // The mask value and the colour's own alpha are multiplied into one mixing factor;
            // where it is 0 the pixel stays untouched.
            const int t = (scale_up(coverage[x]) * ca) >> 8;
            if (t == 0)
                continue;
            dst[0] = (unsigned char)lerp(dst[0], colour[0], t);
            dst[1] = (unsigned char)lerp(dst[1], colour[1], t);
            dst[2] = (unsigned char)lerp(dst[2], colour[2], t);
            dst[3] = (unsigned char)lerp(dst[3], 255, t);
        }
        return;
    }
    for (int x = 0; x < w; ++x, dst += n) {
        const int t = (scale_up(coverage[x]) * ca) >> 8;
        if (t != 0)
            paint_pixel(dst, colour, n, t);
    }
}

void span_paint_over(unsigned char* dst, const unsigned char* src, int n, int w, int alpha)
{
    if (alpha <= 0 || w <= 0)
        return;
    if (alpha >= 255) {
        // With one component the byte is its own alpha, so it sets both the share kept and the
        // amount added.
        if (n == 1) {
            for (int x = 0; x < w; ++x) {
                const int s = src[x];
                dst[x] = (unsigned char)(((dst[x] * scale_up(255 - s)) >> 8) + s);
            }
            return;
        }
        for (int x = 0; x < w; ++x, dst += n, src += n) {
            const int k = scale_up(255 - src[n - 1]);
            for (int c = 0; c < n; ++c)
                dst[c] = (unsigned char)(((dst[c] * k) >> 8) + src[c]);
        }
        return;
    }
    // Constant alpha: the premultiplied source pixel, alpha included, is
    // scaled by alpha once and then painted over. div255 keeps an opaque
    // backdrop opaque (255 - sa' and sa' add up to exactly 255).
    for (int x = 0; x < w; ++x, dst += n, src += n) {
        // Source alpha 255 at alpha 128 gives sa = 128 and keep = 127; an opaque backdrop then
        // yields 127 + 128 = 255.
        const int sa = div255(src[n - 1] * alpha);
        const int keep = 255 - sa;
        for (int c = 0; c < n - 1; ++c)
            dst[c] = (unsigned char)(div255(dst[c] * keep) + div255(src[c] * alpha));
        dst[n - 1] = (unsigned char)(div255(dst[n - 1] * keep) + sa);
    }
}
