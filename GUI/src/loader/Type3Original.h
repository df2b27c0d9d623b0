#pragma once
// The record a save writes a Type 3 font back from (OriginalFont.h): the
// font dictionary and the streams it names as the file stores them, what
// the outline font's em stands for, the font matrix and the widths of
// every code. Made once per font, when it loads (its em already fixed);
// nothing of the streams' data is read here.

#include "OriginalFont.h"

class PdfObject;
class QPDFParser;
struct font_record;

// The record of f (a Type 3 font, its Type 3 part read and its em fixed)
// from its dictionary `fontDict` with object number `number` (0 or less
// when given directly). Null when f is not such a font. The record's `copied` is null
// when the dictionary cannot be copied; the rest is there all the same.
// A font without /Resources of its own is copied with those entries of
// `shownWith` (the resources it was found in) that its procedures name.
OriginalFontPtr read_type3_original(QPDFParser* loader, font_record* f, PdfObject* fontDict, int number,
                                    PdfObject* shownWith);
