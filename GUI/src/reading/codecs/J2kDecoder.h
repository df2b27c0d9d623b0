#pragma once
// JPEG 2000 decoding over OpenJPEG 2: a raw codestream (data beginning
// FF 4F) or a JP2 file in, the decoded components out as 32-bit samples.
// Plain data so that the reader needs nothing of the graphics core; the
// image loader turns the result into a pixmap.

#include <cstdint>
#include <vector>

struct J2kImage {
    enum ColorSpace { Unknown = 0, SRGB = 1, Gray = 2, SYCC = 3, CMYK = 4, Other = 5 };
    int width = 0;
    int height = 0;
    int precision = 0;       // bits per sample of every component, 1..31
    bool isSigned = false;
    ColorSpace colorSpace = Unknown;
    // 1, or the divisor the picture was decoded at (width and height are
    // then the codestream's size divided by it, rounded up).
    int reduction = 1;
    // One vector of width x height samples per component, rows top first.
    std::vector<std::vector<std::int32_t>> components;
};

// False (nothing logged: the caller reports) for data shorter than two
// bytes, data OpenJPEG cannot decode, components whose size or precision
// differ from the first's, sizes past bounds::fitsSamples or a precision
// outside 1..31. A picture of more than bounds::kMaxFullImagePixels pixels
// is decoded from a lower resolution level of the codestream (each level
// halves both sides), as low as needed to fit when the codestream has the
// levels, otherwise its lowest; the full-size planes are never made.
bool decodeJ2k(const unsigned char* data, std::size_t length, J2kImage* out);
