// Shadings handed to the device: always painted into pixels; at page level
// the pixels become an Image object in their place (ClipImageText objects
// while clip-text runs wait), inside a layer they are composited there. An
// Image object made of a shading keeps the shading (ShadingPicture), so that
// the screen, exports and saves draw it again at the resolution they need.

#include "SplashQPainter.h"

#include "DeviceImages.h"
#include "DocumentModel.h"
#include "GlyphCapture.h"
#include "PdfLog.h"
#include "pixmap.h"
#include "raster/pixel_math.h"
#include "raster/pixmap_paint.h"
#include "raster/shading_paint.h"
#include "input_bounds.h"
#include "shading.h"

#include <cmath>
#include <memory>
#include <mutex>

namespace {

bool finiteMatrix(matrix m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f);
}

// True when the shading has a /BBox (stored all zero when absent).
bool hasBox(const shading* s)
{
    return s->bbox.x0 != 0 || s->bbox.y0 != 0 || s->bbox.x1 != 0 || s->bbox.y1 != 0;
}

// The background colour, converted into the pixmap's space, over the area.
void fillBackground(const shading* s, pixmap* target, bbox area)
{
    if (!s->use_background || !target->colorspace || !s->colorspace)
        return;
    float converted[COLORSPACE_MAX_COMPONENTS] = {};
    color_convert(s->colorspace, s->background, target->colorspace, converted);
    const bbox b = bbox_intersect(area, pixmap_int_bounds(target));
    if (b.x0 >= b.x1 || b.y0 >= b.y1)
        return;
    const int n = target->n;
    for (int y = b.y0; y < b.y1; ++y) {
        unsigned char* p = target->samples + ((long long)(y - target->y) * target->w + (b.x0 - target->x)) * n;
        for (int x = b.x0; x < b.x1; ++x, p += n) {
            for (int k = 0; k < n - 1; ++k)
                p[k] = (unsigned char)raster::unit_byte(converted[k]);
            p[n - 1] = 255;
        }
    }
}

// Pixels of the shading over `area` (device pixels of matrix m), the
// background first when asked; null when the pixmap cannot be had.
pixmap* paintShading(const shading* s, matrix m, bbox area, bool background)
{
    pixmap* canvas = pixmap_create_in_bbox(colorspace_device_rgb, area);
    if (!canvas)
        return nullptr;
    pixmap_clear(canvas);
    if (background)
        fillBackground(s, canvas, area);
    shading_paint(s, m, canvas, area);
    return canvas;
}

// A page-level shading drawn again at any scale: the area and matrix at one
// pixel per page unit, scaled; the picture turned by the page rotation as
// the object's image was. Holds a reference to the shading; the last picture
// is kept for the next paint at the same scale.
class ShadingPicture final : public PictureSource {
public:
    ShadingPicture(const shading* s, matrix m, bbox area, int alpha, int rotation, bool background)
        : m_shading(shading_retain(const_cast<shading*>(s))), m_matrix(m), m_area(area), m_alpha(alpha),
          m_rotation(rotation), m_background(background)
    {
    }
    ~ShadingPicture() override { shading_release(m_shading); }
    ShadingPicture(const ShadingPicture&) = delete;
    ShadingPicture& operator=(const ShadingPicture&) = delete;

    QImage render(double scale) const override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_last.isNull() && m_lastScale == scale)
            return m_last;
        if (!(scale > 0) || !std::isfinite(scale))
            return QImage();
        const double areaW = m_area.x1 - m_area.x0, areaH = m_area.y1 - m_area.y0;
        const double w = std::ceil(areaW * scale), h = std::ceil(areaH * scale);
        if (!(w >= 1 && h >= 1) || !bounds::fitsPageImage(std::int64_t(w), std::int64_t(h))) {
            pdfLog("shading picture past the image bounds: kept at its loaded resolution");
            return QImage();
        }
        // The pixels cover the area exactly, as the object places them: its
        // size each way rounded up to whole pixels, the shading drawn from
        // the area's corner at the scale that fills them.
        const bbox area = {0, 0, int(w), int(h)};
        const matrix toPicture = matrix_multiply(matrix_translation(float(-m_area.x0), float(-m_area.y0)),
                                                 matrix_scaling(float(w / areaW), float(h / areaH)));
        const matrix m = matrix_multiply(m_matrix, toPicture);
        pixmap* canvas = paintShading(m_shading, m, area, m_background);
        if (!canvas)
            return QImage();
        bool visible = false;
        QImage picture = pixmapToQImage(canvas, &visible, m_alpha);
        pixmap_release(canvas);
        if (picture.isNull())
            return picture;
        if (m_rotation != 0)
            rotateImageForPage(QRectF(), 0, 0, m_rotation, picture);
        m_last = picture;
        m_lastScale = scale;
        return picture;
    }

private:
    shading* m_shading;
    matrix m_matrix;
    bbox m_area;
    int m_alpha;
    int m_rotation;
    bool m_background;
    mutable std::mutex m_lock;
    mutable QImage m_last;
    mutable double m_lastScale = 0;
};

} // namespace

void SplashQPainter::fillShading(const shading* s, matrix ctm, float alpha, bool background)
{
    if (m_capture) {
        m_capture->refuse();
        return;
    }
    if (!s || !m_raster)
        return;
    const matrix m = matrix_multiply(ctm, m_pageMatrix);
    if (!finiteMatrix(m))
        return;
    const rect r = shading_bounds(s, m);
    bbox b = m_raster->scissor;
    if (!rect_is_infinite(r)) {
        if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
            return;
        b = bbox_intersect(rect_round_out(r), b);
    }
    // The box clips the shading and its background alike (its outer
    // rectangle when the matrix turns it).
    if (hasBox(s)) {
        const rect box = rect_transform(matrix_multiply(s->matrix, m), s->bbox);
        if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1))
            return;
        b = bbox_intersect(rect_round_out(box), b);
    }
    if (b.x0 >= b.x1 || b.y0 >= b.y1)
        return;
    if (atPageLevel()) {
        addShadingShape(s, m, b, alpha, background);
        m_rasterPending = false;
        return;
    }
    if (hiddenPaint())
        return;
    makeClipMasks();
    pixmap* dest = m_raster->dest;
    if (!dest || !dest->colorspace) {
        pdfLog("cannot render shading");
        return;
    }
    pixmap* target = dest;
    if (alpha < 1.0f) {
        target = pixmap_create_in_bbox(dest->colorspace, b);
        if (!target)
            return;
        pixmap_clear(target);
    }
    if (background)
        fillBackground(s, target, b);
    shading_paint(s, m, target, b);
    m_rasterPending = true;
    m_layerPixels = true;
    if (m_raster->shape)
        pixmap_fill_area(m_raster->shape, 255, b);
    if (target != dest) {
        pixmap_paint(dest, target, raster::unit_byte(alpha));
        pixmap_release(target);
    }
}

void SplashQPainter::addShadingShape(const shading* s, matrix m, bbox b, float alpha, bool background)
{
    if (!m_document)
        return;
    pixmap* canvas = paintShading(s, m, b, background);
    if (!canvas)
        return;
    const float a = m_clipList.isEmpty() ? alpha : alpha * m_clipAlpha;
    bool visible = false;
    QImage picture = pixmapToQImage(canvas, &visible, raster::unit_byte(a));
    pixmap_release(canvas);
    if (picture.isNull() || !visible)
        return;
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    QRectF target(b.x0, b.y0, w, h);
    if (m_pageRotation != 0)
        target = rotateImageForPage(target, m_pageHeight, m_pageWidth, m_pageRotation, picture);
    if (textClip()) {
        const QRect rounded(int(std::floor(target.x() + 0.5)), int(std::floor(target.y() + 0.5)),
                            int(std::floor(target.width() + 0.5)), int(std::floor(target.height() + 0.5)));
        while (!m_pendingText.isEmpty())
            flushText(rounded, picture.copy(), matrix{float(w), 0, 0, float(h), 0, 0});
        return;
    }
    // Outside the text areas nothing shows.
    bool none = false;
    const QPainterPath clip = objectClip(&none);
    if (none)
        return;
    // The image's own matrix: the unit square onto its rectangle, in the
    // page's space (y up).
    ImageRun run;
    run.clip = clip;
    run.rect = target;
    run.image = picture;
    run.placed = true;
    run.matrix = {float(target.width()), 0, 0, float(target.height()), float(target.x()),
                  float(m_pageHeight - target.y() - target.height())};
    run.interpolate = true;
    run.source = std::make_shared<ShadingPicture>(s, m, b, raster::unit_byte(a), m_pageRotation, background);
    flushWaitingPixels();
    m_document->addImage(std::move(run), m_pageIndex);
}
