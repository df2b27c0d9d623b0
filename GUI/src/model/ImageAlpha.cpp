/*
 * Stops at the first pixel whose alpha is below 255.
 */
#include "ImageAlpha.h"

bool imageHasTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    // A single format lets the loop read each row as QRgb values.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return true;
    }
    return false;
}
