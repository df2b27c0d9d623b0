#pragma once
// Type 3 fonts as fonts of outlines: every glyph procedure of the font is
// run once, its fills, strokes and stencils gathered as the glyph's outline
// (GlyphCapture.h), and the outlines become a TrueType font (TrueTypeFile.h)
// that takes the place of the record's substitute font. Its glyphs are in
// the order of the codes, its advances the font's widths, its character map
// the text each code stands for (one character each, ligatures left out),
// so that such text is drawn, measured, edited, searched and saved as the
// text of any embedded font, and a glyph typed is the glyph the procedure
// draws.
//
// A font one of whose procedures cannot be gathered (an image, a shading,
// text, a colour of its own; see GlyphCapture.h), or whose glyphs pass the
// bounds of an outline, stays as it is: its procedures draw its glyphs.
// Runs on the thread that loads the page; the procedures run on an
// interpreter state of their own, so the page being run is not touched.

class PdfObject;
class QPDFParser;
struct font_record;

// True when f (a record with its Type 3 part read, load_type3_font) now
// draws with the outline font; false leaves the record as it was.
bool outline_type3_font(QPDFParser* loader, font_record* f, PdfObject* fontDict);
