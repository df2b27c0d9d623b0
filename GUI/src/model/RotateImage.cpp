#include "RotateImage.h"

#include <QTransform>

QImage rotateImage(const QImage& image, int degrees)
{
    switch (degrees) {
    case 0:
    case 360:
        return image;
    case 90:
    case 180:
    case 270:
    case -90:
        // Quarter turns map pixels exactly; no smoothing is involved.
        return image.transformed(QTransform().rotate(degrees));
    default:
        return QImage();
    }
}
