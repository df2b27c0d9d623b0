// Finding the file behind a system font. Qt 6 no longer hands out the
// FreeType face of a QFont, so the font list asks fontconfig for the file
// that best matches the font's family, weight and style and opens it itself.

#include "DocFont.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

namespace {

int fontconfigSlant(QFont::Style style)
{
    switch (style) {
    case QFont::StyleItalic:
        return FC_SLANT_ITALIC;
    case QFont::StyleOblique:
        return FC_SLANT_OBLIQUE;
    case QFont::StyleNormal:
        break;
    }
    return FC_SLANT_ROMAN;
}

} // namespace

QString systemFontFile(const QFont& font, int* faceIndex)
{
    if (faceIndex)
        *faceIndex = 0;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return QString();
    const QByteArray family = font.family().toUtf8();
    if (!family.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    // Qt's weights are the OpenType ones (100 thin .. 900 black).
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(double(font.weight())));
    FcPatternAddInteger(pattern, FC_SLANT, fontconfigSlant(font.style()));
    // Only outline fonts can be measured and embedded.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    QString file;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match && result == FcResultMatch) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            file = QFile::decodeName(reinterpret_cast<const char*>(path));
            int index = 0;
            if (faceIndex && FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
                *faceIndex = index & 0xFFFF;  // the upper bits name a named instance
        }
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}
