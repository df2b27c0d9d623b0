#pragma once
// Image scenes of the writer tests: deterministic images of every kind the
// writer distinguishes (RGB, ARGB with partial and with all-or-nothing
// alpha, gray, 1-bit, small and large, a 24-bit image, a photo), placed at
// their own size on two pages, one of them drawn three times and one also as
// a stencil.

#include "QPDFWriter.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRectF>
#include <QVector>

#include <cmath>

// A 1-bit image of text lines (black on white), as a scan would give.
inline QImage textBitmap(int width, int height, int pointSize, quint32 seed)
{
    QImage gray(width, height, QImage::Format_Grayscale8);
    gray.fill(255);
    {
        QPainter p(&gray);
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(pointSize);
        p.setFont(f);
        p.setPen(Qt::black);
        QRandomGenerator rng(seed);
        const QString words = QStringLiteral(
            "Scans photos and pasted pictures must save compactly and come back identical where the format is "
            "lossless the quick brown fox jumps over the lazy dog 0123456789 ");
        const int line = pointSize * 3 / 2;
        for (int y = line; y < height - pointSize / 2; y += line) {
            const int start = int(rng.bounded(words.size() / 2));
            p.drawText(pointSize, y, words.mid(start) + words.left(start));
        }
    }
    return gray.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

inline QImage rgbGradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, ((x / 8 + y / 8) % 2) ? 200 : 40));
    return img;
}

// A smooth picture with a little noise: what a camera gives, roughly.
inline QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const int n = int(rng.bounded(9)) - 4;
            const int r = int(128 + 100 * std::sin(fx * 5 + fy * 2)) + n;
            const int g = int(128 + 90 * std::cos(fy * 4 - fx)) + n;
            const int b = int(100 + 80 * std::sin((fx + fy) * 3)) + n;
            img.setPixel(x, y, qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255)));
        }
    return img;
}

// Colour ramp with alpha rising from 0 to 255 left to right.
inline QImage partialAlpha(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(200, y * 255 / h, 60, x * 255 / (w - 1)));
    return img;
}

// An opaque disc on a fully transparent ground.
inline QImage binaryAlpha(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x - w / 2.0 + 0.5, dy = y - h / 2.0 + 0.5;
            const bool in = dx * dx / (w * w / 4.0) + dy * dy / (h * h / 4.0) <= 1.0;
            img.setPixel(x, y, in ? qRgba(30, 90, 200, 255) : qRgba(255, 0, 0, 0));
        }
    return img;
}

inline QImage opaqueArgb(int side)
{
    QImage img(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) img.setPixel(x, y, qRgba(x * 5 % 256, 255 - y * 4, 128, 255));
    return img;
}

inline QImage grayRamp(int w, int h)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.scanLine(y)[x] = uchar((x * 2 + y) % 256);
    return img;
}

inline QImage rgb888(int w, int h)
{
    return rgbGradient(w, h).convertToFormat(QImage::Format_RGB888);
}

struct PlacedImage {
    QString name;
    QImage image;
    QRectF target;
    int page = 0;
    bool stencil = false;
    QColor colour;
};

// The scene in drawing order. The "rgb" image is drawn three times (twice
// on page 2), "disc" once as an image and once as a stencil.
inline QVector<PlacedImage> imageScene()
{
    const QImage rgb = rgbGradient(200, 120);
    const QImage disc = binaryAlpha(120, 80);
    return {
        {"rgb", rgb, QRectF(20, 20, 200, 120), 0},
        {"ramp", partialAlpha(160, 100), QRectF(240, 20, 160, 100), 0},
        {"disc", disc, QRectF(420, 20, 120, 80), 0},
        {"gray", grayRamp(120, 90), QRectF(20, 160, 120, 90), 0},
        {"text", textBitmap(400, 200, 18, 1), QRectF(160, 160, 400, 200), 0},
        {"small", opaqueArgb(50), QRectF(20, 380, 50, 50), 0},
        {"just big", opaqueArgb(52), QRectF(90, 380, 52, 52), 0},
        {"24-bit", rgb888(200, 100), QRectF(160, 380, 200, 100), 0},
        {"photo", photo(500, 375), QRectF(20, 20, 500, 375), 1},
        {"rgb", rgb, QRectF(20, 420, 200, 120), 1},
        {"disc", disc, QRectF(240, 420, 120, 80), 1, true, QColor(200, 0, 0)},
        {"rgb", rgb, QRectF(380, 420, 200, 120), 1},
    };
}

// Writes the scene with the given image options (protected: user password
// "user", owner "owner"); false when the save failed.
inline bool writeImageScene(const QString& path, int colorCompression, bool jp2Lossless, int monoCompression,
                            const QVector<PlacedImage>& scene = imageScene(), bool protect = false)
{
    QPDFWriter w(path, 2);
    if (protect) {
        w.encrypt = true;
        w.userPassword = QStringLiteral("user");
        w.ownerPassword = QStringLiteral("owner");
    }
    w.settings.color_images = colorCompression;
    w.settings.jp2_lossless = jp2Lossless;
    w.settings.monochrome_images = monoCompression;
    if (!w.begin(false, false, false)) return false;
    int page = -1;
    for (const PlacedImage& p : scene) {
        while (page < p.page) {
            w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
            ++page;
        }
        const QRectF source(0, 0, p.image.width(), p.image.height());
        if (p.stencil)
            w.drawImageMask(p.target, p.image, source, p.colour, false);
        else
            w.drawImage(p.target, p.image, source, false);
    }
    while (page < 1) {
        w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
        ++page;
    }
    return w.end();
}
