#pragma once
// Span painters of the affine image drawer: each fills one destination row
// from an image stepped in 16.16 fixed point. u and v are the image column
// and row of the first destination pixel's centre, du and dv their steps per
// destination pixel; they are carried in 64 bits so that wide images on
// large pages cannot overflow. A pixel whose (u >> 16, v >> 16) lies outside
// the image is skipped, and so is its shape byte.
//
// Compositing: general and gray painters paint the premultiplied image over
// the destination with the constant alpha (div255 arithmetic); the colour
// painters paint a solid colour through the one-channel image. The shape
// row, when given, accumulates the alpha painted.

#include <cstdint>

using image_span_fn = void (*)(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                               std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int alpha,
                               const unsigned char* colour, unsigned char* shape);

// Gray and alpha image (2 bytes) into an RGB destination (n = 4); the colour
// is not read.
void image_span_gray_nearest(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                             std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int alpha,
                             const unsigned char* colour, unsigned char* shape);
void image_span_gray_bilinear(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                              std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int alpha,
                              const unsigned char* colour, unsigned char* shape);
// One-channel image painted in the colour (n bytes, alpha last, not
// premultiplied); alpha is not read.
void image_span_color_nearest(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                              std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int alpha,
                              const unsigned char* colour, unsigned char* shape);
void image_span_color_bilinear(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                               std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int alpha,
                               const unsigned char* colour, unsigned char* shape);
// Image with the destination's n.
void image_span_nearest(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                        std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int alpha,
                        const unsigned char* colour, unsigned char* shape);
void image_span_bilinear(unsigned char* dst, const unsigned char* image, int w, int h, std::int64_t u,
                         std::int64_t v, std::int64_t du, std::int64_t dv, int width, int n, int alpha,
                         const unsigned char* colour, unsigned char* shape);
