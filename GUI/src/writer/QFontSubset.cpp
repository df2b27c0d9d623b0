// A font subset's glyph collection and its TrueType file: the face's
// properties, the glyphs read through FreeType, the tables and their
// checksums.
#include "QFontSubset.h"

#include "FontSubsetOutline.h"
#include "TrueTypeFile.h"
#include "input_bounds.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TYPE1_TABLES_H
#include FT_SIZES_H

namespace {

// Makes a size object of our own the face's active size for the lifetime of
// the guard, so that whatever size the page view set stays as it was.
class OwnSize {
public:
    explicit OwnSize(FT_Face face) : m_face(face), m_previous(face->size)
    {
        if (FT_New_Size(face, &m_own) != 0 || FT_Activate_Size(m_own) != 0) {
            if (m_own) FT_Done_Size(m_own);
            m_own = nullptr;
            if (m_previous) FT_Activate_Size(m_previous);
        }
    }
    ~OwnSize()
    {
        if (!m_own) return;
        if (m_previous) FT_Activate_Size(m_previous);
        FT_Done_Size(m_own);
    }
    OwnSize(const OwnSize&) = delete;
    OwnSize& operator=(const OwnSize&) = delete;
    bool ok() const { return m_own != nullptr; }

private:
    FT_Face m_face;
    FT_Size m_previous;
    FT_Size m_own = nullptr;
};

constexpr FT_Int32 kOutlineLoad = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM;
constexpr FT_Int32 kBitmapLoad = FT_LOAD_DEFAULT | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_MONOCHROME;

QByteArray sfntTable(FT_Face face, FT_ULong tag)
{
    if (!FT_IS_SFNT(face)) return QByteArray();
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0
        || length > FT_ULong(bounds::kMaxFontFileBytes))
        return QByteArray();
    QByteArray data(qsizetype(length), '\0');
    if (FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(data.data()), &length) != 0)
        return QByteArray();
    return data;
}

// The advance on the subset's em of a glyph the face lacks, from the room
// the document gives it (thousandths of an em).
std::uint16_t missingAdvance(int wanted)
{
    return std::uint16_t(std::min(65535, (wanted * kSubsetUnitsPerEm + 500) / 1000));
}

} // namespace

QFontSubset::QFontSubset(FT_Face face, int fontIndex, int objectNumber, const QByteArray& listedName)
    : objectNumber(objectNumber), fontIndex(fontIndex), listedName(listedName), face(face)
{
    glyphIds.append(0);
    characters.append(0);
    indexOfGlyph.insert({glyphKey(0, 0), {0}}, 0);
    if (!face) return;
    if (face->family_name) familyKey = QByteArray(face->family_name);
    if (const char* ps = FT_Get_Postscript_Name(face)) postscriptName = QByteArray(ps);
    PS_FontInfoRec info;
    if (FT_Get_PS_Font_Info(face, &info) == 0 && info.notice)
        notice = QByteArray(info.notice);
    bold = face->style_flags & FT_STYLE_FLAG_BOLD;
    italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
    scalable = FT_IS_SCALABLE(face);
    if (scalable) {
        unitsPerEm = face->units_per_EM;
        bboxXMin = face->bbox.xMin;
        bboxYMin = face->bbox.yMin;
        bboxXMax = face->bbox.xMax;
        bboxYMax = face->bbox.yMax;
        ascent = face->ascender;
        descent = -face->descender;
        leading = double(face->height) - face->ascender + face->descender;
        lineWidth = face->underline_thickness;
        return;
    }
    // A bitmap face: the strike the face is set to, else its first one; one
    // pixel is one unit.
    if (face->num_fixed_sizes <= 0 || !face->available_sizes) return;
    strikeIndex = 0;
    const FT_Pos current = face->size ? face->size->metrics.y_ppem : 0;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        if ((face->available_sizes[i].y_ppem + 32) / 64 == current) {
            strikeIndex = i;
            break;
        }
    }
    OwnSize size(face);
    if (!size.ok() || FT_Select_Size(face, strikeIndex) != 0) {
        strikeIndex = -1;
        return;
    }
    const FT_Size_Metrics& m = face->size->metrics;
    unitsPerEm = m.y_ppem;
    ascent = m.ascender / 64.0;
    descent = -m.descender / 64.0;
    leading = m.height / 64.0 - ascent - descent;
    bboxXMin = 0;
    bboxYMin = -descent;
    bboxXMax = std::trunc(m.max_advance / 64.0);
    bboxYMax = ascent;
    lineWidth = 0;
}

int QFontSubset::addGlyph(int glyph, std::uint32_t character)
{
    return addGlyph(glyph, character, {}, 0);
}

int QFontSubset::addGlyph(int glyph, std::uint32_t character, const QList<std::uint32_t>& more, int wantedWidth)
{
    const int width = takenWidth(wantedWidth);
    const QPair<std::uint64_t, QList<std::uint32_t>> key{glyphKey(glyph, width), QList<std::uint32_t>{character} + more};
    const auto found = indexOfGlyph.constFind(key);
    if (found != indexOfGlyph.constEnd())
        return found.value();
    if (glyphIds.size() >= bounds::kMaxSubsetGlyphs)
        return 0;
    const int index = int(glyphIds.size());
    glyphIds.append(glyph);
    characters.append(character);
    indexOfGlyph.insert(key, index);
    if (!more.isEmpty())
        moreCharacters.insert(index, more);
    // Glyph 0 shown for a character is a glyph the face lacks: its code
    // takes the room the document gives it as its own advance.
    if (width > 0 && glyph == 0 && character != 0)
        missingWidths.insert(index, width);
    else if (width > 0)
        givenWidths.insert(index, width);
    return index;
}

bool QFontSubset::isSubsetTagged(const QByteArray& name)
{
    if (name.size() < 7 || name[6] != '+')
        return false;
    for (int i = 0; i < 6; ++i)
        if (name[i] < 'A' || name[i] > 'Z')
            return false;
    return true;
}

bool QFontSubset::isPostscriptName(const QByteArray& name)
{
    // Printable ASCII without blanks and the PostScript delimiters; a
    // document may list a font under the path of its part instead.
    if (name.isEmpty() || name.size() > 127)
        return false;
    for (const char c : name)
        if (c <= ' ' || c > '~' || std::strchr("[](){}<>/%", c))
            return false;
    return true;
}

QByteArray QFontSubset::fontName() const
{
    // A name taken from a PDF may carry the subset tag of the file it came
    // from ("BRZMJG+CMTT12"); the writer adds its own tag, so the old one goes.
    auto untagged = [](const QByteArray& name) { return isSubsetTagged(name) ? name.mid(7) : name; };
    QByteArray name = untagged(postscriptName);
    if (name.isEmpty() && isPostscriptName(listedName)) name = untagged(listedName);
    if (name.isEmpty()) name = familyKey;
    if (name.isEmpty()) name = "Font" + QByteArray::number(objectNumber);
    name.replace(' ', '-');
    return name;
}

bool QFontSubset::sizeForReading()
{
    // One pixel per font unit: points in 26.6 are font units x 64.
    if (scalable)
        return FT_Set_Char_Size(face, 0, FT_F26Dot6(unitsPerEm * 64), 72, 72) == 0;
    return strikeIndex >= 0 && FT_Select_Size(face, strikeIndex) == 0;
}

double QFontSubset::loadedAdvance() const
{
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && scalable)
        return slot->linearHoriAdvance / 65536.0;
    return slot->advance.x / 64.0;
}

int QFontSubset::writtenWidth(int code)
{
    if (code < 0 || code >= glyphIds.size())
        return 0;
    const auto known = writtenWidths.constFind(code);
    if (known != writtenWidths.constEnd())
        return known.value();
    if (const auto given = givenWidths.constFind(code); given != givenWidths.constEnd())
        return given.value();
    int advance = 0;
    const auto missing = missingWidths.constFind(code);
    if (missing != missingWidths.constEnd()) {
        advance = missingAdvance(missing.value());
    } else if (face && unitsPerEm > 0) {
        // Read as toTruetype reads the glyph, rounded as its table holds it.
        OwnSize size(face);
        if (size.ok() && sizeForReading()
            && FT_Load_Glyph(face, FT_UInt(glyphIds[code]), scalable ? kOutlineLoad : kBitmapLoad) == 0)
            advance = makeTrueTypeGlyph(SubsetPath(), unitsPerEm, loadedAdvance(), 0).advance;
    }
    const int width = thousandths(advance);
    writtenWidths.insert(code, width);
    return width;
}

QByteArray QFontSubset::toTruetype()
{
    const int count = int(glyphIds.size());
    widths = QList<int>(count, 0);
    std::vector<TrueTypeGlyph> glyphs(static_cast<size_t>(count));
    if (face && unitsPerEm > 0) {
        OwnSize size(face);
        const bool sized = size.ok() && sizeForReading();
        for (int i = 0; sized && i < count; ++i) {
            const FT_UInt gid = FT_UInt(glyphIds[i]);
            if (FT_Load_Glyph(face, gid, scalable ? kOutlineLoad : kBitmapLoad) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            SubsetPath path;
            const double advance = loadedAdvance();
            double bearing = slot->metrics.horiBearingX / 64.0;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                path = pathFromOutline(slot->outline, 1.0 / 64.0);
            } else if (slot->format == FT_GLYPH_FORMAT_BITMAP && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                path = pathFromBitmap(slot->bitmap.buffer, int(slot->bitmap.width), int(slot->bitmap.rows),
                                      slot->bitmap.pitch, slot->bitmap_left, slot->bitmap_top);
                bearing = slot->bitmap_left;
            } else if (slot->format == FT_GLYPH_FORMAT_BITMAP && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // Anti-aliased strikes: the pixels at least half covered.
                path = pathFromGrayBitmap(slot->bitmap.buffer, int(slot->bitmap.width), int(slot->bitmap.rows),
                                          slot->bitmap.pitch, slot->bitmap_left, slot->bitmap_top);
                bearing = slot->bitmap_left;
            }
            glyphs[size_t(i)] = makeTrueTypeGlyph(path, unitsPerEm, advance, bearing);
        }
    }
    for (auto it = missingWidths.constBegin(); it != missingWidths.constEnd(); ++it) {
        if (it.key() < count)
            glyphs[size_t(it.key())].advance = missingAdvance(it.value());
    }

    // Vertical metrics on the subset's em like the outlines.
    const double s = unitsPerEm > 0 ? kSubsetUnitsPerEm / unitsPerEm : 0.0;
    TrueTypeFontInfo info;
    info.ascent = ascent * s;
    info.descent = descent * s;
    info.leading = leading * s;
    info.bold = bold;
    info.italic = italic;
    info.name = face ? sfntTable(face, TTAG_name) : QByteArray();
    info.notice = notice;
    info.family = familyKey;
    info.postscriptName = fontName();
    info.os2 = face ? sfntTable(face, TTAG_OS2) : QByteArray();
    return buildTrueTypeFont(glyphs, info, &widths);
}
