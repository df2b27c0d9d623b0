#include "DeviceImages.h"

#include "DeviceConvert.h"
#include "RotateImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

QImage oneBit(int w, int h)
{
    QImage img(w, h, QImage::Format_Mono);
    img.setColorCount(2);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    img.fill(0);
    return img;
}

bool needsRgb(const pixmap* p)
{
    const char* name = p->colorspace ? p->colorspace->name : "";
    if (!std::strcmp(name, "Separation") || !std::strcmp(name, "Indexed") || !std::strcmp(name, "DeviceCMYK"))
        return true;
    if (p->n != 1 && p->n != 2 && p->n != 4)
        return true;
    return p->n == 2 && p->source_bpc == 4;
}

// True when every pixel is opaque and its colour bytes are all 0 or all
// 255: only such a picture keeps its look as a one-bit image.
bool blackAndWhite(const pixmap* p)
{
    const std::int64_t count = std::int64_t(p->w) * p->h;
    const int k = p->n - 1;
    const unsigned char* s = p->samples;
    for (std::int64_t i = 0; i < count; ++i, s += p->n) {
        if (s[k] != 255)
            return false;
        for (int c = 0; c < k; ++c)
            if (s[c] != s[0] || (s[0] != 0 && s[0] != 255))
                return false;
    }
    return true;
}

// A premultiplied colour byte back on its own scale.
int unpremultiplied(int c, int a)
{
    if (a == 0 || a == 255)
        return a == 0 ? 0 : c;
    return std::min(255, (c * 255 + a / 2) / a);
}

bool sameSize(const pixmap* a, const pixmap* b)
{
    return a->w == b->w && a->h == b->h;
}

} // namespace

QImage pixmapToQImage(const pixmap* source, bool* visible, int alpha)
{
    *visible = false;
    if (!source || source->w <= 0 || source->h <= 0 || !source->samples)
        return QImage();
    const pixmap* p = source;
    pixmap* converted = nullptr;
    if (needsRgb(source)) {
        converted = pixmap_create(colorspace_device_rgb, source->w, source->h);
        if (!converted || pixmap_convert(source, converted) != 0) {
            pixmap_release(converted);
            return QImage();
        }
        converted->x = source->x;
        converted->y = source->y;
        // pixmap_convert handed the source's mask over: the converted image
        // shows through it as the source would.
        p = converted;
    }
    const int w = p->w, h = p->h, n = p->n;
    const pixmap* mask = p->mask;
    // One mask byte per image pixel is read only from a mask of the same size.
    const bool maskFits = mask && mask->samples && sameSize(mask, p) && mask->n >= 1;
    QImage img;
    auto px = [&](int x, int y) { return p->samples + (std::size_t(y) * w + x) * n; };
    auto maskByte = [&](int x, int y) { return mask->samples[(std::size_t(y) * mask->w + x) * mask->n]; };

    if (n == 2) {
        *visible = true;
        if (maskFits) {
            img = QImage(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int g = px(x, y)[0];
                    img.setPixel(x, y, qRgba(g, g, g, maskByte(x, y)));
                }
        } else if (!mask && alpha == 255 && p->source_bpc == 1 && blackAndWhite(p)) {
            img = oneBit(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (px(x, y)[0] == 0) img.setPixel(x, y, 1);
        } else {
            // The pixel's own alpha (a colour key's hidden pixels) counts too.
            img = QImage(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int own = px(x, y)[1];
                    const int g = unpremultiplied(px(x, y)[0], own);
                    img.setPixel(x, y, qRgba(g, g, g, qMin(alpha, own)));
                }
        }
    } else if (n == 1) {
        *visible = true;
        if (alpha < 255 || maskFits) {
            QImage argb(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int v = px(x, y)[0];
                    const int a = alpha < 255 ? alpha : maskByte(x, y);
                    argb.setPixel(x, y, qRgba(v, v, v, a));
                }
            img = argb.convertToFormat(QImage::Format_Mono);
        } else {
            img = oneBit(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (px(x, y)[0] != 0) img.setPixel(x, y, 1);
        }
    } else {   // n == 4: RGB and alpha
        if (p->source_bpc == 1 && !mask && alpha == 255 && blackAndWhite(p)) {
            img = oneBit(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (px(x, y)[0] == 0) img.setPixel(x, y, 1);
        } else if (maskFits) {
            *visible = true;
            img = QImage(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned char* s = px(x, y);
                    img.setPixel(x, y, qRgba(s[0], s[1], s[2], maskByte(x, y)));
                }
        } else if (mask && mask->samples && mask->w >= w && mask->h >= h) {
            // A mask larger than the image: the image is scaled up to it and
            // takes the mask's alpha.
            *visible = true;
            QImage small(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned char* s = px(x, y);
                    small.setPixel(x, y, qRgba(s[0], s[1], s[2], qMin(alpha, int(s[3]))));
                }
            img = small.scaled(mask->w, mask->h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            for (int y = 0; y < mask->h; ++y)
                for (int x = 0; x < mask->w; ++x) {
                    const QRgb c = img.pixel(x, y);
                    img.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), maskByte(x, y)));
                }
        } else {
            img = QImage(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned char* s = px(x, y);
                    // Stored premultiplied by the pixel's alpha.
                    const int own = s[3];
                    const int a = alpha == 255 ? own : qMin(alpha, own);
                    if (a != 0) *visible = true;
                    img.setPixel(x, y, qRgba(unpremultiplied(s[0], own), unpremultiplied(s[1], own),
                                             unpremultiplied(s[2], own), a));
                }
        }
    }
    pixmap_release(converted);
    return img;
}

QImage maskToQImage(const pixmap* mask, int alpha, const QColor& color)
{
    if (!mask || mask->w <= 0 || mask->h <= 0 || !mask->samples)
        return QImage();
    QImage bits(mask->w, mask->h, QImage::Format_Mono);
    bits.setColorCount(2);
    bits.setColor(0, qRgb(0, 0, 0));
    bits.setColor(1, qRgb(255, 255, 255));
    bits.fill(0);
    for (int y = 0; y < mask->h; ++y)
        for (int x = 0; x < mask->w; ++x)
            if (mask->samples[(std::size_t(y) * mask->w + x) * mask->n] != 0)
                bits.setPixel(x, y, 1);
    QImage img = bits.convertToFormat(QImage::Format_ARGB32);
    img.setAlphaChannel(bits);
    const QRgb value = qRgba(color.red(), color.green(), color.blue(), alpha);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(row[x]) != 0)
                row[x] = value;
    }
    return img;
}

QRectF rotateImageForPage(const QRectF& r, int a, int b, int rotation, QImage& image)
{
    image = rotateImage(image, rotation);
    return pageRotateRect(r, a, b, rotation);
}
