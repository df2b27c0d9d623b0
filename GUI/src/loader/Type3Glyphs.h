#pragma once
// Type 3 fonts. A font whose procedures can all be gathered as outlines
// becomes a font of outlines when it is loaded (Type3Outlines.h), and its
// text is shown as any font's. The glyphs of any other font are drawn by
// running their /CharProcs procedures as small content streams under the
// font matrix, the text matrix and the current transformation, so that they
// become page objects (paths, images) like any other content; the text of
// such a font is kept as an invisible run in the substitute font the record
// holds, so that it can be searched, copied and saved. The procedures are
// loaded once per glyph and kept.
//
// A procedure that shows text in a Type 3 font runs inside the form nesting
// bound, so a font drawing itself ends there.

#include <memory>

class PdfObject;
class QPDFParser;
struct FormXObject;
struct InterpreterState;
struct font_record;
struct matrix;
struct type3_font;

// Reads the Type 3 part of a font dictionary (a dictionary with /CharProcs)
// into f->type3; nothing for other fonts. `number` is the dictionary's object
// number (-1 when it is given directly).
// `shownWith`: the resources the font was found in.
void load_type3_font(QPDFParser* loader, font_record* f, PdfObject* fontDict, int number, PdfObject* shownWith);
// Draws the glyph of `code` with glyph space placed by textRendering (the
// text rendering matrix of the glyph, text space to user space). The run
// being collected is left as it is.
void show_type3_glyph(QPDFParser* loader, InterpreterState* s, font_record* f, int code, matrix textRendering);
// The procedure of `code`, loaded at its first use and kept by the font;
// null when the code has none or it does not load.
FormXObject* type3_glyph_procedure(QPDFParser* loader, type3_font* t, int code);

// The resources the glyph procedures of a font run with: the font's
// /Resources, or for a font without them `shownWith` (the resources of the
// content that shows the glyphs, as a font of older files expects; may be
// null), and their /Font, read for one series of runs and released with
// the holder.
class Type3Resources {
public:
    Type3Resources(QPDFParser* loader, const type3_font* t, PdfObject* shownWith);
    ~Type3Resources();
    Type3Resources(const Type3Resources&) = delete;
    Type3Resources& operator=(const Type3Resources&) = delete;

    PdfObject* resources() const { return m_resources; }
    PdfObject* fonts() const { return m_fonts; }

private:
    std::unique_ptr<PdfObject> m_font;
    std::unique_ptr<PdfObject> m_ownedResources;
    std::unique_ptr<PdfObject> m_ownedFonts;
    PdfObject* m_resources = nullptr;
    PdfObject* m_fonts = nullptr;
};
