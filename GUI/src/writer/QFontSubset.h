#pragma once
// The glyphs of one document font that the written pages show, and what the
// font objects of the file need of them at the end of the document: a
// TrueType font file holding exactly those glyphs (renumbered in order of
// first use, outlines on a 2048-unit em), the CID width entries and the
// ToUnicode CMap.
//
// Outlines are read through FreeType from the document font's face: TrueType
// and CFF / Type 1 outlines (cubics reduced to quadratics) and one-bit bitmap
// glyphs (traced into contours). Of the face's own font file only its name
// and OS/2 tables are copied, when it is SFNT-based.
//
// The face belongs to the document font list and is shared with the page
// view. A subset never changes what the view relies on: glyphs are loaded
// through a size object of the subset's own (activated only while it reads,
// then the face's own size is active again) and with the face's transform
// ignored. Like the writer, a subset is used on the GUI thread only, the
// thread that paints with the same faces, so a face is never used on two
// threads at once.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

class QFontSubset {
public:
    // Reads the face's properties and adds glyph 0 (with no character).
    // `listedName` is the family the document font list gives the font: of
    // a font embedded in a PDF, the name the file gave it (subset tag and
    // all); empty when there is none.
    QFontSubset(FT_Face face, int fontIndex, int objectNumber, const QByteArray& listedName = QByteArray());

    QFontSubset(const QFontSubset&) = delete;
    QFontSubset& operator=(const QFontSubset&) = delete;

    // The code the content shows for `glyph` standing for `character` (a
    // Unicode code point, 0 for none): its index in the subset. A glyph is
    // appended the first time it is met for a character, which stays that
    // code's ToUnicode value; the same glyph met for another character gets
    // a code of its own, so that every use keeps its text. Glyph 0 shown for
    // a character is such a glyph too. Past bounds::kMaxSubsetGlyphs glyphs,
    // new codes are glyph 0.
    int addGlyph(int glyph, std::uint32_t character);
    // The same for a glyph that stands for more than one character (a
    // ligature): `more` follows `character` in its ToUnicode value and is
    // part of what tells its codes apart. `wantedWidth` (thousandths of an
    // em, when above 0) is the width the document gives the glyph: the width
    // entries give its code that width (glyph 0 met for a character takes it
    // as its advance too), and the glyph shown with another width gets a
    // code of its own.
    int addGlyph(int glyph, std::uint32_t character, const QList<std::uint32_t>& more, int wantedWidth = 0);
    int glyphCount() const { return int(glyphIds.size()); }
    // The advance the width entries will give `code` (a subset index),
    // thousandths of an em, exactly as widthArray() writes it; 0 for a code
    // past the subset or a glyph that does not load. Content that places
    // glyphs by their advances (TJ arrays) steps by it.
    int writtenWidth(int code);
    // An advance on the subset's em in thousandths of an em, rounded.
    static int thousandths(int subsetAdvance);

    // The TrueType file (empty when it cannot be built; see the warning).
    // Fills `widths`; run it before widthArray().
    QByteArray toTruetype();
    // "/DW w" when every glyph has the same advance, else "/W [...]": widths
    // in thousandths of an em, the document's width of a glyph shown with
    // one, else round(advance x 1000 / 2048).
    QByteArray widthArray() const;
    // The ToUnicode CMap: every glyph with a character, in blocks of at most
    // 100 entries; characters past the BMP as UTF-16 surrogate pairs.
    QByteArray createToUnicodeMap() const;

    // The name written in the font objects before the tag: the face's
    // PostScript name with blanks as "-"; for a face without one (a program
    // whose name table was left out), the listed name when it is made of the
    // characters a PostScript name allows, else a name made from the face's
    // family (or, failing that, "Font" and the object number). A subset tag
    // the name may carry (six capitals and "+") is left out.
    QByteArray fontName() const;
    // Whether name starts with a subset tag: six capital letters and "+".
    static bool isSubsetTagged(const QByteArray& name);
    // Whether name is one a PostScript font may have: 1 to 127 printable
    // ASCII characters, no blank or delimiter.
    static bool isPostscriptName(const QByteArray& name);

    // ---- values the font objects read ------------------------------------
    const int objectNumber;        // the Type0 font object
    const int fontIndex;           // document font index (part of the font key)
    QByteArray familyKey;          // the face's family name (part of the font key)
    QByteArray postscriptName;     // empty when the face has none
    QByteArray listedName;         // as given to the constructor
    QByteArray notice;             // of a Type 1 face's font information
    double unitsPerEm = 0;         // the face's (a bitmap face: its pixels per em)
    double bboxXMin = 0, bboxYMin = 0, bboxXMax = 0, bboxYMax = 0;  // face units, y up
    double ascent = 0;             // face units
    double descent = 0;            // face units, positive below the baseline
    double leading = 0;            // height - ascent - descent
    double lineWidth = 0;          // underline thickness, face units
    bool bold = false, italic = false;
    QList<int> glyphIds;               // face glyph of each subset glyph; [0] is glyph 0
    QList<std::uint32_t> characters;   // code point each subset glyph stands for (0 none)
    QHash<int, QList<std::uint32_t>> moreCharacters;  // subset glyph -> characters after its first
    QList<int> widths;                 // advances on the 2048 em, filled by toTruetype

private:
    FT_Face face;
    bool scalable = true;
    int strikeIndex = -1;           // a bitmap face: the strike read
    // (face glyph, document width or 0; the characters it stands for, the
    // first and `more`) -> the subset index showing it: one for each set of
    // characters it was met for, found at once however many a glyph has
    QHash<QPair<std::uint64_t, QList<std::uint32_t>>, int> indexOfGlyph;
    QHash<int, int> givenWidths;    // subset index -> document width, thousandths of an em
    QHash<int, int> missingWidths;  // subset index of glyph 0 with a character -> advance, thousandths of an em
    QHash<int, int> writtenWidths;  // subset index -> writtenWidth, once asked
    static std::uint64_t glyphKey(int glyph, int width)
    {
        return std::uint64_t(std::uint32_t(glyph)) << 32 | std::uint32_t(width);
    }
    // A document width the writer takes: above 0 and below an absurd size.
    static int takenWidth(int width) { return width > 0 && width <= 100000 ? width : 0; }
    // Sizes the face (inside an OwnSize) as toTruetype reads its glyphs:
    // one pixel per font unit, or the bitmap strike.
    bool sizeForReading();
    // The advance of the glyph just loaded, in face units (pixels of a strike).
    double loadedAdvance() const;
};
