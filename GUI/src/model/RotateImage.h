#pragma once
// Quarter turns of an image, used when a page image arrives upside down or
// turned.

#include <QImage>

// The image turned clockwise by 90, 180, 270 or -90 (= 270) degrees; 0 and
// 360 give it unchanged; any other angle gives a null image.
QImage rotateImage(const QImage& image, int degrees);
