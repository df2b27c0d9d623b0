#pragma once
// 1-bit Qt images made from packed rows.

#include <QImage>

// Copies `height` rows of (width + 7) / 8 bytes from `bits` into a new
// 1-bit image (Format_Mono, rows padded to 32 bits, colour table black then
// white) and inverts every bit. A size that is not positive gives a null
// image.
void monoImageFromBits(int width, int height, const uchar* bits, QImage& image);
