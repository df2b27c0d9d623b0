#pragma once
// Our JBIG2 encoder for 1-bit images: one immediate generic region covering
// the whole page, arithmetic-coded with template 0 and its nominal adaptive
// pixels, optionally with typical prediction (duplicate rows cost one
// decision). Lossless: any JBIG2 decoder gives back the exact bitmap.
//
//   std::unique_ptr<Jbig2Raster> r = jbig2RasterCreate(w, h);
//   if (r) { fill r->bits;  QByteArray s = jbig2EncodeGeneric(*r, false, 0, 0, false); }
//
// Without full headers the result is what a PDF JBIG2Decode stream holds:
// the page information segment and the region segment, no file header, no
// end-of-page or end-of-file segment. With full headers it is a stand-alone
// sequential JBIG2 file of one page.
//
// Pure functions of their input; safe on any thread.

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

// A 1-bit raster: rows top first, each `bytesPerLine` bytes (whole 32-bit
// words), the leftmost pixel in the top bit of a row's first byte, 1 black.
// Bits past the width are ignored.
struct Jbig2Raster {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    std::vector<std::uint8_t> bits;

    std::uint8_t* row(int y) { return bits.data() + std::size_t(y) * std::size_t(bytesPerLine); }
    const std::uint8_t* row(int y) const { return bits.data() + std::size_t(y) * std::size_t(bytesPerLine); }
};

// A cleared raster of width x height, or null when a side is not positive or
// the size is past the written-image bounds.
std::unique_ptr<Jbig2Raster> jbig2RasterCreate(int width, int height);

// The coded page. `xResolution` and `yResolution` are pixels per metre for
// the page information (0: unknown). `duplicateLineRemoval` switches typical
// prediction on. Empty only for a raster without pixels.
QByteArray jbig2EncodeGeneric(const Jbig2Raster& raster, bool fullHeaders, int xResolution, int yResolution,
                              bool duplicateLineRemoval);
