#pragma once
// One glyph of a text run on a page.
//
// x and y place the glyph origin on the baseline, in page units (y grows
// downwards). Builders fill x, y and pdfWidth; the four bitmap measures are
// written when the run is measured, in page units (rendered size / zoom).
//
// A page holds one record per glyph of its text, so the record is kept
// small: the origin is single precision, as the graphics core computes it
// (a page unit of a few thousand points keeps about 1/4000 point).

#include <cstdint>

struct glyph_pos_t {
    float x = 0.0f;
    float y = 0.0f;
    // Advance from the document font's widths, thousandths of an em; 0 when
    // the producer has none (XPS text, typed text).
    std::int32_t pdfWidth = 0;
    std::int32_t top = 0;     // origin up to the top of the rendered bitmap
    std::int32_t height = 0;  // rows of the rendered bitmap
    std::int32_t width = 0;   // columns of the rendered bitmap
    std::int32_t left = 0;    // origin to the left edge of the rendered bitmap
};
