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

namespace {

// The non-separable modes work on colours in double precision: rounding a
// luminosity or a scale to whole levels moves near-gray colours far off.
struct rgb_d {
    double r, g, b;
};

double lum_d(rgb_d c)
{
    return 0.30 * c.r + 0.59 * c.g + 0.11 * c.b;
}

double sat_d(rgb_d c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

rgb_d to_d(blend_rgb c)
{
    return {double(c.r), double(c.g), double(c.b)};
}

blend_rgb to_levels(rgb_d c)
{
    auto level = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return {level(c.r), level(c.g), level(c.b)};
}

// c pulled towards its luminosity until every component lies in 0..255.
rgb_d clip_color(rgb_d c)
{
    const double l = lum_d(c);
    const double n = std::min({c.r, c.g, c.b});
    const double x = std::max({c.r, c.g, c.b});
    auto pull = [&](double v, double k) { return l + (v - l) * k; };
    if (n < 0.0 && l - n > 1e-9) {
        const double k = l / (l - n);
        c = {pull(c.r, k), pull(c.g, k), pull(c.b, k)};
    }
    if (x > 255.0 && x - l > 1e-9) {
        const double k = (255.0 - l) / (x - l);
        c = {pull(c.r, k), pull(c.g, k), pull(c.b, k)};
    }
    return c;
}

rgb_d set_lum_d(rgb_d c, double l)
{
    const double d = l - lum_d(c);
    return clip_color({c.r + d, c.g + d, c.b + d});
}

// c with its smallest component at 0, its largest at s and the middle one
// kept in proportion; a colour without saturation becomes black.
rgb_d set_sat_d(rgb_d c, double s)
{
    double* v[3] = {&c.r, &c.g, &c.b};
    std::sort(v, v + 3, [](const double* a, const double* b) { return *a < *b; });
    const double range = *v[2] - *v[0];
    if (range > 0.0) {
        *v[1] = (*v[1] - *v[0]) * s / range;
        *v[2] = s;
    } else {
        *v[1] = 0.0;
        *v[2] = 0.0;
    }
    *v[0] = 0.0;
    return c;
}

} // namespace

int blend_lum(blend_rgb c)
{
    return std::clamp(int(std::lround(lum_d(to_d(c)))), 0, 255);
}

blend_rgb set_luminosity(blend_rgb c, blend_rgb l)
{
    return to_levels(set_lum_d(to_d(c), lum_d(to_d(l))));
}

blend_rgb set_saturation(blend_rgb c, blend_rgb s)
{
    const rgb_d cd = to_d(c);
    if (sat_d(cd) == 0.0)
        return c;
    return to_levels(set_lum_d(set_sat_d(cd, sat_d(to_d(s))), lum_d(cd)));
}

blend_rgb blend_nonseparable_value(int mode, blend_rgb cb, blend_rgb cs)
{
    const rgb_d b = to_d(cb), s = to_d(cs);
    switch (mode) {
    case BLEND_HUE:
        return to_levels(set_lum_d(set_sat_d(s, sat_d(b)), lum_d(b)));
    case BLEND_SATURATION:
        return to_levels(set_lum_d(set_sat_d(b, sat_d(s)), lum_d(b)));
    case BLEND_COLOR:
        return to_levels(set_lum_d(s, lum_d(b)));
    case BLEND_LUMINOSITY:
        return to_levels(set_lum_d(b, lum_d(s)));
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
