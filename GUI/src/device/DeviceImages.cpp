#include "DeviceImages.h"

#include "DeviceConvert.h"
#include "RotateImage.h"
#include "raster/pixel_math.h"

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

bool sameSize(const pixmap* a, const pixmap* b)
{
    return a->w == b->w && a->h == b->h;
}

bool needsRgb(const pixmap* p)
{
    // A gray picture whose mask is not one byte a pixel goes the colour
    // road, which stretches the picture to a larger mask.
    if (p->n == 2 && p->mask && p->mask->samples && !sameSize(p->mask, p))
        return true;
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
    const unsigned char* s = p->samples;
    if (p->n == 2) {
        // Gray and alpha, four pixels a word: every alpha byte 255 and every
        // gray byte 0 or 255 (its low bit times 255).
        const unsigned char alphaBytes[8] = {0, 255, 0, 255, 0, 255, 0, 255};
        const unsigned char lowBytes[8] = {1, 0, 1, 0, 1, 0, 1, 0};
        std::uint64_t alphaMask, lowMask;
        std::memcpy(&alphaMask, alphaBytes, 8);
        std::memcpy(&lowMask, lowBytes, 8);
        std::int64_t i = 0;
        for (; i + 4 <= count; i += 4, s += 8) {
            std::uint64_t v;
            std::memcpy(&v, s, 8);
            const std::uint64_t gray = v & ~alphaMask;
            if ((v & alphaMask) != alphaMask || gray != (gray & lowMask) * 255)
                return false;
        }
        for (; i < count; ++i, s += 2)
            if (s[1] != 255 || (s[0] != 0 && s[0] != 255))
                return false;
        return true;
    }
    const int k = p->n - 1;
    for (std::int64_t i = 0; i < count; ++i, s += p->n) {
        if (s[k] != 255)
            return false;
        for (int c = 0; c < k; ++c)
            if (s[c] != s[0] || (s[0] != 0 && s[0] != 255))
                return false;
    }
    return true;
}

// The bytes of `words` 8-byte words from s, ANDed together into one word.
std::uint64_t wordsAnded(const unsigned char* s, std::int64_t words)
{
    std::uint64_t all = ~std::uint64_t(0);
    for (std::int64_t w = 0; w < words; ++w, s += 8) {
        std::uint64_t v;
        std::memcpy(&v, s, 8);
        all &= v;
    }
    return all;
}

// True when every alpha byte (the last of each pixel) is 255.
bool opaque(const pixmap* p)
{
    const std::int64_t count = std::int64_t(p->w) * p->h;
    const unsigned char* s = p->samples;
    unsigned char bytes[8];
    if (p->n == 4) {
        // Two pixels a word; alpha is every fourth byte.
        const std::int64_t pairs = count / 2;
        const std::uint64_t all = wordsAnded(s, pairs);
        std::memcpy(bytes, &all, 8);
        s += pairs * 8;
        return (bytes[3] & bytes[7] & (pairs * 2 < count ? s[3] : 255)) == 255;
    }
    unsigned char all = 255;
    std::int64_t i = 0;
    if (p->n == 2) {
        // Four pixels a word; alpha is every odd byte.
        const std::int64_t quads = count / 4;
        const std::uint64_t words = wordsAnded(s, quads);
        std::memcpy(bytes, &words, 8);
        all = bytes[1] & bytes[3] & bytes[5] & bytes[7];
        i = quads * 4;
        s += quads * 8;
    }
    for (; i < count; ++i, s += p->n)
        all &= s[p->n - 1];
    return all == 255;
}

// A premultiplied colour byte back on its own scale.
int unpremultiplied(int c, int a)
{
    if (a == 0 || a == 255)
        return a == 0 ? 0 : c;
    return std::min(255, (c * 255 + a / 2) / a);
}

// A picture's opacity at one pixel: its own (mask or alpha byte) times the
// opacity it is drawn with.
int times(int own, int alpha)
{
    return alpha == 255 ? own : raster::div255(own * alpha);
}

} // namespace

namespace {

// Every conversion below fills the picture a whole row at a time: a row of
// the pixmap in, a scan line of the QImage out.

// One-bit picture of a black-and-white pixmap (see blackAndWhite): colour 1
// (black) where the first colour byte is 0. Eight pixels make each byte, the
// bit taken from the byte's low bit, before it is stored.
QImage oneBitRows(const pixmap* p)
{
    QImage img = oneBit(p->w, p->h);
    if (img.isNull())
        return img;
    const int n = p->n, w = p->w;
    for (int y = 0; y < p->h; ++y) {
        const unsigned char* s = p->samples + std::size_t(y) * w * n;
        uchar* out = img.scanLine(y);
        int x = 0;
        for (; x + 8 <= w; x += 8, s += 8 * n) {
            unsigned bits = 0;
            for (int k = 0; k < 8; ++k)
                bits |= ((~unsigned(s[k * n])) & 1u) << (7 - k);
            out[x >> 3] = uchar(bits);
        }
        unsigned bits = 0;
        for (int k = 0; x < w; ++x, ++k, s += n)
            bits |= ((~unsigned(s[0])) & 1u) << (7 - k);
        if (w & 7)
            out[w >> 3] = uchar(bits);
    }
    return img;
}

// One-bit picture, colour 1 (black) where the pixel's first byte is not 0.
QImage oneBitWhereSet(const pixmap* p)
{
    QImage img = oneBit(p->w, p->h);
    if (img.isNull())
        return img;
    const int n = p->n;
    for (int y = 0; y < p->h; ++y) {
        const unsigned char* s = p->samples + std::size_t(y) * p->w * n;
        uchar* out = img.scanLine(y);
        for (int x = 0; x < p->w; ++x, s += n)
            if (s[0] != 0)
                out[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return img;
}

// An opaque RGB pixmap drawn at full alpha: its rows are RGBA bytes whose
// alpha is 255, made 32-bit pixels a whole row at a time.
QImage opaqueRgbRows(const pixmap* p)
{
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
        const QImage rows(p->samples, p->w, p->h, qsizetype(p->w) * 4, QImage::Format_RGBA8888);
        return rows.convertToFormat(QImage::Format_ARGB32);
    }
    // Read as a little-endian word, an RGBA pixel is ABGR: red and blue
    // change places.
    QImage img(p->w, p->h, QImage::Format_ARGB32);
    if (img.isNull())
        return img;
    for (int y = 0; y < p->h; ++y) {
        const unsigned char* s = p->samples + std::size_t(y) * p->w * 4;
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < p->w; ++x, s += 4) {
            std::uint32_t v;
            std::memcpy(&v, s, 4);
            out[x] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
        }
    }
    return img;
}

// An opaque gray pixmap drawn at full alpha, row by row.
QImage opaqueGrayRows(const pixmap* p)
{
    QImage img(p->w, p->h, QImage::Format_ARGB32);
    if (img.isNull())
        return img;
    for (int y = 0; y < p->h; ++y) {
        const unsigned char* s = p->samples + std::size_t(y) * p->w * 2;
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        int x = 0;
        for (; x + 4 <= p->w; x += 4, s += 8) {
            unsigned char px[8];
            std::memcpy(px, s, 8);
            const QRgb four[4] = {0xff000000u | (QRgb(px[0]) * 0x010101u), 0xff000000u | (QRgb(px[2]) * 0x010101u),
                                  0xff000000u | (QRgb(px[4]) * 0x010101u), 0xff000000u | (QRgb(px[6]) * 0x010101u)};
            std::memcpy(out + x, four, sizeof four);
        }
        for (; x < p->w; ++x, s += 2)
            out[x] = 0xff000000u | (QRgb(s[0]) * 0x010101u);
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
            img = argbRows(p, mask,
                           [alpha](const unsigned char* s, int m) { return qRgba(s[0], s[0], s[0], times(m, alpha)); });
        } else if (!mask && alpha == 255 && p->source_bpc == 1 && blackAndWhite(p)) {
            img = oneBitRows(p);
        } else if (!mask && alpha == 255 && opaque(p)) {
            img = opaqueGrayRows(p);
        } else {
            // The pixel's own alpha (a colour key's hidden pixels) counts too.
            img = argbRows(p, nullptr, [alpha](const unsigned char* s, int) {
                const int own = s[1];
                const int g = unpremultiplied(s[0], own);
                return qRgba(g, g, g, times(own, alpha));
            });
        }
    } else if (n == 1) {
        *visible = true;
        if (alpha < 255 || maskFits) {
            // Black where set, as the one-bit picture below, but kept with
            // its alpha, which a one-bit picture would drop.
            img = argbRows(p, maskFits ? mask : nullptr, [alpha, maskFits](const unsigned char* s, int m) {
                const int v = s[0] != 0 ? 0 : 255;
                return qRgba(v, v, v, times(maskFits ? m : 255, alpha));
            });
        } else {
            img = oneBitWhereSet(p);
        }
    } else {   // n == 4: RGB and alpha
        if (p->source_bpc == 1 && !mask && alpha == 255 && blackAndWhite(p)) {
            img = oneBitRows(p);
        } else if (maskFits) {
            *visible = true;
            img = argbRows(p, mask, [alpha](const unsigned char* s, int m) {
                return qRgba(s[0], s[1], s[2], times(m, alpha));
            });
        } else if (mask && mask->samples && mask->w >= w && mask->h >= h) {
            // A mask larger than the image: the image is scaled up to it and
            // takes the mask's alpha.
            *visible = true;
            const QImage small = argbRows(p, nullptr, [](const unsigned char* s, int) {
                return qRgba(s[0], s[1], s[2], 255);
            });
            img = small.scaled(mask->w, mask->h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            if (!img.isNull()) {
                img = img.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < mask->h; ++y) {
                    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                    const unsigned char* m = mask->samples + std::size_t(y) * mask->w * mask->n;
                    for (int x = 0; x < mask->w; ++x, m += mask->n)
                        row[x] = (row[x] & 0x00ffffffu) | (QRgb(times(*m, alpha)) << 24);
                }
            }
        } else if (!mask && alpha == 255 && opaque(p)) {
            *visible = true;
            img = opaqueRgbRows(p);
        } else {
            bool shows = false;
            img = argbRows(p, nullptr, [alpha, &shows](const unsigned char* s, int) {
                // Stored premultiplied by the pixel's alpha.
                const int own = s[3];
                const int a = times(own, alpha);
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
    // Covered pixels hold the colour at the alpha, the others 0, in the
    // premultiplied format a picture given an alpha channel takes: the
    // colour is stored times its alpha.
    QImage img(mask->w, mask->h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    const QRgb value = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha));
    for (int y = 0; y < mask->h; ++y) {
        const unsigned char* m = mask->samples + std::size_t(y) * mask->w * mask->n;
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < mask->w; ++x, m += mask->n)
            row[x] = *m != 0 ? value : 0u;
    }
    return img;
}

QRectF rotateImageForPage(const QRectF& r, double a, double b, int rotation, QImage& image)
{
    image = rotateImage(image, rotation);
    return pageRotateRect(r, a, b, rotation);
}
