#pragma once
// The loader's view of one PDF font: the core font that draws the glyphs
// together with what turns the bytes of a shown string into glyphs and text
// (encoding CMap, CID-to-glyph mapping, ToUnicode information, writing mode,
// widths).
//
// Ownership: a record is counted (1 at creation). The core font, the three
// CMaps and the arrays belong to the record; the last font_record_release
// frees them. The core font is itself counted, and every text run that uses
// it holds a reference of its own, so a run may outlive the record.
// Records are made and used on the thread that runs the page.

#include "cmap_table.h"
#include "font.h"
#include "type3_font.h"

#include <cstdint>

struct hmetric {
    std::uint16_t lo, hi;
    std::int32_t width;        // thousandths of a text space unit
};

struct vmetric {
    std::uint16_t lo, hi;
    std::int16_t x, y, width;  // position vector and vertical advance
};

enum FontKind { FontKindUnknown = 0, FontKindType1 = 1, FontKindTrueType = 2 };

// How a glyph the font gives no text for is read (font_record::code_text):
// as "?", as the character its code stands for in WinAnsiEncoding (simple
// fonts), or as the character of its CID's own number (CID fonts of the
// Identity and UCS collections; one such font with a ToUnicode map gives a
// glyph the map leaves out no text at all).
enum CodeText { CodeTextNone = 0, CodeTextWinAnsi = 1, CodeTextUnicode = 2 };

// Descriptor flag bits read by the loaders.
enum FontFlag {
    FontFixedPitch = 1,
    FontSerif = 2,
    FontSymbolic = 4,
    FontItalic = 64,
    FontForceBold = 0x40000,
};

struct font_record {
    std::int32_t refs;
    struct font* font;                 // owned (one reference); null until a file loads
    std::int32_t flags;
    float italic_angle, ascent, descent, cap_height, x_height;
    float missing_width;
    std::int32_t substituted;          // the core font came from a substitute file
    cmap_table* encoding;              // codes -> CIDs, owned
    cmap_table* glyph_cmap;            // CID -> Unicode for the face's charmap, or null
    std::int32_t cid_to_gid_len;
    std::uint16_t* cid_to_gid;
    cmap_table* to_unicode;            // CID -> Unicode value(s), or null
    std::int32_t cid_to_ucs_len;
    std::uint32_t* cid_to_ucs;         // code -> Unicode value from its glyph name, 0 for none
    std::int32_t wmode;
    std::int32_t hmetric_count, hmetric_capacity;
    hmetric default_hmetric;
    hmetric* hmetrics;
    std::int32_t vmetric_count, vmetric_capacity;
    vmetric default_vmetric;
    vmetric* vmetrics;
    std::int32_t is_embedded;
    std::int32_t code_text;            // CodeText
    // The face's own advance of each CID as font_face_width read it, plus
    // one (0: not read yet); made at the first use.
    std::int32_t face_widths_len;
    std::uint16_t* face_widths;
    type3_font* type3;                 // a Type 3 font's glyph procedures, owned; null for others
};

font_record* font_record_create();
font_record* font_record_retain(font_record* f);
// Null does nothing.
void font_record_release(font_record* f);
// Bytes the record holds: the font program, its own CMaps (shared system
// CMaps not counted), glyph and Unicode tables and metrics.
std::int64_t font_record_bytes(const font_record* f);

FontKind font_kind_from_face(FT_Face face);
// Glyph of `code` in the face's selected charmap; when 0, of code + 0xF000;
// when still 0 and code is U+22EF, of U+2026.
unsigned face_char_index(FT_Face face, unsigned code);
unsigned font_cid_to_gid(const font_record* f, int cid);
// Advance of the glyph of `code` in 1/1000 em, with the face set to 1000
// units (see load_simple_font); 0 when the glyph cannot be loaded.
int glyph_advance(font_record* f, int code);
// The advance the face itself gives the glyph of `cid`, in 1/1000 em
// whatever the face's size (rounded, at most 65534); -1 for a face without
// an em or a glyph that does not load. Read once per CID and kept.
int font_face_width(font_record* f, int cid);
// The width the document gives `cid` where it differs from the face's own
// advance by more than a unit (a rounding), else 0: the advance a run keeps
// for a glyph of an embedded font, so that the font is written back with
// the widths the document set.
int font_document_width(font_record* f, int cid);

// Range appends stop at bounds::kMaxFontMetricRanges.
void font_add_hmetric(font_record* f, int lo, int hi, int width);
void font_add_vmetric(font_record* f, int lo, int hi, int x, int y, int width);
void font_sort_hmetrics(font_record* f);
void font_sort_vmetrics(font_record* f);
hmetric font_hmetric(const font_record* f, int cid);
vmetric font_vmetric(const font_record* f, int cid);
