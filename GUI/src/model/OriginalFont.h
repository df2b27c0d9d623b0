#pragma once
// A Type 3 font as the file holds it, kept beside the font of traced
// outlines that draws its glyphs in the window, so that a save writes the
// font back as it came (its dictionary, /CharProcs, /Resources, /Encoding,
// /Widths and /ToUnicode copied, re-encrypted with the saved file's key)
// and each run with the font's own codes, and every reader draws exactly
// the original glyphs.
//
// The outline font's glyph g stands for the font's code g - 1 (glyph 0
// draws nothing), so a run's glyph ids, typed letters included, give their
// codes back. What the outline font's em is in the font's text space is
// kept too: the run's glyph matrix divided by `emScale` is the matrix of
// the font's text space.
//
// Attached to the font's entry in the document font list (DocFont.h) when
// the entry is made; shared, and never changed once made.

#include "OriginalImage.h"

#include <memory>

struct OriginalFont {
    // The font dictionary and the streams it names; null when the font
    // could not be described for copying (the save then writes it from
    // what was loaded).
    OriginalImagePtr copied;
    // Text space units one em of the outline font stands for; negative for
    // a font whose glyphs advance to the left, set on an em turned half
    // round.
    float emScale = 1.0f;
    // Glyph space to text space (/FontMatrix).
    float fontMatrix[6] = {0.001f, 0, 0, 0.001f, 0, 0};
    // Advance of each code in glyph space (/Widths), 0 for a code without one.
    float widths[256] = {};

    // The code the outline font's glyph stands for; -1 for none.
    static int codeOfGlyph(int glyph) { return glyph >= 1 && glyph <= 256 ? glyph - 1 : -1; }
};

using OriginalFontPtr = std::shared_ptr<const OriginalFont>;
