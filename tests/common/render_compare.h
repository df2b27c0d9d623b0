#pragma once
// Pixel comparisons of what we render against an outside renderer: the page
// painted by `quillmark-inspect render` and the same page from `pdftoppm`,
// both at one dpi, compared in gray.

#include "process_run.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <vector>

struct PixelDifference {
    bool compared = false;  // false: a rendering is missing or the sizes differ by more than a pixel
    QString why;            // what went wrong when not compared
    double mean = 255.0;    // mean absolute gray difference, 0..255
    int p99 = 255;          // 99th percentile of the absolute gray difference
};

// Gray difference of two renderings; sizes may differ by one pixel (rounding
// of the page size), the common area is compared.
inline PixelDifference compareGray(const QImage& a, const QImage& b)
{
    PixelDifference d;
    if (a.isNull() || b.isNull()) {
        d.why = QStringLiteral("missing image");
        return d;
    }
    if (std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1) {
        d.why = QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
        return d;
    }
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    const int w = std::min(ga.width(), gb.width()), h = std::min(ga.height(), gb.height());
    std::vector<int> histogram(256, 0);
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* ra = ga.constScanLine(y);
        const uchar* rb = gb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int diff = std::abs(int(ra[x]) - int(rb[x]));
            ++histogram[size_t(diff)];
            sum += diff;
        }
    }
    const qint64 count = qint64(w) * h;
    d.compared = count > 0;
    d.mean = count > 0 ? sum / double(count) : 0.0;
    qint64 seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[size_t(v)];
        if (seen * 100 >= count * 99) {
            d.p99 = v;
            break;
        }
    }
    return d;
}

// Page `page` (from 1) of `pdf` painted by our page painter at `dpi`; a null
// image when the command failed. `scratch` is a folder for the PNG.
inline QImage renderWithInspect(const QString& inspect, const QString& pdf, int page, int dpi, const QString& scratch,
                                const QString& password = QString())
{
    const QString out = scratch + QStringLiteral("/inspect-p%1-%2.png").arg(page).arg(dpi);
    QStringList args{QStringLiteral("render"), pdf, QStringLiteral("--page"), QString::number(page),
                     QStringLiteral("--dpi"), QString::number(dpi), out};
    if (!password.isEmpty())
        args << QStringLiteral("--password") << password;
    const Run r = run(inspect, args, 300000);
    return r.exitCode == 0 ? QImage(out) : QImage();
}

// The same page from pdftoppm (poppler) at `dpi`.
inline QImage renderWithPdftoppm(const QString& pdf, int page, int dpi, const QString& scratch,
                                 const QString& password = QString())
{
    const QString base = scratch + QStringLiteral("/pdftoppm-p%1-%2").arg(page).arg(dpi);
    QStringList args{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                     QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile")};
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    args << pdf << base;
    const Run r = run(QStringLiteral("pdftoppm"), args, 300000);
    return r.exitCode == 0 ? QImage(base + QStringLiteral(".png")) : QImage();
}

// The darkest gray inside a rectangle given in PDF points (y up) of a page
// rendered at 72 dpi, one pixel in from the rectangle's edges: below about
// 128 where a renderer drew a value, a check mark or a dot.
inline int darkestInPdfRect(const QImage& page, const QRect& pdfRect)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    const int h = gray.height();
    int darkest = 255;
    for (int y = std::max(0, h - pdfRect.bottom() + 1); y < std::min(h, h - pdfRect.top() - 1); ++y)
        for (int x = std::max(0, pdfRect.left() + 1); x < std::min(gray.width(), pdfRect.right() - 1); ++x)
            darkest = std::min(darkest, int(gray.constScanLine(y)[x]));
    return darkest;
}

// The box of the pixels darker than mid gray inside `area` (pixels) of a
// rendering; a null rectangle when there are none.
inline QRect darkBox(const QImage& page, const QRect& area)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    const QRect r = area.intersected(gray.rect());
    int x0 = r.right() + 1, y0 = r.bottom() + 1, x1 = -1, y1 = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            if (row[x] >= 128)
                continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// True when every channel of a and b differs by at most `tolerance`.
inline bool nearRgb(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// "(r, g, b)" for a failure message.
inline QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// How many pixels of the common area differ by more than `tolerance` in a
// channel from every pixel of the other picture within one pixel of them,
// and where the first one lies: an edge one renderer rounds a pixel further
// than the other is not counted, a wrong colour or a shape drawn where the
// other has none is.
struct Off {
    int pixels = 0;
    QPoint first;
    QRgb ours = 0, theirs = 0;
};

inline bool nearAround(const QImage& image, int x, int y, QRgb colour, int tolerance)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.width() && ny < image.height()
                && nearRgb(image.pixel(nx, ny), colour, tolerance))
                return true;
        }
    }
    return false;
}

inline Off pixelsOffAround(const QImage& a, const QImage& b, int tolerance)
{
    const QImage ra = a.convertToFormat(QImage::Format_RGB32);
    const QImage rb = b.convertToFormat(QImage::Format_RGB32);
    Off off;
    for (int y = 0; y < std::min(ra.height(), rb.height()); ++y) {
        for (int x = 0; x < std::min(ra.width(), rb.width()); ++x) {
            const QRgb pa = ra.pixel(x, y), pb = rb.pixel(x, y);
            if (nearRgb(pa, pb, tolerance)
                || (nearAround(rb, x, y, pa, tolerance) && nearAround(ra, x, y, pb, tolerance)))
                continue;
            if (off.pixels++ == 0) {
                off.first = QPoint(x, y);
                off.ours = pa;
                off.theirs = pb;
            }
        }
    }
    return off;
}

inline QString offText(const char* what, const Off& off)
{
    return QStringLiteral("%1: %2 pixels off, first at %3,%4: %5 where pdftoppm gives %6")
        .arg(QLatin1String(what))
        .arg(off.pixels)
        .arg(off.first.x())
        .arg(off.first.y())
        .arg(rgbText(off.ours), rgbText(off.theirs));
}

// The bounding boxes of the marks of a rendering: 8-connected areas of
// pixels darker than three quarters white.
inline QList<QRect> darkMarks(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width(), h = gray.height();
    QList<QRect> boxes;
    QList<bool> seen(qsizetype(w) * h, false);
    const auto dark = [&](int x, int y) { return gray.constScanLine(y)[x] < 192; };
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[y0 * w + x0] || !dark(x0, y0))
                continue;
            QRect box(x0, y0, 1, 1);
            QList<QPoint> todo {QPoint(x0, y0)};
            seen[y0 * w + x0] = true;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                box |= QRect(p, QSize(1, 1));
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h || seen[y * w + x] || !dark(x, y))
                            continue;
                        seen[y * w + x] = true;
                        todo.append(QPoint(x, y));
                    }
                }
            }
            boxes.append(box);
        }
    }
    return boxes;
}

// Empty when every mark of `expected` has one in `drawn` within `slack`
// pixels on each side and `drawn` has no other; else the first difference.
inline QString sameDarkMarks(const QImage& drawn, const QImage& expected, int slack)
{
    if (drawn.isNull() || expected.isNull())
        return QStringLiteral("a rendering is missing");
    const auto near = [slack](const QRect& a, const QRect& b) {
        return std::abs(a.left() - b.left()) <= slack && std::abs(a.right() - b.right()) <= slack
               && std::abs(a.top() - b.top()) <= slack && std::abs(a.bottom() - b.bottom()) <= slack;
    };
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QList<QRect> ours = darkMarks(drawn);
    const QList<QRect> theirs = darkMarks(expected);
    for (const QRect& t : theirs) {
        const auto match = std::find_if(ours.begin(), ours.end(), [&](const QRect& o) { return near(o, t); });
        if (match == ours.end())
            return QStringLiteral("no mark within %1 pixels of %2").arg(slack).arg(text(t));
        ours.erase(match);
    }
    if (!ours.isEmpty())
        return QStringLiteral("a mark where none belongs: %1").arg(text(ours.first()));
    return QString();
}

// How many pixels of `area` are darker than three quarters white.
inline int darkPixels(const QImage& page, const QRect& area)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    const QRect r = area.intersected(gray.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += gray.constScanLine(y)[x] < 192 ? 1 : 0;
    return count;
}
