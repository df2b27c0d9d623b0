#pragma once
// Whether a picture lets what lies below it show through.

#include <QImage>

// True when some pixel is not fully opaque; false for a format without an
// alpha channel and for a null image.
bool imageHasTransparency(const QImage& image);
