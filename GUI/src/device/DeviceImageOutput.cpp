// Images and stencil masks handed to the device become Image objects of the
// page (an image drawn while clip-text runs wait is shown through their
// glyphs instead); transparency groups at object level scale the alpha of everything
// drawn inside them.

#include "SplashQPainter.h"

#include "DeviceConvert.h"
#include "DeviceImages.h"
#include "DevicePictures.h"
#include "DocumentModel.h"
#include "GlyphCapture.h"
#include "RotateImage.h"
#include "PdfLog.h"
#include "pixmap.h"
#include "raster/pixel_math.h"
#include "raster/image_paint.h"
#include "raster/pixmap_own_mask.h"
#include "raster/pixmap_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Nearest whole number, halves upward; far values are held at the int range.
int roundHalfUp(double v)
{
    const double r = std::floor(v + 0.5);
    if (!(r > -2147483648.0))
        return std::numeric_limits<int>::min();
    if (!(r < 2147483647.0))
        return std::numeric_limits<int>::max();
    return int(r);
}

bool finite(matrix m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f);
}

} // namespace

QRectF SplashQPainter::imageTarget(matrix ctm) const
{
    // In double precision: a thin rule's width is the difference of two
    // far larger coordinates, which single precision blurs (and a save
    // would write the blur).
    const QTransform placed(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f);
    const matrix& p = m_pageMatrix;
    return (placed * QTransform(p.a, p.b, p.c, p.d, p.e, p.f)).mapRect(QRectF(0, 0, 1, 1));
}

QTransform SplashQPainter::imageOnPage(matrix ctm) const
{
    // Picture rows run downwards, the image's unit square upwards.
    const QTransform rows(1, 0, 0, -1, 0, 1);
    const QTransform placed(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f);
    const matrix& p = m_pageMatrix;
    return rows * placed * QTransform(p.a, p.b, p.c, p.d, p.e, p.f)
           * pageRotationTransform(m_pageHeight, m_pageWidth, m_pageRotation);
}

void SplashQPainter::fillImage(const pixmap* image, matrix ctm, float alpha)
{
    // The original stands for this one image only.
    OriginalImagePtr original = std::move(pendingOriginal);
    pendingOriginal.reset();
    if (m_capture) {
        m_capture->refuse();
        return;
    }
    if (!image || image->w <= 0 || image->h <= 0)
        return;
    // An annotation's appearance makes objects like the page's content: a
    // picture painted into the page layer would produce nothing.
    if (m_softMask || m_maskedLayer) {
        if (hiddenPaint())
            return;
        m_rasterPending = true;
        rasterImage(image, ctm, alpha);
        return;
    }
    m_rasterPending = false;
    addImageShape(image, ctm, alpha, std::move(original));
}

void SplashQPainter::addImageShape(const pixmap* image, matrix ctm, float alpha, OriginalImagePtr original)
{
    if (m_capture) {
        m_capture->refuse();
        return;
    }
    if (!m_document || !finite(ctm))
        return;
    const float a = m_clipList.isEmpty() ? alpha : alpha * m_clipAlpha;
    bool visible = false;
    const QImage picture = pixmapToQImage(image, &visible, raster::unit_byte(a));
    if (picture.isNull())
        return;
    if (image == preparing)
        madePicture = PreparedPicture{picture, raster::unit_byte(a), false, QColor(), image->interpolate != 0};
    placePicture(picture, image->interpolate != 0, ctm, a, std::move(original));
}

bool SplashQPainter::drawPrepared(const PreparedPicture& prepared, matrix ctm, float alpha, const colorspace* cs,
                                  const float* color)
{
    if (m_capture || prepared.image.isNull() || !m_document || !finite(ctm))
        return false;
    const float a = m_clipList.isEmpty() ? alpha : alpha * m_clipAlpha;
    if (raster::unit_byte(a) != prepared.alpha)
        return false;
    if (prepared.stencil) {
        if (!atPageLevel() || (m_raster && m_raster->shape)
            || (color ? objectColor(cs, color) : QColor()) != prepared.fill)
            return false;
        placeStencil(prepared.image, prepared.fill, prepared.interpolate, ctm, a, std::move(pendingOriginal));
    } else {
        if (m_softMask || m_maskedLayer)
            return false;
        m_rasterPending = false;
        placePicture(prepared.image, prepared.interpolate, ctm, a, std::move(pendingOriginal));
    }
    pendingOriginal.reset();
    return true;
}

void SplashQPainter::placePicture(const QImage& converted, bool interpolate, matrix ctm, float a,
                                  OriginalImagePtr original)
{
    QImage picture = converted;
    QRectF target = imageTarget(ctm);
    if (m_pageRotation != 0)
        target = pageRotateRect(target, m_pageHeight, m_pageWidth, m_pageRotation);
    if (textClip()) {
        // Shown through the glyphs of the waiting clip-text runs: one
        // ClipImageText object per run, the last recorded first.
        picture = rotateImage(picture, m_pageRotation);
        const QRect r(roundHalfUp(target.x()), roundHalfUp(target.y()), roundHalfUp(target.width()),
                      roundHalfUp(target.height()));
        while (textClip())
            flushText(r, picture, ctm);
        return;
    }
    // The stream stands for the picture with its own mask; the opacity of
    // the state and the groups, baked into the picture, goes beside it.
    // Outside the text areas nothing shows.
    bool none = false;
    const QPainterPath clip = objectClip(&none);
    if (none)
        return;
    ImageRun run;
    run.clip = clip;
    run.rect = target;
    run.image = picture;
    run.placed = true;
    run.matrix = {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
    run.interpolate = interpolate;
    run.original = std::move(original);
    run.opacity = raster::unit_byte(a);
    run.fromFile = true;
    // The builder turns the picture with the page, keeping its pixels.
    run.pageTurn = m_pageRotation;
    run.onPage = imageOnPage(ctm);
    addImageRun(std::move(run), ctm);
}

void SplashQPainter::fillImageMask(const pixmap* mask, matrix ctm, const colorspace* cs, const float* color,
                                   float alpha)
{
    // The original stands for this one stencil only.
    OriginalImagePtr original = std::move(pendingOriginal);
    pendingOriginal.reset();
    if (m_capture) {
        m_capture->stencil(mask, ctm, cs, color, alpha);
        return;
    }
    if (!mask || mask->w <= 0 || mask->h <= 0 || !m_document || !finite(ctm))
        return;
    if (!atPageLevel() || (m_raster && m_raster->shape)) {
        if (!hiddenPaint())
            rasterImageMask(mask, ctm, cs, color, alpha);
        return;
    }
    const QColor colour = color ? objectColor(cs, color) : QColor();
    const float a = m_clipList.isEmpty() ? alpha : alpha * m_clipAlpha;
    const QImage picture = maskToQImage(mask, raster::unit_byte(a), colour);
    if (picture.isNull())
        return;
    if (mask == preparing)
        madePicture = PreparedPicture{picture, raster::unit_byte(a), true, colour, mask->interpolate != 0};
    placeStencil(picture, colour, mask->interpolate != 0, ctm, a, std::move(original));
}

void SplashQPainter::placeStencil(const QImage& picture, const QColor& colour, bool interpolate, matrix ctm, float a,
                                  OriginalImagePtr original)
{
    // The stencil keeps its exact place and size, however thin: the painter
    // gives it whole pixels on the screen, and a save writes it where the
    // file drew it.
    QRectF target = imageTarget(ctm);
    if (m_pageRotation != 0)
        target = pageRotateRect(target, m_pageHeight, m_pageWidth, m_pageRotation);
    // The stream stands for the stencil; the opacity it is painted with,
    // baked into the picture, goes beside it.
    // Outside the text areas nothing shows.
    bool none = false;
    const QPainterPath clip = objectClip(&none);
    if (none)
        return;
    ImageRun run;
    run.clip = clip;
    run.rect = target;
    run.image = picture;
    run.placed = true;
    run.matrix = {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
    run.mask = true;
    run.fill = colour;
    run.interpolate = interpolate;
    run.original = std::move(original);
    run.opacity = raster::unit_byte(a);
    run.fromFile = true;
    // The builder turns the stencil with the page, keeping its pixels.
    run.pageTurn = m_pageRotation;
    run.onPage = imageOnPage(ctm);
    addImageRun(std::move(run), ctm);
}

pixmap* SplashQPainter::prescaleImage(const pixmap* image, matrix& m, int dx, int dy, bool gridfit)
{
    if (!image || image->w <= 0 || image->h <= 0 || !finite(m))
        return nullptr;
    if (m.a != 0 && m.b == 0 && m.c == 0 && m.d != 0) {
        pixmap* scaled = pixmap_scale_gridfit(image, m.e, m.f, m.a, m.d, gridfit ? 1 : 0);
        if (scaled)
            m = matrix{float(scaled->w), 0, 0, float(scaled->h), float(scaled->x), float(scaled->y)};
        return scaled;
    }
    if (m.a == 0 && m.d == 0 && m.b != 0 && m.c != 0) {
        // A quarter turn: the image's columns run down the device's y axis
        // and its rows along x.
        pixmap* scaled = pixmap_scale_gridfit(image, m.f, m.e, m.b, m.c, gridfit ? 1 : 0);
        if (scaled) {
            m.b = float(scaled->w);
            m.c = float(scaled->h);
            m.f = float(scaled->x);
            m.e = float(scaled->y);
        }
        return scaled;
    }
    if (dx < 1 || dy < 1)
        return nullptr;
    return pixmap_scale(image, 0, 0, float(dx), float(dy));
}

pixmap* SplashQPainter::scaledForDrawing(const pixmap* image, matrix& m, bool gridfit)
{
    if (!image || image->w <= 0 || image->h <= 0 || !image->samples || !finite(m))
        return nullptr;
    // The resampler makes a pixmap of the image's colour space: a pixmap
    // whose channels do not match its space is drawn as it is.
    if (image->n != (image->colorspace ? image->colorspace->n + 1 : 1))
        return nullptr;
    const double sx = std::sqrt(double(m.a) * m.a + double(m.b) * m.b);
    const double sy = std::sqrt(double(m.c) * m.c + double(m.d) * m.d);
    // Only an image drawn smaller than its pixels both ways is averaged
    // down (the comparisons also keep the sizes below in int range).
    if (!(sx < image->w) || !(sy < image->h))
        return nullptr;
    const int dx = int(sx), dy = int(sy);
    matrix placed = m;
    // A side thinner than a pixel takes the whole pixel (as the painter
    // snaps images that are not averaged down), so that a thin rule keeps
    // its full colour instead of a faint fraction of it.
    pixmap* scaled = prescaleImage(image, placed, dx, dy, gridfit || sx < 1 || sy < 1);
    if (scaled) {
        m = placed;
        return scaled;
    }
    return pixmap_scale(image, float(image->x), float(image->y), float(std::max(dx, 1)), float(std::max(dy, 1)));
}

void SplashQPainter::rasterImage(const pixmap* image, matrix ctm, float alpha)
{
    makeClipMasks();
    if (!m_raster || !m_raster->dest || !m_raster->dest->colorspace || !finite(ctm))
        return;
    if (image->w <= 0 || image->h <= 0)
        return;
    // An image with its own mask is shown only through it. The mask goes
    // into the image's alpha before anything else, so the conversion, the
    // averaging down and the painting below place it exactly with the image.
    pixmap* ownMasked = nullptr;
    if (image->mask) {
        ownMasked = pixmap_apply_own_mask(image);
        if (!ownMasked) {
            pdfLog("image mask not applied");
        } else {
            image = ownMasked;
        }
    }
    matrix m = matrix_multiply(ctm, m_pageMatrix);
    colorspace* model = m_raster->dest->colorspace;
    // Colour images take the layer's colour space before they are averaged
    // down, gray ones after (a gray image over an RGB layer never).
    auto convert = [model](const pixmap* from) -> pixmap* {
        pixmap* to = pixmap_create(model, from->w, from->h);
        if (!to || pixmap_convert(from, to) < 0) {
            pixmap_release(to);
            return nullptr;
        }
        to->x = from->x;
        to->y = from->y;
        return to;
    };
    pixmap* converted = nullptr;
    const pixmap* source = image;
    if (image->colorspace && image->colorspace != model && image->colorspace != colorspace_device_gray) {
        converted = convert(image);
        if (!converted) {
            pixmap_release(ownMasked);
            return;
        }
        source = converted;
    }
    pixmap* scaled = scaledForDrawing(source, m, alpha == 1.0f);
    if (scaled)
        source = scaled;
    pixmap* grayConverted = nullptr;
    if (source->colorspace == colorspace_device_gray && model != colorspace_device_gray
        && model != colorspace_device_rgb) {
        grayConverted = convert(source);
        source = grayConverted;
    }
    if (source) {
        image_paint(m_raster->dest, m_raster->scissor, m_raster->shape, source, m, raster::unit_byte(alpha));
        m_layerPixels = true;
    }
    pixmap_release(grayConverted);
    pixmap_release(scaled);
    pixmap_release(converted);
    pixmap_release(ownMasked);
}

void SplashQPainter::rasterImageMask(const pixmap* mask, matrix ctm, const colorspace* cs, const float* color,
                                     float alpha)
{
    makeClipMasks();
    if (!m_raster || !m_raster->dest || !m_raster->dest->colorspace)
        return;
    matrix m = matrix_multiply(ctm, m_pageMatrix);
    pixmap* dest = m_raster->dest;
    unsigned char colour[COLORSPACE_MAX_COMPONENTS + 1] = {};
    float converted[COLORSPACE_MAX_COMPONENTS] = {};
    if (cs && color)
        color_convert(cs, color, dest->colorspace, converted);
    const int n = dest->n - 1;
    for (int k = 0; k < n; ++k)
        colour[k] = (unsigned char)raster::unit_byte(converted[k]);
    colour[n] = (unsigned char)raster::unit_byte(alpha);
    pixmap* scaled = scaledForDrawing(mask, m, alpha == 1.0f);
    image_paint_with_color(dest, m_raster->scissor, m_raster->shape, scaled ? scaled : mask, m, colour);
    pixmap_release(scaled);
    m_rasterPending = true;
    m_layerPixels = true;
}
