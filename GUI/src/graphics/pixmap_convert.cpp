// Converting a whole pixmap between colour spaces. Between the device spaces
// the conversion is integer arithmetic per pixel; any other pair goes through
// color_convert, with a 256-entry table for one-component sources and a
// colour cache for the rest, so that large images convert each distinct
// colour once.

#include "pixmap.h"

#include "hash_table.h"

#include <algorithm>
#include <cstring>

namespace {

// x * w / 255 rounded to nearest, so x = 255 returns w itself.
inline unsigned char mul255(unsigned x, unsigned w)
{
    const unsigned t = x * w + 128;
    return static_cast<unsigned char>((t + (t >> 8)) >> 8);
}

// A float result as a byte, truncated toward zero. Same-space copies are not
// clamped by color_convert, so keep out-of-range values from wrapping.
inline unsigned char to_byte(float v)
{
    const float b = v * 255;
    // Written as a negated test so that NaN also ends up as 0, since a comparison with NaN is
    // false.
    if (!(b > 0))
        return 0;
    if (b >= 255)
        return 255;
    return static_cast<unsigned char>(b);
}

// Picks the pair by comparing pointers with the device spaces, and steps each side by its
// components plus alpha: 2 bytes for gray, 4 for RGB, 5 for CMYK. Any other pair, a space with
// itself included, returns false before a byte is written, so the caller can take the general
// route.
bool convert_device(const pixmap* src, pixmap* dst, std::size_t count)
{
    const colorspace* ss = src->colorspace;
    const colorspace* ds = dst->colorspace;
    const unsigned char* s = src->samples;
    unsigned char* d = dst->samples;

    if (ss == colorspace_device_gray && ds == colorspace_device_rgb) {
        for (std::size_t i = 0; i < count; ++i, s += 2, d += 4) {
            d[0] = d[1] = d[2] = s[0];
            d[3] = s[1];
        }
    } else if (ss == colorspace_device_gray && ds == colorspace_device_cmyk) {
        for (std::size_t i = 0; i < count; ++i, s += 2, d += 5) {
            // Gray becomes black ink alone: 200 gives K = 55.
            d[0] = d[1] = d[2] = 0;
            d[3] = static_cast<unsigned char>(255 - s[0]);
            d[4] = s[1];
        }
    } else if (ss == colorspace_device_rgb && ds == colorspace_device_gray) {
        for (std::size_t i = 0; i < count; ++i, s += 4, d += 2) {
            // The weights add up to 255, and the + 1 on each component lets white reach 256 * 255
            // >> 8 = 255, while black gives 255 >> 8 = 0.
            d[0] = static_cast<unsigned char>(((s[0] + 1) * 77 + (s[1] + 1) * 150 + (s[2] + 1) * 28) >> 8);
            d[1] = s[3];
        }
    } else if (ss == colorspace_device_rgb && ds == colorspace_device_cmyk) {
        for (std::size_t i = 0; i < count; ++i, s += 4, d += 5) {
            const int c = 255 - s[0], m = 255 - s[1], y = 255 - s[2];
            // The ink common to all three moves into K: RGB 200, 100, 50 gives inks 55, 155, 205,
            // so K = 55 and C, M, Y = 0, 100, 150.
            const int k = std::min({c, m, y});
            d[0] = static_cast<unsigned char>(c - k);
            d[1] = static_cast<unsigned char>(m - k);
            d[2] = static_cast<unsigned char>(y - k);
            d[3] = static_cast<unsigned char>(k);
            d[4] = s[3];
        }
    } else if (ss == colorspace_device_cmyk && ds == colorspace_device_gray) {
        for (std::size_t i = 0; i < count; ++i, s += 5, d += 2) {
            // The sum can pass 255: full ink in all four gives 77 + 150 + 28 + 255 = 510, which
            // the min below turns into gray 0.
            const unsigned v = mul255(s[0], 77) + mul255(s[1], 150) + mul255(s[2], 28) + s[3];
            d[0] = static_cast<unsigned char>(255 - std::min(255u, v));
            d[1] = s[4];
        }
    } else if (ss == colorspace_device_cmyk && ds == colorspace_device_rgb) {
        for (std::size_t i = 0; i < count; ++i, s += 5, d += 4) {
            const float cmyk[4] = {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f};
            float rgb[3];
            cmyk_to_rgb(cmyk, rgb);
            // Cast without the clamping of to_byte, so this relies on cmyk_to_rgb giving values
            // from 0 to 1.
            d[0] = static_cast<unsigned char>(rgb[0] * 255);
            d[1] = static_cast<unsigned char>(rgb[1] * 255);
            d[2] = static_cast<unsigned char>(rgb[2] * 255);
            d[3] = s[4];
        }
    } else {
        return false;
    }
    return true;
}

// Converts the colour bytes of one pixel, scaled to 0..1 on the way in. Alpha is left to the
// caller. sn and dn must not exceed COLORSPACE_MAX_COMPONENTS, the size of the local arrays;
// pixmap_convert checks this first.
void convert_one(const colorspace* ss, const unsigned char* s, int sn, const colorspace* ds, unsigned char* d, int dn)
{
    float in[COLORSPACE_MAX_COMPONENTS];
    float out[COLORSPACE_MAX_COMPONENTS] = {};
    for (int k = 0; k < sn; ++k)
        in[k] = s[k] / 255.0f;
    color_convert(ss, in, ds, out);
    for (int k = 0; k < dn; ++k)
        d[k] = to_byte(out[k]);
}

} // namespace

int pixmap_convert(const pixmap* source, pixmap* dest)
{
    if (!source || !dest || !source->colorspace || !dest->colorspace)
        return -1;
    const colorspace* ss = source->colorspace;
    const colorspace* ds = dest->colorspace;
    const int sn = source->n - 1;   // colour components
    const int dn = dest->n - 1;
    if (source->w != dest->w || source->h != dest->h || sn != ss->n || dn != ds->n)
        return -1;
    if (sn < 1 || dn < 1 || sn > COLORSPACE_MAX_COMPONENTS || dn > COLORSPACE_MAX_COMPONENTS)
        return -1;

    // Retained before the old mask is released: if both pixmaps hold the same mask, releasing
    // first could free it. All checks that return -1 come before this point, which keeps dest
    // untouched on failure.
    pixmap* mask = pixmap_retain(source->mask);
    pixmap_release(dest->mask);
    dest->mask = mask;
    dest->interpolate = source->interpolate;

    const std::size_t count = std::size_t(source->w) * source->h;
    if (count == 0 || !source->samples || !dest->samples)
        return 0;
    if (convert_device(source, dest, count))
        return 0;

    const unsigned char* s = source->samples;
    unsigned char* d = dest->samples;

    if (sn == 3 && std::strcmp(ss->name, "Lab") == 0) {
        for (std::size_t i = 0; i < count; ++i, s += sn + 1, d += dn + 1) {
            // Lab components do not run from 0 to 1, so convert_one's scaling would not fit: L
            // becomes 0..100, a and b become -128..127. Bytes 255, 128, 128 give 100, 0, 0.
            const float lab[3] = {s[0] / 255.0f * 100, s[1] - 128.0f, s[2] - 128.0f};
            float out[COLORSPACE_MAX_COMPONENTS] = {};
            color_convert(ss, lab, ds, out);
            for (int k = 0; k < dn; ++k)
                d[k] = to_byte(out[k]);
            d[dn] = s[sn];
        }
        return 0;
    }

    // Filling the table costs 256 conversions, so it is used only from that many pixels on;
    // smaller images go to the loop at the end.
    if (count >= 256 && sn == 1) {
        unsigned char table[256][COLORSPACE_MAX_COMPONENTS];
        for (int i = 0; i < 256; ++i) {
            const unsigned char v = static_cast<unsigned char>(i);
            convert_one(ss, &v, 1, ds, table[i], dn);
        }
        for (std::size_t i = 0; i < count; ++i, s += 2, d += dn + 1) {
            std::memcpy(d, table[s[0]], static_cast<std::size_t>(dn));
            d[dn] = s[1];
        }
        return 0;
    }

    // The cache stores no colours of its own: each value points at the first
    // destination pixel converted from that source colour. Without a cache
    // (keys too long, or no memory) every pixel is converted.
    hash_table* cache = count >= 256 ? hash_table_create(509, sn) : nullptr;
    for (std::size_t i = 0; i < count; ++i, s += sn + 1, d += dn + 1) {
        // The key is the sn colour bytes without alpha, so pixels that differ only in alpha share
        // one conversion.
        const unsigned char* seen = cache ? static_cast<const unsigned char*>(hash_table_lookup(cache, s)) : nullptr;
        if (seen) {
            std::memcpy(d, seen, static_cast<std::size_t>(dn));
        } else {
            // The colour is written to d before d goes into the cache, and the loop does not
            // change those dn bytes again, so the stored pointer keeps giving the right colour.
            convert_one(ss, s, sn, ds, d, dn);
            if (cache)
                hash_table_insert(cache, s, d);
        }
        d[dn] = s[sn];
    }
    hash_table_release(cache);
    return 0;
}
