#pragma once
// JPEG 2000 encoding of 32-bit pixels into a raw J2K codestream (no JP2
// wrapper), over OpenJPEG 2. The PDF writer stores the result as a
// JPXDecode image.

#include <cstddef>

// Encodes `width` x `height` pixels of four bytes each, stored blue, green,
// red, alpha in memory (QImage's RGB32 and ARGB32 on little-endian machines),
// rows `bytesPerLine` bytes apart. Alpha is dropped; red, green and blue
// become three 8-bit components with the colour transform on.
// Lossless: one quality layer, reversible wavelet. Otherwise five layers at
// compression ratios 1920, 480, 120, 30 and 10, irreversible wavelet.
// Returns a new[] array holding the codestream (the caller delete[]s it) and
// sets `length`; on failure logs "Failed to encode J2K Image." and returns
// null with `length` 0.
unsigned char* encodeJ2k(const unsigned char* pixels, int width, int height,
                         std::ptrdiff_t bytesPerLine, bool lossless, int& length);
