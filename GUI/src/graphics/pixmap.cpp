/*
 * Creates, shares and frees rasters, and fills, copies, crops, measures and premultiplies their
 * pixels. Boxes arrive in device coordinates: clip_to cuts them to the pixmap's area, and
 * subtracting the pixmap's x and y turns them into row and column offsets within samples. The
 * creation functions all end in pixmap_create_with_data, which hands out the first reference;
 * pixmap_release gives one back and frees at zero. Rows have no padding, so a whole pixmap can be
 * handled as one run of bytes.
 */
#include "pixmap.h"

#include "graphics_log.h"
#include "input_bounds.h"
#include "memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

pixmap* pixmap_create_with_data(colorspace* cs, int w, int h, unsigned char* samples)
{
    const int n = cs ? cs->n + 1 : 1;
    if (w < 0 || h < 0 || n < 1 || n > COLORSPACE_MAX_COMPONENTS + 1)
        return nullptr;
    // A zero width or height skips the size check and the allocation, so it gives a valid record
    // with no samples of its own.
    if (w > 0 && h > 0 && !bounds::fitsSamples(w, h, n)) {
        graphics_log("graphics: pixmap too large");
        return nullptr;
    }
    pixmap* pix = static_cast<pixmap*>(mem_alloc(sizeof(pixmap)));
    if (!pix)
        return nullptr;
    pix->refs = 1;
    pix->x = 0;
    pix->y = 0;
    pix->w = w;
    pix->h = h;
    pix->n = n;
    pix->mask = nullptr;
    pix->interpolate = 1;
    pix->xres = 96;
    pix->yres = 96;
    pix->colorspace = nullptr;
    pix->samples = samples;
    pix->free_samples = 0;
    pix->source_size = 0;
    pix->source_bpc = 0;
    if (!samples && w > 0 && h > 0) {
        pix->samples = static_cast<unsigned char*>(mem_alloc_array(std::int64_t(w) * n, h));
        if (!pix->samples) {
            std::free(pix);
            return nullptr;
        }
        pix->free_samples = 1;
    }
    // The reference is taken last, so the failure path above has only the record to free.
    pix->colorspace = colorspace_retain(cs);
    return pix;
}

pixmap* pixmap_create(colorspace* cs, int w, int h)
{
    return pixmap_create_with_data(cs, w, h, nullptr);
}

pixmap* pixmap_create_in_bbox(colorspace* cs, bbox b)
{
    // Subtracted in 64 bits because the edges may lie further apart than an int can hold:
    // -2147483648 to 2147483647 gives 4294967295, which is then refused.
    const std::int64_t w = std::int64_t(b.x1) - b.x0;
    const std::int64_t h = std::int64_t(b.y1) - b.y0;
    if (w < 0 || h < 0 || w > INT32_MAX || h > INT32_MAX)
        return nullptr;
    pixmap* pix = pixmap_create(cs, static_cast<int>(w), static_cast<int>(h));
    if (pix) {
        pix->x = b.x0;
        pix->y = b.y0;
    }
    return pix;
}

pixmap* pixmap_retain(pixmap* pix)
{
    if (pix)
        ++pix->refs;
    return pix;
}

void pixmap_release(pixmap* pix)
{
    // A chain of masks is released in a loop rather than by recursion.
    while (pix) {
        if (--pix->refs > 0)
            return;
        // Read before the record is freed; the next turn of the loop drops the reference pix held
        // on its mask.
        pixmap* mask = pix->mask;
        colorspace_release(pix->colorspace);
        if (pix->free_samples)
            std::free(pix->samples);
        std::free(pix);
        pix = mask;
    }
}

rect pixmap_bounds(const pixmap* pix)
{
    return {float(pix->x), float(pix->y), float(pix->x + pix->w), float(pix->y + pix->h)};
}

bbox pixmap_int_bounds(const pixmap* pix)
{
    return {pix->x, pix->y, pix->x + pix->w, pix->y + pix->h};
}

namespace {

std::size_t sample_bytes(const pixmap* pix)
{
    return static_cast<std::size_t>(pix->w) * pix->h * pix->n;
}

// The part of b inside the pixmap; false when it has no width or height.
bool clip_to(const pixmap* pix, bbox b, bbox* out)
{
    // b is a copy and out is written only on success, so a caller may pass the same box as input
    // and output.
    const bbox r = bbox_intersect(b, pixmap_int_bounds(pix));
    if (bbox_is_infinite(r) || r.x1 <= r.x0 || r.y1 <= r.y0)
        return false;
    *out = r;
    return true;
}

void fill_row(unsigned char* p, int count, int n, unsigned char value)
{
    // With n = 1 the memset covers no bytes and only the alpha is set, so value has no effect on
    // an alpha-only pixmap.
    for (int i = 0; i < count; ++i) {
        std::memset(p, value, static_cast<std::size_t>(n - 1));
        p[n - 1] = 255;
        p += n;
    }
}

} // namespace

void pixmap_clear(pixmap* pix)
{
    if (pix && pix->samples)
        std::memset(pix->samples, 0, sample_bytes(pix));
}

void pixmap_fill(pixmap* pix, int value)
{
    if (!pix || !pix->samples)
        return;
    // Colour and alpha bytes are equal here, so one memset does the whole raster.
    if (value == 255) {
        std::memset(pix->samples, 255, sample_bytes(pix));
        return;
    }
    fill_row(pix->samples, pix->w * pix->h, pix->n, static_cast<unsigned char>(value));
}

void pixmap_fill_area(pixmap* pix, int value, bbox b)
{
    bbox r;
    if (!pix || !pix->samples || !clip_to(pix, b, &r))
        return;
    const std::size_t stride = std::size_t(pix->w) * pix->n;
    for (int y = r.y0; y < r.y1; ++y) {
        // For a pixmap at (10, 20) with w = 100 and n = 4, a box starting at (12, 21) begins at
        // byte 1 * 400 + 2 * 4 = 408.
        unsigned char* p = pix->samples + (y - pix->y) * stride + std::size_t(r.x0 - pix->x) * pix->n;
        fill_row(p, r.x1 - r.x0, pix->n, static_cast<unsigned char>(value));
    }
}

void pixmap_copy_area(pixmap* dest, const pixmap* source, bbox b)
{
    if (!dest || !source || !dest->samples || !source->samples || dest->n != source->n)
        return;
    bbox r;
    if (!clip_to(dest, b, &r) || !clip_to(source, r, &r))
        return;
    const int n = source->n;
    const std::size_t dstride = std::size_t(dest->w) * n;
    const std::size_t sstride = std::size_t(source->w) * n;
    const std::size_t row = std::size_t(r.x1 - r.x0) * n;
    for (int y = r.y0; y < r.y1; ++y) {
        unsigned char* d = dest->samples + (y - dest->y) * dstride + std::size_t(r.x0 - dest->x) * n;
        const unsigned char* s = source->samples + (y - source->y) * sstride + std::size_t(r.x0 - source->x) * n;
        // memcpy requires that the two pixmaps do not share sample memory.
        std::memcpy(d, s, row);
    }
}

bbox pixmap_alpha_bounds(const pixmap* pix)
{
    bbox r = {0, 0, 0, 0};
    if (!pix || !pix->samples || pix->w <= 0 || pix->h <= 0)
        return r;
    const int n = pix->n;
    const std::size_t stride = std::size_t(pix->w) * n;
    // Start values outside the raster: the first row with a non-zero alpha replaces them all, and
    // y0 still at -1 means none was found.
    int x0 = pix->w, x1 = -1, y0 = -1, y1 = -1;
    for (int y = 0; y < pix->h; ++y) {
        const unsigned char* a = pix->samples + y * stride + (n - 1);
        int first = -1, last = -1;
        for (int x = 0; x < pix->w; ++x, a += n) {
            if (*a) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first < 0)
            continue;
        if (y0 < 0)
            y0 = y;
        y1 = y;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
    }
    if (y0 < 0)
        return r;
    // The far edges are exclusive, hence the + 1: columns 2 to 4 of a pixmap at x = 5 give 7 to
    // 10.
    return bbox{pix->x + x0, pix->y + y0, pix->x + x1 + 1, pix->y + y1 + 1};
}

pixmap* pixmap_crop(const pixmap* pix, bbox b)
{
    bbox r;
    if (!pix || !pix->samples || !clip_to(pix, b, &r))
        return nullptr;
    // The new pixmap sits at r in device space, so the copy below can use the same box for both.
    // The mask and the source_ fields are not carried over.
    pixmap* out = pixmap_create_in_bbox(pix->colorspace, r);
    if (!out)
        return nullptr;
    out->interpolate = pix->interpolate;
    out->xres = pix->xres;
    out->yres = pix->yres;
    pixmap_copy_area(out, pix, r);
    return out;
}

void pixmap_premultiply(pixmap* pix)
{
    if (!pix || !pix->samples || pix->n < 2)
        return;
    unsigned char* p = pix->samples;
    const std::size_t count = std::size_t(pix->w) * pix->h;
    for (std::size_t i = 0; i < count; ++i, p += pix->n) {
        const unsigned a = p[pix->n - 1];
        for (int k = 0; k < pix->n - 1; ++k) {
            // Division by 255 with rounding, without a divide: 200 at alpha 128 gives t = 25728,
            // then (25728 + 100) >> 8 = 100. The product replaces the colour, so a second call
            // would scale it again.
            const unsigned t = p[k] * a + 128;
            p[k] = static_cast<unsigned char>((t + (t >> 8)) >> 8);
        }
    }
}
