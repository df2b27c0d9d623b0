#include "raster/pixmap_own_mask.h"

#include "pixmap.h"
#include "raster/pixel_math.h"
#include "raster/pixmap_scale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The stretching makes pixmaps of the source's colour space: its channels
// must be that space's components and alpha (one byte without a space).
bool channelsMatchSpace(const pixmap* p)
{
    return p->n == (p->colorspace ? p->colorspace->n + 1 : 1);
}

// `p` itself when it is already w x h, else a copy stretched to w x h (held
// in `owned`); null when the stretching fails.
const pixmap* atSize(const pixmap* p, int w, int h, pixmap*& owned)
{
    if (p->w == w && p->h == h)
        return p;
    owned = pixmap_scale(p, 0, 0, float(w), float(h));
    if (owned && (owned->w != w || owned->h != h)) {
        pixmap_release(owned);
        owned = nullptr;
    }
    return owned;
}

} // namespace

pixmap* pixmap_apply_own_mask(const pixmap* image)
{
    if (!image || !image->samples || image->w <= 0 || image->h <= 0)
        return nullptr;
    const pixmap* mask = image->mask;
    if (!mask || !mask->samples || mask->w <= 0 || mask->h <= 0)
        return nullptr;
    if (!channelsMatchSpace(image) || !channelsMatchSpace(mask))
        return nullptr;
    const int w = std::max(image->w, mask->w);
    const int h = std::max(image->h, mask->h);
    pixmap* out = pixmap_create(image->colorspace, w, h);
    if (!out)
        return nullptr;
    pixmap* ownedImage = nullptr;
    pixmap* ownedMask = nullptr;
    const pixmap* colours = atSize(image, w, h, ownedImage);
    const pixmap* coverage = colours ? atSize(mask, w, h, ownedMask) : nullptr;
    if (!coverage) {
        pixmap_release(ownedImage);
        pixmap_release(ownedMask);
        pixmap_release(out);
        return nullptr;
    }
    const int n = out->n;
    const int step = coverage->n;
    const std::int64_t count = std::int64_t(w) * h;
    const unsigned char* s = colours->samples;
    const unsigned char* m = coverage->samples;
    unsigned char* d = out->samples;
    for (std::int64_t i = 0; i < count; ++i, s += n, m += step, d += n) {
        // The mask's first byte is its coverage (a one-channel mask is
        // nothing else).
        const int a = m[0];
        if (a == 255) {
            std::memcpy(d, s, size_t(n));
        } else {
            for (int k = 0; k < n; ++k)
                d[k] = (unsigned char)raster::div255(s[k] * a);
        }
    }
    out->x = image->x;
    out->y = image->y;
    out->interpolate = image->interpolate;
    out->xres = image->xres;
    out->yres = image->yres;
    pixmap_release(ownedImage);
    pixmap_release(ownedMask);
    return out;
}
