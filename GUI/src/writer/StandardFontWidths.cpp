/*
 * Finds a font's table by exact name and adds up its per-code advances, giving a width in ems.
 */
#include "StandardFontWidths.h"

namespace {

const StandardFontWidthTable& tableFor(const QString& baseFont)
{
    for (const StandardFontWidthTable& t : kStandardFontWidths)
        if (baseFont == QLatin1String(t.baseFont))
            return t;
    return kStandardFontWidths[4];   // Helvetica
}

} // namespace

double standardTextWidth(const QString& baseFont, const QByteArray& codes)
{
    const StandardFontWidthTable& t = tableFor(baseFont);
    double sum = 0;
    for (const char c : codes) {
        const int code = static_cast<unsigned char>(c);
        // The table starts at code 32, so code 65 reads widths[33]; lower codes would index before
        // it.
        const int w = code >= 32 ? t.widths[code - 32] : 0;
        sum += w > 0 ? w : 500;
    }
    return sum / 1000.0;
}
