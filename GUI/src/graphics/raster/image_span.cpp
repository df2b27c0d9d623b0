/*
 * Fills one destination row by stepping a fixed-point position through an image, reading a sample
 * where the position falls inside it and compositing that sample. The exported functions are thin
 * wrappers giving all painters one signature, so a caller can choose one through a pointer. Behind
 * them three templates share the tests in inside and the reading in sample. Two of them then blend
 * premultiplied pixels with over, while the mask painter moves the destination towards a colour
 * with lerp. No state is kept between rows.
 */
#include "raster/image_span.h"

#include "raster/pixel_math.h"

#include <algorithm>

using raster::div255;
using raster::lerp;
using raster::scale_up;

namespace {

inline bool inside(std::int64_t u, std::int64_t v, int w, int h)
{
    // The shift rounds down, so a position just left of the image, u = -1, gives column -1 and is
    // rejected; a division by 65536 would give 0 and let it in.
    const std::int64_t x = u >> 16, y = v >> 16;
    return x >= 0 && x < w && y >= 0 && y < h;
}

// Samples image pixel components into out[0..count): nearest or bilinear.
// Bilinear uses the four pixels around (u, v), clamped to the image.
template <bool Bilinear>
inline void sample(const unsigned char* image, int w, int h, int in, std::int64_t u, std::int64_t v, int count,
                   int* out)
{
    // The position must have passed inside first: that makes the narrowing to int harmless and
    // keeps p00 within the image.
    const int x0 = int(u >> 16), y0 = int(v >> 16);
    const unsigned char* p00 = image + (std::int64_t(y0) * w + x0) * in;
    if (!Bilinear) {
        for (int k = 0; k < count; ++k)
            out[k] = p00[k];
        return;
    }
    // In the last column or row the neighbour is the pixel itself, so the edge blends with its own
    // value instead of reading past the image.
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const unsigned char* p10 = image + (std::int64_t(y0) * w + x1) * in;
    const unsigned char* p01 = image + (std::int64_t(y1) * w + x0) * in;
    const unsigned char* p11 = image + (std::int64_t(y1) * w + x1) * in;
    // The low 16 bits are the way towards the next pixel. Between 100 and 200 with fu = 16384, a
    // quarter, top becomes 100 + (100 * 16384 >> 16) = 125. The largest product, 255 * 65535, fits
    // an int.
    const int fu = int(u & 0xFFFF), fv = int(v & 0xFFFF);
    for (int k = 0; k < count; ++k) {
        const int top = p00[k] + (((p10[k] - p00[k]) * fu) >> 16);
        const int bottom = p01[k] + (((p11[k] - p01[k]) * fu) >> 16);
        out[k] = top + (((bottom - top) * fv) >> 16);
    }
}

// Premultiplied over with a constant alpha: s holds the colour components
// then the alpha; `colours` destination colour bytes take s[colour_of(k)].
inline void over(unsigned char* d, const int* s, int colours, int gray, int alpha, unsigned char* shape)
{
    // A gray sample is {gray, alpha}: its alpha is s[1] and all colour bytes take s[0].
    const int sa = s[gray ? 1 : colours];
    if (alpha >= 255) {
        // With sa = 128, t is 127; a destination byte of 200 keeps div255(200 * 127) = 100, and a
        // source component of 64 makes it 164. The sum stays within a byte because a premultiplied
        // component is at most sa, and the kept part is at most t.
        const int t = 255 - sa;
        for (int k = 0; k < colours; ++k)
            d[k] = (unsigned char)(div255(d[k] * t) + s[gray ? 0 : k]);
        d[colours] = (unsigned char)(div255(d[colours] * t) + sa);
        if (shape)
            *shape = (unsigned char)(div255(*shape * t) + sa);
        return;
    }
    // The constant alpha scales the sample's alpha before t is taken, so the destination gives way
    // only by what is really painted. The colours are scaled by the same factor and stay
    // premultiplied.
    const int sa2 = div255(sa * alpha);
    const int t = 255 - sa2;
    for (int k = 0; k < colours; ++k)
        d[k] = (unsigned char)(div255(d[k] * t) + div255(s[gray ? 0 : k] * alpha));
    d[colours] = (unsigned char)(div255(d[colours] * t) + sa2);
    if (shape)
        *shape = (unsigned char)(div255(*shape * t) + sa2);
}

// General painter; N is the component count when known at compile time
// (1, 2, 4), 0 for any n.
template <bool Bilinear, int N>
void general(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u, std::int64_t v,
             std::int64_t du, std::int64_t dv, int width, int n_runtime, int alpha, unsigned char* shape)
{
    if (alpha <= 0)
        return;
    // With N fixed, n is a constant in that instance and the component loops can be unrolled; with
    // N = 0 it comes from the argument.
    const int n = N ? N : n_runtime;
    int s[64];
    // The steps sit in the loop header so that a skipped pixel still advances dst, u and v
    // together.
    for (int x = 0; x < width; ++x, dst += n, u += du, v += dv) {
        unsigned char* sh = shape ? shape + x : nullptr;
        if (!inside(u, v, w, h))
            continue;
        sample<Bilinear>(image, w, h, n, u, v, n, s);
        over(dst, s, n - 1, 0, alpha, sh);
    }
}

// Kept apart from general because source and destination pixels differ in size: 2 bytes are read
// and 4 written.
template <bool Bilinear>
void gray(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u, std::int64_t v,
          std::int64_t du, std::int64_t dv, int width, int alpha, unsigned char* shape)
{
    if (alpha <= 0)
        return;
    int s[2];
    for (int x = 0; x < width; ++x, dst += 4, u += du, v += dv) {
        unsigned char* sh = shape ? shape + x : nullptr;
        if (!inside(u, v, w, h))
            continue;
        sample<Bilinear>(image, w, h, 2, u, v, 2, s);
        over(dst, s, 3, 1, alpha, sh);
    }
}

template <bool Bilinear>
void colour_mask(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u, std::int64_t v,
                 std::int64_t du, std::int64_t dv, int width, int n, const unsigned char* colour,
                 unsigned char* shape)
{
    // Both weights scaled up, as the solid span painters do, so that a full
    // mask in an opaque colour writes the colour exactly.
    const int ca = scale_up(colour[n - 1]);
    int m;
    for (int x = 0; x < width; ++x, dst += n, u += du, v += dv) {
        if (!inside(u, v, w, h))
            continue;
        sample<Bilinear>(image, w, h, 1, u, v, 1, &m);
        // The mask and the colour's alpha combine into one weight from 0 to 256. A mask byte of
        // 128 scales to 129, and with an opaque colour k is 129, so a destination of 0 moves
        // towards 200 as far as 25800 >> 8 = 100.
        const int k = (scale_up(m) * ca) >> 8;
        for (int c = 0; c < n - 1; ++c)
            dst[c] = (unsigned char)lerp(dst[c], colour[c], k);
        // Alpha, like the shape byte, moves towards 255 and not towards the colour's alpha, which
        // k already contains.
        dst[n - 1] = (unsigned char)lerp(dst[n - 1], 255, k);
        if (shape)
            shape[x] = (unsigned char)lerp(shape[x], 255, k);
    }
}

template <bool Bilinear>
void general_dispatch(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                      std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int alpha,
                      unsigned char* shape)
{
    // The choice is made once per row, so the pixel loop itself carries no test for the component
    // count.
    switch (n) {
    case 1: general<Bilinear, 1>(dst, image, w, h, u, v, du, dv, width, n, alpha, shape); break;
    case 2: general<Bilinear, 2>(dst, image, w, h, u, v, du, dv, width, n, alpha, shape); break;
    case 4: general<Bilinear, 4>(dst, image, w, h, u, v, du, dv, width, n, alpha, shape); break;
    default: general<Bilinear, 0>(dst, image, w, h, u, v, du, dv, width, n, alpha, shape); break;
    }
}

} // namespace

// The count is left unnamed because gray steps the destination by a fixed 4 bytes.
void image_span_gray_nearest(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                             std::int64_t v, std::int64_t du, std::int64_t dv, int width, int, int alpha,
                             const unsigned char*, unsigned char* shape)
{
    gray<false>(dst, image, w, h, u, v, du, dv, width, alpha, shape);
}

void image_span_gray_bilinear(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                              std::int64_t v, std::int64_t du, std::int64_t dv, int width, int, int alpha,
                              const unsigned char*, unsigned char* shape)
{
    gray<true>(dst, image, w, h, u, v, du, dv, width, alpha, shape);
}

// The unnamed int is the constant alpha; a caller wanting a fainter mask must lower the colour's
// last byte.
void image_span_color_nearest(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                              std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int,
                              const unsigned char* colour, unsigned char* shape)
{
    colour_mask<false>(dst, image, w, h, u, v, du, dv, width, n, colour, shape);
}

void image_span_color_bilinear(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                               std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int,
                               const unsigned char* colour, unsigned char* shape)
{
    colour_mask<true>(dst, image, w, h, u, v, du, dv, width, n, colour, shape);
}

// The colour is unnamed and unused, so a null pointer will do here.
void image_span_nearest(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                        std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int alpha,
                        const unsigned char*, unsigned char* shape)
{
    general_dispatch<false>(dst, image, w, h, u, v, du, dv, width, n, alpha, shape);
}

void image_span_bilinear(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                         std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int alpha,
                         const unsigned char*, unsigned char* shape)
{
    general_dispatch<true>(dst, image, w, h, u, v, du, dv, width, n, alpha, shape);
}
