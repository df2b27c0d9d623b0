// Shadings handed to the device: always painted into pixels; at page level
// the pixels become an Image object in their place (ClipImageText objects
// while clip-text runs wait), inside a layer they are composited there.

#include "SplashQPainter.h"

#include "DeviceImages.h"
#include "DocumentModel.h"
#include "PdfLog.h"
#include "pixmap.h"
#include "raster/pixmap_paint.h"
#include "raster/shading_paint.h"
#include "shading.h"

#include <cmath>

namespace {

bool finiteMatrix(matrix m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f);
}

int alphaByte(float a)
{
    if (!(a > 0.0f))
        return 0;
    if (a >= 1.0f)
        return 255;
    return int(a * 255.0f);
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
                p[k] = (unsigned char)alphaByte(converted[k]);
            p[n - 1] = 255;
        }
    }
}

} // namespace

void SplashQPainter::fillShading(const shading* s, matrix ctm, float alpha)
{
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
    if (b.x0 >= b.x1 || b.y0 >= b.y1)
        return;
    if (atPageLevel()) {
        addShadingShape(s, m, b, alpha);
        m_rasterPending = false;
        return;
    }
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
    fillBackground(s, target, b);
    shading_paint(s, m, target, b);
    m_rasterPending = true;
    if (m_raster->shape)
        pixmap_fill_area(m_raster->shape, 255, b);
    if (target != dest) {
        pixmap_paint(dest, target, alphaByte(alpha));
        pixmap_release(target);
    }
}

void SplashQPainter::addShadingShape(const shading* s, matrix m, bbox b, float alpha)
{
    if (!m_document)
        return;
    pixmap* canvas = pixmap_create_in_bbox(colorspace_device_rgb, b);
    if (!canvas)
        return;
    pixmap_clear(canvas);
    fillBackground(s, canvas, b);
    shading_paint(s, m, canvas, b);
    const float a = m_clipList.isEmpty() ? alpha : alpha * m_clipAlpha;
    bool visible = false;
    QImage picture = pixmapToQImage(canvas, &visible, alphaByte(a));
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
    // The image's own matrix: the unit square onto its rectangle, in the
    // page's space (y up).
    ImageRun run;
    run.clip = m_clipOutline;
    run.rect = target;
    run.image = picture;
    run.placed = true;
    run.matrix = {float(target.width()), 0, 0, float(target.height()), float(target.x()),
                  float(m_pageHeight - target.y() - target.height())};
    m_document->addImage(run, m_pageIndex);
}
