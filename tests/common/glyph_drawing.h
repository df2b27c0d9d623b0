#pragma once
// How far one drawing of glyphs is from another in a box: the page's drawing
// of a run against the in-place editor's, or against the page after a
// commit. Both images are of one size, white where nothing is drawn.

#include <QImage>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cstdlib>
#include <limits>

// How dark a pixel is: 255 less its brightest channel, so that black text
// counts and the editor's blue frame does not.
inline int darkness(const QImage& image, int x, int y)
{
    if (!image.rect().contains(x, y))
        return 0;
    const QRgb p = image.pixel(x, y);
    return 255 - std::max({qRed(p), qGreen(p), qBlue(p)});
}

// How far the editor's drawing of box is from the page's: the pixels whose
// darkness differs by more than half, over the clearly dark pixels of the
// page's, at the best of the shifts by up to a pixel each way. The page
// places glyphs at fractions of a pixel and the editor on whole pixels,
// which shades the edges differently; a glyph cut off, covered by another
// or misplaced by more than a pixel leaves whole strokes different.
inline double drawingDifference(const QImage& want, const QImage& got, const QRect& box)
{
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            dark += darkness(want, x, y) > 128 ? 1 : 0;
    if (dark == 0)
        return 1e9;
    int best = std::numeric_limits<int>::max();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int differ = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    differ += std::abs(darkness(got, x + dx, y + dy) - darkness(want, x, y)) > 128 ? 1 : 0;
            best = std::min(best, differ);
        }
    return double(best) / dark;
}
