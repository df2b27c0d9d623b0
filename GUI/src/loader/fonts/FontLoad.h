#pragma once
// Loading PDF fonts into font records: dispatch by /Subtype, simple fonts
// (Type1, MMType1, TrueType, Type3 and dictionaries without a known
// subtype), the font descriptor, embedded font files and ToUnicode.
// Composite fonts are in CidFontLoad.h, substitutes in FontSubstitute.h.
//
// Every function returns 0 or -1; on 0 a new record (one reference, the
// caller's) is stored through `out`. A failed load releases what it built.

#include "font_record.h"
#include "ResolvedObject.h"

#include <QByteArray>

class PdfObject;
class PdfParser;
class QPDFParser;

// 256 glyph names, one per code; an empty name means none.
struct GlyphNames {
    QByteArray names[256];
    bool empty = true;   // true for the CID fonts, which have no names
    // The font is ZapfDingbats (by its name), whose glyph names ("a1" ...)
    // are its own: their characters come from its list, not the Adobe one.
    bool dingbats = false;
};

int load_font(QPDFParser* loader, font_record** out, PdfObject* resources, PdfObject* fontDict);
int load_simple_font(QPDFParser* loader, font_record** out, PdfObject* fontDict);
// Reads the descriptor and gives the record its core font, embedded or a
// substitute. `collection` is empty for simple fonts.
int load_font_descriptor(QPDFParser* loader, font_record* f, PdfObject* descriptor,
                         const QByteArray& collection, const QByteArray& baseFont);
int load_embedded_font_file(QPDFParser* loader, font_record* f, PdfObject* fontFile);
// Makes the bytes of a font program the record's drawing font (the record
// keeps its own copy); 0, or -1 when the bytes are not a font the core reads.
int set_font_program(font_record* f, const QByteArray& data);
int load_to_unicode(QPDFParser* loader, font_record* f, const GlyphNames& names,
                    const QByteArray& collection, PdfObject* toUnicode);
// Copies a built-in encoding's names into `names`; other names change nothing.
void builtin_encoding_table(GlyphNames& names, const char* encodingName);
// Walks a /Differences array into `names`. Codes are clamped to 0..255.
void apply_differences(GlyphNames& names, const PdfObject* differences);

