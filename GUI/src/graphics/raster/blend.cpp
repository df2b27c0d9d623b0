#include "raster/blend.h"

#include "raster/pixel_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using raster::div255;
using raster::unpremultiply;

namespace {

// The SoftLight helper D(cb) for a dark backdrop: 255 * ((16x - 12)x + 4)x
// with x = cb / 255, evaluated exactly in integers and rounded to nearest.
int soft_light_dark(int cb)
{
    const std::int64_t num = (std::int64_t(16 * cb - 12 * 255) * cb + 4 * 255 * 255) * cb;
    return int((num + 65025 / 2) / 65025);
}

int hard_light(int cb, int cs)
{
    if (cs <= 127)
        return div255(2 * cs * cb);
    const int s2 = 2 * cs - 255;
    return s2 + cb - div255(s2 * cb);
}

} // namespace

int blend_separable_value(int mode, int cb, int cs)
{
    switch (mode) {
    case BLEND_MULTIPLY:
        return div255(cs * cb);
    case BLEND_SCREEN:
        return cs + cb - div255(cs * cb);
    case BLEND_OVERLAY:
        return hard_light(cs, cb);
    case BLEND_DARKEN:
        return std::min(cs, cb);
    case BLEND_LIGHTEN:
        return std::max(cs, cb);
    case BLEND_COLOR_DODGE:
        if (cb == 0)
            return 0;
        if (cb < 255 - cs)
            return (cb * 510 + (255 - cs)) / (2 * (255 - cs));
        return 255;
    case BLEND_COLOR_BURN:
        if (cb == 255)
            return 255;
        if (cs > 255 - cb)
            return 255 + (-(255 - cb) * 510 - cs) / (2 * cs);
        return 0;
    case BLEND_HARD_LIGHT:
        return hard_light(cb, cs);
    case BLEND_SOFT_LIGHT:
        if (cs <= 127)
            return cb - div255(div255((255 - 2 * cs) * cb) * (255 - cb));
        else {
            const int d = cb >= 64 ? int(std::sqrt(255.0 * cb)) : soft_light_dark(cb);
            return cb + div255((d - cb) * (2 * cs - 255));
        }
    case BLEND_DIFFERENCE:
        return cb > cs ? cb - cs : cs - cb;
    case BLEND_EXCLUSION:
        return cs + cb - 2 * div255(cs * cb);
    default: // Normal, and the non-separable modes on a single component
        return cs;
    }
}

void blend_separable(unsigned char* dst, const unsigned char* src, int n, int width, int mode)
{
    const int colours = n - 1;
    for (int x = 0; x < width; ++x, dst += n, src += n) {
        const int sa = src[colours];
        const int da = dst[colours];
        const int ab = div255(sa * da);
        for (int k = 0; k < colours; ++k) {
            const int s = src[k];
            const int d = dst[k];
            const int cs = unpremultiply(s, sa);
            const int cb = unpremultiply(d, da);
            const int v = div255(blend_separable_value(mode, cb, cs) * ab);
            dst[k] = (unsigned char)(div255(s * (255 - da)) + div255(d * (255 - sa)) + v);
        }
        dst[colours] = (unsigned char)(sa + da - ab);
    }
}

int blend_lum(blend_rgb c)
{
    return (77 * c.r + 151 * c.g + 28 * c.b + 128) >> 8;
}

blend_rgb set_luminosity(blend_rgb c, blend_rgb l)
{
    const int delta = ((l.r - c.r) * 77 + (l.g - c.g) * 151 + (l.b - c.b) * 28 + 128) >> 8;
    blend_rgb o{c.r + delta, c.g + delta, c.b + delta};
    const int lo = std::min({o.r, o.g, o.b});
    const int hi = std::max({o.r, o.g, o.b});
    if (lo >= 0 && hi <= 255)
        return o;
    // Pull the colour towards its luminosity until it fits; the divisors are
    // positive whenever this point is reached (y lies within 0..255).
    const std::int64_t y = blend_lum(l);
    std::int64_t k;
    if (delta <= 0)
        k = (y << 16) / (y - lo);
    else
        k = ((255 - y) << 16) / (hi - y);
    auto fit = [&](int v) { return int((((v - y) * k + 32768) >> 16) + y); };
    return {fit(o.r), fit(o.g), fit(o.b)};
}

blend_rgb set_saturation(blend_rgb c, blend_rgb s)
{
    const int mn = std::min({c.r, c.g, c.b});
    const int mx = std::max({c.r, c.g, c.b});
    if (mn == mx)
        return c;
    // 64-bit products: the scale reaches 255 << 16 and a component offset 255.
    const std::int64_t k = (std::int64_t(std::max({s.r, s.g, s.b}) - std::min({s.r, s.g, s.b})) << 16) / (mx - mn);
    const std::int64_t y = blend_lum(c);
    auto scaled = [&](int v) { return (((v - y) * k + 32768) >> 16); };
    blend_rgb o{int(scaled(c.r) + y), int(scaled(c.g) + y), int(scaled(c.b) + y)};
    const int lo = std::min({o.r, o.g, o.b});
    const int hi = std::max({o.r, o.g, o.b});
    if (lo >= 0 && hi <= 255)
        return o;
    const std::int64_t down = lo < 0 ? (y << 16) / (y - lo) : 65536;
    const std::int64_t up = hi > 255 ? ((255 - y) << 16) / (hi - y) : 65536;
    const std::int64_t m = std::min(down, up);
    auto fit = [&](int v) { return int(((scaled(v) * m + 32768) >> 16) + y); };
    return {fit(c.r), fit(c.g), fit(c.b)};
}

blend_rgb blend_nonseparable_value(int mode, blend_rgb cb, blend_rgb cs)
{
    switch (mode) {
    case BLEND_HUE:
        return set_saturation(set_luminosity(cs, cb), cb);
    case BLEND_SATURATION:
        return set_saturation(cb, cs);
    case BLEND_COLOR:
        return set_luminosity(cs, cb);
    case BLEND_LUMINOSITY:
        return set_luminosity(cb, cs);
    default:
        return cs;
    }
}

void blend_nonseparable(unsigned char* dst, const unsigned char* src, int width, int mode)
{
    for (int x = 0; x < width; ++x, dst += 4, src += 4) {
        const int sa = src[3];
        const int da = dst[3];
        const blend_rgb cs{unpremultiply(src[0], sa), unpremultiply(src[1], sa), unpremultiply(src[2], sa)};
        const blend_rgb cb{unpremultiply(dst[0], da), unpremultiply(dst[1], da), unpremultiply(dst[2], da)};
        const blend_rgb b = blend_nonseparable_value(mode, cb, cs);
        const int ab = div255(sa * da);
        const int bv[3] = {b.r, b.g, b.b};
        for (int k = 0; k < 3; ++k)
            dst[k] = (unsigned char)(div255(dst[k] * (255 - sa)) + div255((255 - da) * src[k]) + div255(ab * bv[k]));
        dst[3] = (unsigned char)(da + sa - ab);
    }
}
