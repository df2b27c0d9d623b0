// Decode arrays applied to unpacked image samples.

#include "raster/sample_unpack.h"

#include "pixmap.h"

#include <algorithm>
#include <cstdint>

namespace {

// A decode value times a unit, truncated; hostile values (huge, not a
// number) are held to a range whose products stay within 64 bits.
std::int64_t scaled(float v, int unit)
{
    const double d = double(v) * unit;
    // A NaN compares unequal to itself and becomes 0 here; std::clamp would let it through, and
    // converting it to an integer is undefined.
    if (!(d == d))
        return 0;
    return std::int64_t(std::clamp(d, -1e9, 1e9));
}

int colour_components(const pixmap* p)
{
    // With a single component there is no alpha to leave out, so that one counts as colour.
    return p->n > 1 ? p->n - 1 : 1;
}

} // namespace

void pixmap_decode(pixmap* p, const float* decode)
{
    const int k = std::min(colour_components(p), 32);
    std::int64_t lo[32], range[32];
    bool identity = true;
    for (int i = 0; i < k; ++i) {
        lo[i] = scaled(decode[2 * i], 255);
        const std::int64_t hi = scaled(decode[2 * i + 1], 255);
        range[i] = hi - lo[i];
        if (lo[i] != 0 || hi != 255)
            identity = false;
    }
    if (identity)
        return;
    const std::int64_t count = std::int64_t(p->w) * p->h;
    unsigned char* s = p->samples;
    for (std::int64_t px = 0; px < count; ++px, s += p->n)
        for (int i = 0; i < k; ++i) {
            // Adding 128 and folding in v >> 8 divides by 255 with rounding, also for a negative
            // range. An inverting pair 1, 0 gives lo 255 and range -255, so sample 100 becomes
            // -100 + 255 = 155.
            std::int64_t v = s[i] * range[i] + 128;
            v = ((v + (v >> 8)) >> 8) + lo[i];
            s[i] = (unsigned char)std::clamp<std::int64_t>(v, 0, 255);
        }
}

void pixmap_decode_indexed(pixmap* p, const float* decode, int maxval)
{
    const int k = std::min(p->n - 1, 32);
    // A lone component is taken as alpha, which leaves no index to map; the test on maxval also
    // protects the division below.
    if (k < 1 || maxval < 1)
        return;
    std::int64_t lo[32], step[32];
    bool change = false;
    for (int i = 0; i < k; ++i) {
        lo[i] = scaled(decode[2 * i], 256);
        const std::int64_t hi = scaled(decode[2 * i + 1], 256);
        step[i] = (hi - lo[i]) / maxval;
        if (lo[i] != 0 || hi != std::int64_t(maxval) * 256)
            change = true;
    }
    if (!change)
        return;
    const std::int64_t count = std::int64_t(p->w) * p->h;
    unsigned char* s = p->samples;
    for (std::int64_t px = 0; px < count; ++px, s += p->n)
        for (int i = 0; i < k; ++i) {
            // lo and step carry 8 fraction bits, dropped by the last shift. For maxval 15 and the
            // pair 15, 0, lo is 3840 and step -256, so index 3 gives (3840 - 768) >> 8 = 12.
            const std::int64_t v = ((((std::int64_t(s[i]) * 256) * step[i]) >> 8) + lo[i]) >> 8;
            s[i] = (unsigned char)std::clamp<std::int64_t>(v, 0, 255);
        }
}
