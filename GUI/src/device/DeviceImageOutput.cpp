// Images and stencil masks handed to the device become Image objects of the
// page (an image drawn while clip-text runs wait is shown through their
// glyphs instead); transparency groups at object level scale the alpha of everything
// drawn inside them.

#include "SplashQPainter.h"

#include "DeviceConvert.h"
#include "DeviceImages.h"
#include "Document.h"
#include "PdfLog.h"

#include <cmath>
#include <limits>

namespace {

int alphaByte(float a)
{
    if (!(a > 0.0f))
        return 0;
    if (a >= 1.0f)
        return 255;
    return int(a * 255.0f);
}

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

void SplashQPainter::fillImage(const pixmap* image, matrix ctm, float alpha)
{
    if (!image || image->w <= 0 || image->h <= 0)
        return;
    if (annotationPass || !canTakeObjects()) {
        rasterSkipped("image that needs raster output: skipped");
        return;
    }
    addImageShape(image, ctm, alpha);
}

void SplashQPainter::addImageShape(const pixmap* image, matrix ctm, float alpha)
{
    if (!m_document || !finite(ctm))
        return;
    const rect r = rect_transform(m_pageMatrix, rect_transform(ctm, rect_unit));
    QRectF target(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    const float a = m_clipList.isEmpty() ? alpha : alpha * m_clipAlpha;
    bool visible = false;
    QImage picture = pixmapToQImage(image, &visible, alphaByte(a));
    if (picture.isNull())
        return;
    if (m_pageRotation != 0)
        target = rotateImageForPage(target, m_pageHeight, m_pageWidth, m_pageRotation, picture);
    if (textClip()) {
        // Shown through the glyphs of the waiting clip-text runs: one
        // ClipImageText object per run, the last recorded first.
        const QRect r(roundHalfUp(target.x()), roundHalfUp(target.y()), roundHalfUp(target.width()),
                      roundHalfUp(target.height()));
        while (textClip())
            flushText(r, picture, ctm);
        return;
    }
    m_document->addPDFImageData(m_clipOutline, target, picture, m_pageIndex, ctm.a, ctm.b, ctm.c, ctm.d, ctm.e,
                                ctm.f, false, QColor(Qt::black));
}

void SplashQPainter::fillImageMask(const pixmap* mask, matrix ctm, const colorspace* cs, const float* color,
                                   float alpha)
{
    if (!mask || mask->w <= 0 || mask->h <= 0 || !m_document || !finite(ctm))
        return;
    if (!canTakeObjects()) {
        rasterSkipped("stencil mask that needs raster output: skipped");
        return;
    }
    const rect r = rect_transform(ctm, rect_unit);
    const double H = m_pageHeight;
    double width = double(r.x1) - r.x0;
    double height = (H - r.y0) - (H - r.y1);
    if (width < 1 || height < 1) {
        width = std::max(std::trunc(width), 1.0);
        height = std::max(std::trunc(height), 1.0);
    }
    QRectF target(r.x0, H - r.y1, width, height);
    QColor colour = color ? objectColor(cs, color) : QColor();
    const float a = m_clipList.isEmpty() ? alpha : alpha * m_clipAlpha;
    QImage picture = maskToQImage(mask, alphaByte(a), colour);
    if (picture.isNull())
        return;
    if (m_pageRotation != 0)
        target = rotateImageForPage(target, m_pageHeight, m_pageWidth, m_pageRotation, picture);
    m_document->addPDFImageData(m_clipOutline, target, picture, m_pageIndex, ctm.a, ctm.b, ctm.c, ctm.d, ctm.e,
                                ctm.f, true, colour);
}

void SplashQPainter::beginGroup(rect bounds, int isolated, int knockout, int blendMode, float alpha)
{
    Q_UNUSED(isolated);
    Q_UNUSED(knockout);
    Q_UNUSED(blendMode);
    const rect b = rect_transform(m_pageMatrix, bounds);
    QPainterPath outline;
    if (std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1)) {
        const double x0 = std::floor(b.x0), y0 = std::floor(b.y0);
        const double x1 = std::ceil(b.x1), y1 = std::ceil(b.y1);
        if (x1 > x0 && y1 > y0)
            outline.addRect(QRectF(x0, y0, x1 - x0, y1 - y0));
    }
    pushClip(outline, alpha);
}

void SplashQPainter::endGroup()
{
    popClip();
}
