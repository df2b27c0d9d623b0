#pragma once
// The PDF writer's JPEG 2000 encoder: a QImage in, a raw J2K codestream out.
// Header-only so that the reader library needs no QtGui: only callers that
// already link QtGui (the writer) include it.

#include "J2kEncoder.h"

#include <QImage>

class JpxCodec {
public:
    // Encodes `image` (losslessly when `lossless`) and returns a new[] array
    // the caller owns, setting `length`; null and length 0 on failure, with
    // the message "Failed to encode J2K Image." logged. Images in other
    // formats are converted to RGB32 first.
    unsigned char* EncodeJ2K(const QImage& image, bool lossless, int& length)
    {
        const QImage::Format f = image.format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32
            && f != QImage::Format_ARGB32_Premultiplied) {
            const QImage converted = image.convertToFormat(QImage::Format_RGB32);
            return encodeJ2k(converted.constBits(), converted.width(), converted.height(),
                             converted.bytesPerLine(), lossless, length);
        }
        return encodeJ2k(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                         lossless, length);
    }
};
