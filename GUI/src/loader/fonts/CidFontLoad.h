#pragma once
// Composite fonts: a Type0 dictionary with one descendant CIDFont
// (CIDFontType0 or CIDFontType2), loaded into the same font record as the
// simple fonts. 0 or -1; on 0 the new record is stored through `out`.

class PdfObject;
class QPDFParser;
struct font_record;

int load_type0_font(QPDFParser* loader, font_record** out, PdfObject* type0);
// `encoding` and `toUnicode` are the Type0 dictionary's entries, resolved.
int load_cid_font(QPDFParser* loader, font_record** out, PdfObject* cidFont, PdfObject* encoding,
                  PdfObject* toUnicode);
