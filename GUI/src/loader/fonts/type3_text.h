#pragma once
// The characters the codes of a Type 3 font stand for when its ToUnicode
// map says nothing of them, read from the glyph names of its encoding as
// text extractors read them:
//
// - A font whose every name is numeric, one or two letters followed by a
//   number ("a65", "g65", "G41", "65", "cb12"), names each glyph by its
//   character's code, as bitmap fonts of typeset documents do: the number is
//   that code, hexadecimal for the whole font when one of its numbers has a
//   hexadecimal letter ("a6c"), else decimal.
// - Any other font reads its names through the glyph list (glyph_names.h).
// - Where the name gives no character, or only a control character, the
//   code itself stands for its character (a Type 3 font's codes are most
//   often the letters they draw), unless the code is a control character
//   too.
//
// A code without a name has no glyph and no character.

#include <QByteArray>

#include <cstdint>

// names[c] is the name the encoding gives code c (empty for none); out[c]
// becomes its character, 0 for none.
void type3_name_text(const QByteArray names[256], std::uint32_t out[256]);
