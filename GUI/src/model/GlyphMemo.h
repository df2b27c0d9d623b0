#pragma once
// Glyphs rendered once per thread and reused by every text run that measures
// or draws them. A glyph's bitmap depends only on the face, the 16.16
// transform, the glyph id and (for the images runs are drawn from) the width
// narrowing, the quarter-pixel phase and the colour; the same key always
// gives the same pixels, so the memo changes no result, only how often
// FreeType renders.
//
// A face's address may come back for another face once the first is
// released: the memo takes the face's client finalizer (FT_Face's generic,
// which nothing else here uses; a face whose generic is taken is not
// memoised), so that FT_Done_Face on any memoised face, by whoever frees it,
// makes every thread's memo empty itself at its next use. Each memo is
// bounded (entries and image bytes) and empties itself when full.

#include <QImage>
#include <QtGlobal>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

// A glyph's bitmap box at one transform (FreeType's bitmap_left, _top, the
// bitmap's width and rows); ok false when the glyph did not render.
struct GlyphBox {
    int width = 0, rows = 0, left = 0, top = 0;
    bool ok = false;
};

// A glyph's coverage in a run's colour at one phase, with its offset from
// the whole pixel of the origin to its top-left corner.
struct PhasedGlyph {
    QImage coverage;    // null for an empty glyph
    int left = 0, top = 0;
    bool ok = false;
};

struct GlyphBoxKey {
    FT_Face face;
    FT_Fixed xx, xy, yx, yy;
    int glyphId;
    bool operator==(const GlyphBoxKey&) const = default;
};

struct GlyphImageKey {
    FT_Face face;
    FT_Fixed xx, xy, yx, yy;
    int glyphId;
    int pdfWidth;
    int phase;          // phaseX * 16 + phaseY
    quint64 colour;     // QRgba64
    int colourModel;    // the colour model QColor holds it in
    bool operator==(const GlyphImageKey&) const = default;
};

// ---- outlines of one page paint ----
// Loading a glyph is most of what drawing it costs; its outline at a
// transform serves every quarter-pixel phase it is drawn at and the measure
// of its box. While a GlyphOutlineScope is open on a thread (a page being
// painted), the outlines stored on that thread are kept (FreeType outline
// glyphs, made with FT_Get_Glyph from the loaded slot) and freed when the
// outermost scope closes, while the faces they came from are still in use
// by the paint. With no scope open nothing is stored; nor is anything found
// once a memoised face was released after the scope opened. A bounded
// number are kept; past that glyphs are loaded each time.
class GlyphOutlineScope {
public:
    GlyphOutlineScope();
    ~GlyphOutlineScope();
    GlyphOutlineScope(const GlyphOutlineScope&) = delete;
    GlyphOutlineScope& operator=(const GlyphOutlineScope&) = delete;
};

// True while a scope is open on this thread and outlines may be stored.
bool glyphMemoKeepsOutlines();
// The outline stored for the key (owned by the scope, to be copied, never
// changed or freed), or null.
FT_Glyph glyphMemoFindOutline(const GlyphBoxKey& key);
// Takes the outline glyph: kept and true while a scope is open on this
// thread and there is room, else freed at once and false.
bool glyphMemoStoreOutline(const GlyphBoxKey& key, FT_Glyph outline);

// The calling thread's memo. Lookups give false (or a result with ok unset)
// for a glyph not yet stored.
bool glyphMemoFindBox(const GlyphBoxKey& key, GlyphBox* out);
void glyphMemoStoreBox(const GlyphBoxKey& key, const GlyphBox& box);
bool glyphMemoFindImage(const GlyphImageKey& key, PhasedGlyph* out);
void glyphMemoStoreImage(const GlyphImageKey& key, const PhasedGlyph& glyph);
// What this thread's memo has done since it was made: lookups that found a
// glyph and glyphs stored (for benchmarks and tests).
struct GlyphMemoCounts {
    qint64 hits = 0, stores = 0;
};
GlyphMemoCounts glyphMemoCounts();
