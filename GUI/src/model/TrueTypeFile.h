#pragma once
// TrueType font files made from glyph records (FontSubsetOutline.h): the
// tables every font the program makes shares (head, hhea, maxp, glyf, loca,
// hmtx, name), bound into one file with the directory and checksums, and,
// for a font that is drawn and typed with rather than only written, a
// Unicode character map, a post table and OS/2 metrics.
//
// Plain functions; nothing keeps state. The glyph list starts with glyph 0.

#include "FontSubsetOutline.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstdint>
#include <vector>

struct TrueTypeFontInfo {
    // Vertical metrics on the 2048 em, y up (descent positive below the
    // baseline).
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    bool bold = false;
    bool italic = false;
    // The name table: `name` as it is when given, else one made of the
    // notice, family and PostScript name.
    QByteArray name;
    QByteArray notice;
    QByteArray family;
    QByteArray postscriptName;
    // The OS/2 table as it is when given; made from the metrics when
    // `makeOs2` is set; else none.
    QByteArray os2;
    bool makeOs2 = false;
    // The maker named in a made OS/2 table (four bytes).
    QByteArray vendor = QByteArrayLiteral("QLKM");
    // (character, glyph) pairs of a Unicode character map; none when empty.
    // With a character map a post table without names is written too.
    QList<QPair<std::uint32_t, int>> characters;
};

// The maker named by fonts of glyphs traced from drawings (Type 3 glyph
// procedures): their glyphs stand for pictures and fills, and one thinner
// than a pixel is drawn a pixel wide, as pictures are.
inline constexpr char kTracedGlyphsVendor[] = "QLK3";

// The font file of the glyphs. `widths` (when given) receives each glyph's
// advance on the 2048 em.
QByteArray buildTrueTypeFont(const std::vector<TrueTypeGlyph>& glyphs, const TrueTypeFontInfo& info,
                             QList<int>* widths = nullptr);
