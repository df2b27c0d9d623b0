#pragma once
// A run of positioned glyphs drawn in one core font.

#include "font.h"
#include "geometry.h"

#include <cstdint>

// A glyph_id of -1 is one more Unicode value of the glyph before (the "i" of
// a ligature); a word space is an item of its own, TEXT_WORD_SPACE_GLYPH with
// U+0020 at the place where the next word starts, drawn by nothing. A glyph
// that stands for no known character carries unicode 0.
inline constexpr int TEXT_WORD_SPACE_GLYPH = -2;

// Whether a character is a blank that parts words (space, no-break space,
// tab, the typographic spaces and the ideographic space): no word space is
// added beside one.
inline bool text_is_blank(std::uint32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x09 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

struct text_item {
    float x, y;            // glyph origin in the producer's space
    float advance;         // PDF: width in thousandths of an em; XPS: 0
    std::int32_t glyph_id; // see above
    std::int32_t unicode;
};

struct text_span {
    struct font* font;     // one counted reference
    matrix text_matrix;    // glyph space (ems) to producer space; e, f are 0
    std::int32_t writing_mode;  // 0 horizontal, 1 vertical
    std::int32_t len, cap;
    text_item* items;      // cap items, null while cap is 0
    // Names the pictures a Type 3 font's procedures drew for this run's
    // glyphs (set by the loader; 0 for none): a save that writes the run
    // with the font the file held leaves them out.
    std::uint32_t type3_mark;
};

// A run whose glyphs were not all drawn where their pictures can stand in
// for the font (see show_glyph): it names no pictures.
inline constexpr std::uint32_t kType3MarkSpoiled = 0xffffffffu;

// Items grow in steps of this many.
inline constexpr int TEXT_SPAN_GROWTH_ITEMS = 64;

// New span without items; takes a reference on the font (which may be null).
// Null only when memory is out.
text_span* text_span_create(font* f, matrix text_matrix, int writing_mode);
// Appends one item. Past bounds::kMaxTextSpanItems, or when memory is out,
// the glyph is dropped and one line logged.
void text_span_add_glyph(text_span* span, int glyph_id, int unicode, float x, float y, float advance);
// The span's rectangle on the device: the item origins under ctm widened by
// the font box (see text_span.cpp).
rect text_span_bounds(const text_span* span, matrix ctm);
// A copy with the same font (one more reference), matrix, mode and items;
// its cap equals its len. Null when memory is out.
text_span* text_span_clone(const text_span* span);
// Frees the items and the record and releases the span's font reference, so
// a font reached through spans lives as long as the last span or copy.
void text_span_release(text_span* span);
