#pragma once
// Type 3 fonts as fonts of outlines. A glyph is traced when it is first
// shown: its procedure is run once, its fills, strokes and stencils gathered
// as the glyph's outline (GlyphCapture.h), and the outlines traced so far
// become a TrueType font (TrueTypeFile.h) that takes the place of the
// record's core font. In every program made, the glyph of code c is glyph
// c + 1 with the code's width as its advance, and the character map holds
// the text each traced code stands for (one character each, ligatures left
// out), so that such text is drawn, measured, edited, searched and saved as
// the text of any embedded font, and a glyph typed is the glyph the
// procedure draws. The em is fixed when the font loads (type3_font::em_scale).
//
// A glyph that cannot be gathered (an image, a shading, text, a colour or
// opacity of its own; see GlyphCapture.h), that passes the bounds of an
// outline or does not fit the em, stays as it is: its procedure draws it.
// So does every glyph first shown once the font's tracing work has reached
// bounds::kMaxType3TraceWork.
//
// Runs on the thread that loads the pages; the procedures run on an
// interpreter state of their own, outside the page's operator count, so
// the page being run is not touched. A program once made is never changed:
// a new one is made with each glyph traced, under the same names with a
// program id of its own (font.h), so runs made before keep theirs.

class PdfObject;
class QPDFParser;
struct Type3Outliner;
struct font_record;

// Readies tracing for f (a record with its Type 3 part read,
// load_type3_font): fixes the em from the font's widths and box. Nothing is
// traced and the core font stays as it is.
void prepare_type3_outlines(QPDFParser* loader, font_record* f, PdfObject* fontDict);
// Traces the glyphs of the codes the string shows that were not tried yet;
// when any became an outline, f's core font is made again with it.
// `shownWith`: the resources of the content showing them (see
// Type3Resources).
void trace_type3_codes(QPDFParser* loader, font_record* f, const unsigned char* bytes, int length,
                       PdfObject* shownWith);
// Null does nothing.
void type3_outliner_release(Type3Outliner* o);
