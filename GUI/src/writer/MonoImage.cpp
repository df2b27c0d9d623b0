/*
 * Turns tightly packed 1-bit rows into an inverted QImage, row by row because Qt pads its scan
 * lines.
 */
#include "MonoImage.h"

#include <cstring>

void monoImageFromBits(int width, int height, const uchar* bits, QImage& image)
{
    image = QImage();
    if (width <= 0 || height <= 0 || !bits) return;
    QImage made(width, height, QImage::Format_Mono);
    if (made.isNull()) return;
    made.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        uchar* dst = made.scanLine(y);
        const uchar* src = bits + std::size_t(y) * std::size_t(rowBytes);
        for (int i = 0; i < rowBytes; ++i) dst[i] = uchar(~src[i]);
        // A new QImage is uninitialised, so the padding is zeroed: width 10 fills 2 of 4 bytes.
        std::memset(dst + rowBytes, 0, std::size_t(made.bytesPerLine() - rowBytes));
    }
    image = made;
}
