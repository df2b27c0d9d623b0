#pragma once
// Small pixmap helpers shared by the rasteriser tests.

#include "pixmap.h"

#include <QByteArray>

#include <initializer_list>

// A cleared 8-bit alpha-only pixmap at (0, 0), released on scope exit.
struct Mask {
    pixmap* pix = nullptr;
    explicit Mask(int w, int h)
    {
        pix = pixmap_create(nullptr, w, h);
        pixmap_clear(pix);
    }
    ~Mask() { pixmap_release(pix); }
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;
    int at(int x, int y) const { return pix->samples[y * pix->w + x]; }
};

// A w x h pixmap at (x, y) whose every pixel holds the samples `px`
// (colorants then alpha); the caller releases it.
inline pixmap* filled(colorspace* cs, int x, int y, int w, int h, std::initializer_list<int> px)
{
    pixmap* p = pixmap_create(cs, w, h);
    p->x = x;
    p->y = y;
    for (int i = 0; i < w * h; ++i) {
        int k = 0;
        for (int v : px)
            p->samples[i * p->n + k++] = (unsigned char)v;
    }
    return p;
}

// The samples of the pixel at page position (x, y), space-separated.
inline QByteArray pixel(const pixmap* p, int x, int y)
{
    QByteArray out;
    const unsigned char* s = p->samples + ((y - p->y) * p->w + (x - p->x)) * p->n;
    for (int k = 0; k < p->n; ++k)
        out += QByteArray::number(s[k]) + (k + 1 < p->n ? " " : "");
    return out;
}
