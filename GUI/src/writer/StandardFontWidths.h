#pragma once
// Advance widths of the 14 standard PDF fonts, for text the writer lays out
// itself (a push button's caption in the face made from its record).

#include <QByteArray>
#include <QString>

#include <cstdint>

struct StandardFontWidthTable {
    const char* baseFont;       // "Helvetica", "Times-Bold", ...
    std::uint16_t widths[224];  // codes 32 to 255, thousandths of an em; 0 none
};
// Generated from the fonts' metrics by make_standard_widths.py.
extern const StandardFontWidthTable kStandardFontWidths[14];

// The width of `codes` (character codes as the form's font of `baseFont`
// encodes them) at size 1: the sum of their advances in ems. A font that
// is not a standard one is measured as Helvetica; a code the font has no
// glyph for counts half an em.
double standardTextWidth(const QString& baseFont, const QByteArray& codes);
