#pragma once
// The text one glyph of a font stands for: its ToUnicode values, or the
// value its glyph name gives, as whole characters.
//
// Surrogate pairs in a ToUnicode value become the character they encode; a
// Latin ligature (U+FB00 "ff" ... U+FB06 "st") becomes its letters; zeros,
// lone surrogates and values past U+10FFFF are dropped. A glyph with no known
// value has no text (count 0) there; glyph_text_or_stand_in gives it the
// character other readers take its code for, "?", or none.

#include "cmap_table.h"

#include <cstdint>

struct font_record;

// Each Unicode value of a ToUnicode map may grow into three letters.
inline constexpr int GLYPH_TEXT_MAX = CMAP_MAX_MULTI * 3;

// Stores the characters of `cid` in out and returns their count (0 to
// GLYPH_TEXT_MAX).
int glyph_text(const font_record* f, int cid, std::uint32_t out[GLYPH_TEXT_MAX]);
// glyph_text, or when that gives nothing one character (count 1): "?" for a
// glyph the ToUnicode map gives only zeros or lone surrogates; 0 (no known
// character: the glyph reads as nothing, as other readers read it) for a
// glyph of an Identity or UCS CID font whose ToUnicode map leaves it out;
// otherwise as the font's code_text says, the character the code stands for
// in WinAnsiEncoding or the CID's own number as a character (a CID font
// without ToUnicode), when that is a printable character (not a control, a
// surrogate or a noncharacter), else "?".
int glyph_text_or_stand_in(const font_record* f, int cid, std::uint32_t out[GLYPH_TEXT_MAX]);
// The same for a list of 16-bit units or values (a ToUnicode value).
int glyph_text_from_values(const int* values, int count, std::uint32_t out[GLYPH_TEXT_MAX]);
