#pragma once
// Type 3 fonts: glyphs drawn by running their /CharProcs procedures as small
// content streams under the font matrix, the text matrix and the current
// transformation, so that they become page objects (paths, images) like any
// other content. The text of such a font is kept as an invisible run in the
// substitute font the record holds, so that it can be searched, copied and
// saved; the procedures themselves are loaded once per glyph and kept.
//
// A procedure that shows text in a Type 3 font runs inside the form nesting
// bound, so a font drawing itself ends there.

class PdfObject;
class QPDFParser;
struct InterpreterState;
struct font_record;
struct matrix;

// Reads the Type 3 part of a font dictionary (a dictionary with /CharProcs)
// into f->type3; nothing for other fonts. `number` is the dictionary's object
// number (-1 when it is given directly).
void load_type3_font(QPDFParser* loader, font_record* f, PdfObject* fontDict, int number);
// Draws the glyph of `code` with glyph space placed by textRendering (the
// text rendering matrix of the glyph, text space to user space). The run
// being collected is left as it is.
void show_type3_glyph(QPDFParser* loader, InterpreterState* s, font_record* f, int code, matrix textRendering);
