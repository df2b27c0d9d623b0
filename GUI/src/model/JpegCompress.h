#pragma once
// Baseline JPEG output of an RGB buffer.

#include <QByteArray>
#include <QtGlobal>

// Compresses width x height pixels of 3 bytes each (red, green, blue), rows
// top to bottom and tightly packed (width * 3 bytes a row), into a baseline
// JFIF stream with optimised Huffman tables at quality (1 to 100). The
// stream grows as it needs to, so tiny or noisy images whose stream is
// longer than their pixels come back whole. An empty result means the image
// could not be compressed: a size past the image bounds or one libjpeg
// refuses (an empty image, a side over its maximum); the error is logged
// and never ends the program.
QByteArray jpegCompressRgb(const uchar* rgb, int width, int height, int quality);
