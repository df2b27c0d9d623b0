#pragma once
// Fonts of XPS Glyphs elements: font parts loaded into core fonts (with the
// obfuscation of ".odttf" parts undone), the per-document font cache, the
// choice of character map, glyph metrics, and the layout of one glyph run
// (UnicodeString and Indices) into a text span.
//
// Threads: used by the XPS loader thread only, on the package it holds.

#include "font.h"
#include "package_part.h"
#include "text_span.h"

struct XpsContext;
struct XpsDocument;

// Advances in ems; the vertical origin is the ascender in ems.
struct XpsGlyphMetrics {
    float h_advance;
    float v_advance;
    float v_origin;
};

// A cached font of that part name (ASCII case ignored), with one more
// reference for the caller; null when none.
font* xps_lookup_font(XpsDocument* doc, const char* name);
// The cache keeps its own reference.
void xps_insert_font(XpsDocument* doc, const char* name, font* f);
// The font of a part: from the cache, else read, de-obfuscated when the name
// says ".odttf" / ".ODTTF", opened as face `face_index` and cached (a face
// past the first of a collection under "name#index", also its resource
// name). One reference for the caller; null when the part is missing or no font.
font* xps_load_font(XpsContext* ctx, XpsDocument* doc, const char* name, int face_index);

// Undoes the font obfuscation: the 32 hex digits of the part's file name are
// the key XORed over the first 32 bytes. Fewer digits, or fewer than 32
// bytes, leave the data unchanged.
void xps_deobfuscate_font(part_buffer* part);
// Makes the first Unicode-capable (else symbol, else Mac Roman) charmap
// current; otherwise the face keeps FreeType's choice.
void xps_select_charmap(font* f);
int xps_set_charmap(font* f, int index);
// Glyph id of a character (0 when the face has none); a symbol charmap also
// tries the character in the 0xF000 page.
int xps_encode_font_char(font* f, int code);
void xps_glyph_metrics(font* f, int glyph_id, XpsGlyphMetrics* out);

// Lays out one run: a new span (released by the caller) whose items carry
// glyph id, character and origin in the element's coordinates. The text is
// UTF-8; `indices` the Indices attribute or null. Every step consumes text,
// clusters give at most bounds::kMaxXpsGlyphsPerCluster glyphs and a run at
// most bounds::kMaxXpsGlyphsPerRun items (the rest is dropped with a log
// line). Cluster counts are UTF-16 code units, and every character of a
// cluster reaches the span: blanks opening a cluster of more characters than
// glyphs as word spaces (TEXT_WORD_SPACE_GLYPH) where its first glyph
// stands, the rest one a glyph, those left over as items of glyph -1 on the
// last glyph.
text_span* xps_layout_glyphs(font* f, float size, float origin_x, float origin_y, int sideways, int bidi_level,
                             const char* indices, const char* unicode);

// The small readers of the Indices text; each returns the position after
// what it read.
const char* xps_parse_glyph_number(const char* s, float* number);
const char* xps_parse_cluster_mapping(const char* s, int* code_count, int* glyph_count);
const char* xps_parse_glyph_index(const char* s, int* glyph_index);
const char* xps_parse_glyph_metrics(const char* s, float* advance, float* uofs, float* vofs);
