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

namespace {

// Every conversion below fills the picture a whole row at a time: a row of
// the pixmap in, a scan line of the QImage out.

// One-bit picture, colour 1 (black) where black(source pixel) says so.
template <typename Black>
QImage oneBitRows(const pixmap* p, Black black)
{
    QImage img = oneBit(p->w, p->h);
    if (img.isNull())
        return img;
    const int n = p->n;
    for (int y = 0; y < p->h; ++y) {
        const unsigned char* s = p->samples + std::size_t(y) * p->w * n;
        uchar* out = img.scanLine(y);
        for (int x = 0; x < p->w; ++x, s += n)
            if (black(s))
                out[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return img;
}

// 32-bit picture with alpha; pixel(source pixel, mask byte or 0, x, y) gives
// each value.
template <typename Pixel>
QImage argbRows(const pixmap* p, const pixmap* mask, Pixel pixel)
{
    QImage img(p->w, p->h, QImage::Format_ARGB32);
    if (img.isNull())
        return img;
    const int n = p->n;
    for (int y = 0; y < p->h; ++y) {
        const unsigned char* s = p->samples + std::size_t(y) * p->w * n;
        const unsigned char* m = mask ? mask->samples + std::size_t(y) * mask->w * mask->n : nullptr;
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < p->w; ++x, s += n) {
            out[x] = pixel(s, m ? int(*m) : 0);
            if (m)
                m += mask->n;
        }
    }
    return img;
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

    if (n == 2) {
        *visible = true;
        if (maskFits) {
            img = argbRows(p, mask, [](const unsigned char* s, int m) { return qRgba(s[0], s[0], s[0], m); });
        } else if (!mask && alpha == 255 && p->source_bpc == 1 && blackAndWhite(p)) {
            img = oneBitRows(p, [](const unsigned char* s) { return s[0] == 0; });
        } else {
            // The pixel's own alpha (a colour key's hidden pixels) counts too.
            img = argbRows(p, nullptr, [alpha](const unsigned char* s, int) {
                const int own = s[1];
                const int g = unpremultiplied(s[0], own);
                return qRgba(g, g, g, qMin(alpha, own));
            });
        }
    } else if (n == 1) {
        *visible = true;
        if (alpha < 255 || maskFits) {
            const QImage argb = argbRows(p, maskFits ? mask : nullptr, [alpha](const unsigned char* s, int m) {
                return qRgba(s[0], s[0], s[0], alpha < 255 ? alpha : m);
            });
            img = argb.convertToFormat(QImage::Format_Mono);
        } else {
            img = oneBitRows(p, [](const unsigned char* s) { return s[0] != 0; });
        }
    } else {   // n == 4: RGB and alpha
        if (p->source_bpc == 1 && !mask && alpha == 255 && blackAndWhite(p)) {
            img = oneBitRows(p, [](const unsigned char* s) { return s[0] == 0; });
        } else if (maskFits) {
            *visible = true;
            img = argbRows(p, mask, [](const unsigned char* s, int m) { return qRgba(s[0], s[1], s[2], m); });
        } else if (mask && mask->samples && mask->w >= w && mask->h >= h) {
            // A mask larger than the image: the image is scaled up to it and
            // takes the mask's alpha.
            *visible = true;
            const QImage small = argbRows(p, nullptr, [alpha](const unsigned char* s, int) {
                return qRgba(s[0], s[1], s[2], qMin(alpha, int(s[3])));
            });
            img = small.scaled(mask->w, mask->h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            if (!img.isNull()) {
                img = img.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < mask->h; ++y) {
                    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                    const unsigned char* m = mask->samples + std::size_t(y) * mask->w * mask->n;
                    for (int x = 0; x < mask->w; ++x, m += mask->n)
                        row[x] = (row[x] & 0x00ffffffu) | (QRgb(*m) << 24);
                }
            }
        } else {
            bool shows = false;
            img = argbRows(p, nullptr, [alpha, &shows](const unsigned char* s, int) {
                // Stored premultiplied by the pixel's alpha.
                const int own = s[3];
                const int a = alpha == 255 ? own : qMin(alpha, own);
                shows = shows || a != 0;
                return qRgba(unpremultiplied(s[0], own), unpremultiplied(s[1], own), unpremultiplied(s[2], own), a);
            });
            *visible = shows;
        }
    }
    pixmap_release(converted);
    return img;
}

QImage maskToQImage(const pixmap* mask, int alpha, const QColor& color)
{
    if (!mask || mask->w <= 0 || mask->h <= 0 || !mask->samples)
        return QImage();
    // Covered pixels hold the colour's 32-bit value at the alpha, the others
    // 0, in the premultiplied format a picture given an alpha channel takes.
    QImage img(mask->w, mask->h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    const QRgb value = qRgba(color.red(), color.green(), color.blue(), alpha);
    for (int y = 0; y < mask->h; ++y) {
        const unsigned char* m = mask->samples + std::size_t(y) * mask->w * mask->n;
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < mask->w; ++x, m += mask->n)
            row[x] = *m != 0 ? value : 0u;
    }
    return img;
}

QRectF rotateImageForPage(const QRectF& r, int a, int b, int rotation, QImage& image)
{
    image = rotateImage(image, rotation);
    return pageRotateRect(r, a, b, rotation);
}
