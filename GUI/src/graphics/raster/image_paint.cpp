/*
 * Draws an image under an affine matrix by working backwards from the destination: each device
 * pixel of the covered area is mapped to a position in the image. The two short entry points only
 * fix the colour or the alpha and hand over to image_paint_affine. That one snaps axis-aligned
 * images to whole pixels, clips to the scissor, the destination and the shape, turns the inverse
 * matrix into 16.16 steps, and picks one span painter, which it calls once per row.
 */
#include "raster/image_paint.h"

#include "graphics_log.h"
#include "pixmap.h"
#include "raster/image_span.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

// Rounds away from zero to a whole number.
float round_away(float v)
{
    // 0.2 becomes 1 and -0.2 becomes -1, so a thin image keeps at least one pixel; 0 stays 0.
    return v > 0 ? std::ceil(v) : std::floor(v);
}

// A fixed-point step that leaves room for 2^20 steps without overflow.
bool fixed_fits(double v)
{
    return std::isfinite(v) && std::fabs(v) < double(std::int64_t(1) << 40);
}

bool empty(bbox b) { return b.x0 >= b.x1 || b.y0 >= b.y1; }

} // namespace

bool image_paint(pixmap* dst, bbox scissor, pixmap* shape, const pixmap* image, matrix ctm, int alpha)
{
    return image_paint_affine(dst, scissor, shape, image, ctm, nullptr, alpha);
}

bool image_paint_with_color(pixmap* dst, bbox scissor, pixmap* shape, const pixmap* mask, matrix ctm,
                            const unsigned char* colour)
{
    return image_paint_affine(dst, scissor, shape, mask, ctm, colour, 255);
}

bool image_paint_affine(pixmap* dst, bbox scissor, pixmap* shape, const pixmap* image, matrix ctm,
                        const unsigned char* colour, int alpha)
{
    // The painter follows from the component counts; anything else is refused.
    const bool gray = dst->n == 4 && image->n == 2;
    // Gray and alpha into RGB is tested first, so a colour given with such an image is ignored.
    const bool tinted = !gray && colour;
    if ((!gray && !tinted && image->n != dst->n) || (tinted && image->n != 1) || (shape && shape->n != 1)) {
        graphics_log("raster: image and destination component counts do not fit");
        return false;
    }
    // alpha does not count for a mask, whose painters take the opacity from the colour's last
    // byte.
    if (image->w <= 0 || image->h <= 0 || (!tinted && alpha <= 0))
        return true;

    bool aligned = matrix_is_axis_aligned(ctm);
    if (aligned) {
        // Whole device pixels for images that keep to the axes.
        ctm.a = round_away(ctm.a);
        ctm.b = round_away(ctm.b);
        ctm.c = round_away(ctm.c);
        ctm.d = round_away(ctm.d);
        ctm.e = std::floor(ctm.e);
        ctm.f = std::floor(ctm.f);
        // Rounding makes any nonzero entry at least 1 in size, so the axis test is repeated on the
        // rounded matrix.
        aligned = matrix_is_axis_aligned(ctm);
    }
    const double det = double(ctm.a) * ctm.d - double(ctm.b) * ctm.c;
    // Written as a negated comparison so that a NaN determinant also ends here.
    if (!(std::fabs(det) >= FLT_EPSILON))
        return true; // no area to draw, and no inverse

    // sx and sy are the lengths of the image's edges in device pixels. An aligned image 100 pixels
    // wide is smoothed when drawn 150 wide, but at 250 wide only if its own interpolate flag is
    // set.
    const float sx = std::sqrt(ctm.a * ctm.a + ctm.b * ctm.b);
    const float sy = std::sqrt(ctm.c * ctm.c + ctm.d * ctm.d);
    bool interpolate = !aligned || sx > image->w || sy > image->h;
    if (!image->interpolate)
        interpolate = interpolate && sx <= 2.0f * image->w && sy <= 2.0f * image->h;

    bbox area = bbox_intersect(rect_round_out(rect_transform(ctm, rect_unit)), scissor);
    area = bbox_intersect(area, pixmap_int_bounds(dst));
    if (shape)
        area = bbox_intersect(area, pixmap_int_bounds(shape));
    if (empty(area))
        return true;

    // Device pixel -> image pixel: the inverse of (scale 1/w, -1/h; move by
    // 0, 1; ctm).
    const matrix to_device = matrix_multiply(
        matrix_multiply(matrix_scaling(1.0f / image->w, -1.0f / image->h), matrix_translation(0, 1)), ctm);
    const matrix inv = matrix_inverse(to_device);
    const double fa_d = double(inv.a) * 65536, fb_d = double(inv.b) * 65536;
    const double fc_d = double(inv.c) * 65536, fd_d = double(inv.d) * 65536;
    if (!fixed_fits(fa_d) || !fixed_fits(fb_d) || !fixed_fits(fc_d) || !fixed_fits(fd_d) ||
        !std::isfinite(inv.e) || !std::isfinite(inv.f)) {
        graphics_log("raster: image matrix too steep, image skipped");
        return true;
    }
    const std::int64_t fa = std::int64_t(fa_d), fb = std::int64_t(fb_d);
    const std::int64_t fc = std::int64_t(fc_d), fd = std::int64_t(fd_d);
    // Products in 64 bits: small images on large pages overflow 32.
    const double u0 = double(fa * area.x0 + fc * area.y0) + double(inv.e) * 65536 + double((fa + fc) >> 1);
    // As for u0, half of both steps is added so that the position belongs to the pixel's centre
    // and not its corner.
    const double v0 = double(fb * area.x0 + fd * area.y0) + double(inv.f) * 65536 + double((fb + fd) >> 1);
    // 1048576 is 2^20, so the start stays below 2^60 in size and leaves room in 64 bits for the
    // steps.
    if (!fixed_fits(u0 / 1048576) || !fixed_fits(v0 / 1048576)) {
        graphics_log("raster: image placed beyond the fixed-point range, image skipped");
        return true;
    }
    std::int64_t u = std::int64_t(u0), v = std::int64_t(v0);

    image_span_fn paint;
    if (gray)
        paint = interpolate ? image_span_gray_bilinear : image_span_gray_nearest;
    else if (tinted)
        paint = interpolate ? image_span_color_bilinear : image_span_color_nearest;
    else
        paint = interpolate ? image_span_bilinear : image_span_nearest;

    const int width = area.x1 - area.x0;
    for (int y = area.y0; y < area.y1; ++y) {
        unsigned char* d = dst->samples + (std::int64_t(y - dst->y) * dst->w + (area.x0 - dst->x)) * dst->n;
        unsigned char* s =
            shape ? shape->samples + (std::int64_t(y - shape->y) * shape->w + (area.x0 - shape->x)) : nullptr;
        paint(d, image->samples, image->w, image->h, u, v, fa, fb, width, dst->n, alpha, colour, s);
        // fa and fb step across a row inside the painter; fc and fd move the start one row down.
        u += fc;
        v += fd;
    }
    return true;
}
