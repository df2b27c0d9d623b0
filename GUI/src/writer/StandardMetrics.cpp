/*
 * Looks a face up by exact name, with the table's first entry for unmatched names, and sums byte
 * widths scaled to a size.
 */
#include "StandardMetrics.h"

const StandardFontMetrics& standardFontMetrics(const QString& baseFont)
{
    int count = 0;
    const StandardFontMetrics* table = standardFontTable(&count);
    for (int i = 0; i < count; ++i)
        if (baseFont == QLatin1String(table[i].baseFont))
            return table[i];
    return table[0];
}

double standardTextWidth(const StandardFontMetrics& face, const QByteArray& bytes, double size)
{
    double units = 0;
    for (char c : bytes)
        units += face.widths[static_cast<unsigned char>(c)];
    // Widths summing to 1500 at size 12 give 18.
    return units * size / 1000.0;
}
