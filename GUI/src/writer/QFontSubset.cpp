// A font subset's glyph collection and its TrueType file: the face's
// properties, the glyphs read through FreeType, the tables and their
// checksums.
#include "QFontSubset.h"

#include "FontSubsetOutline.h"
#include "input_bounds.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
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

void put16(QByteArray& out, int v)
{
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

void put32(QByteArray& out, std::uint32_t v)
{
    out += char((v >> 24) & 0xFF);
    out += char((v >> 16) & 0xFF);
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

std::uint32_t checksum(const QByteArray& data)
{
    std::uint32_t sum = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; i += 4) {
        std::uint32_t word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < n ? p[i + k] : 0);
        sum += word;
    }
    return sum;
}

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

struct Table {
    std::uint32_t tag;
    QByteArray data;
};

// The font file: table directory sorted by tag, each table padded to four
// bytes, and the head table's checksum adjustment making the whole file sum
// to 0xB1B0AFBA.
QByteArray bindFont(std::vector<Table> tables)
{
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const int count = int(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray font;
    put32(font, 0x00010000);
    put16(font, count);
    put16(font, 16 * power);
    put16(font, log2);
    put16(font, 16 * (count - power));
    std::uint32_t offset = std::uint32_t(12 + 16 * count);
    qsizetype headOffset = -1;
    for (const Table& t : tables) {
        put32(font, t.tag);
        put32(font, checksum(t.data));
        put32(font, offset);
        put32(font, std::uint32_t(t.data.size()));
        if (t.tag == TTAG_head) headOffset = offset;
        offset += (std::uint32_t(t.data.size()) + 3) & ~3u;
    }
    for (const Table& t : tables) {
        font += t.data;
        while (font.size() % 4) font += '\0';
    }
    if (headOffset >= 0) {
        const std::uint32_t adjust = 0xB1B0AFBAu - checksum(font);
        for (int k = 0; k < 4; ++k)
            font[headOffset + 8 + k] = char((adjust >> (24 - 8 * k)) & 0xFF);
    }
    return font;
}

// A format 0 name table: notice, family, subfamily, full name and
// PostScript name, for Windows Unicode English.
QByteArray makeNameTable(const QByteArray& notice, const QByteArray& family, const QByteArray& psName)
{
    const QString subfamily = QStringLiteral("Regular");
    const QList<QPair<int, QString>> records = {
        {0, QString::fromLatin1(notice)},
        {1, QString::fromLatin1(family)},
        {2, subfamily},
        {4, QString::fromLatin1(family)},
        {6, QString::fromLatin1(psName)},
    };
    QByteArray strings;
    QByteArray table;
    put16(table, 0);
    put16(table, int(records.size()));
    put16(table, 6 + 12 * int(records.size()));
    for (const auto& r : records) {
        QByteArray utf16;
        for (const QChar c : r.second)
            put16(utf16, c.unicode());
        put16(table, 3);
        put16(table, 1);
        put16(table, 0x0409);
        put16(table, r.first);
        put16(table, int(utf16.size()));
        put16(table, int(strings.size()));
        strings += utf16;
    }
    return table + strings;
}

} // namespace

QFontSubset::QFontSubset(FT_Face face, int fontIndex, int objectNumber)
    : objectNumber(objectNumber), fontIndex(fontIndex), face(face)
{
    glyphIds.append(0);
    characters.append(0);
    indexOfGlyph.insert(0, 0);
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
    // Characters the face has no glyph for are shown as glyph 0; each keeps
    // a code of its own, so that its text survives.
    if (glyph == 0 && character != 0) {
        const auto missing = indexOfMissing.constFind(character);
        if (missing != indexOfMissing.constEnd()) return missing.value();
        if (glyphIds.size() >= bounds::kMaxSubsetGlyphs) return 0;
        const int index = int(glyphIds.size());
        glyphIds.append(0);
        characters.append(character);
        indexOfMissing.insert(character, index);
        return index;
    }
    const auto found = indexOfGlyph.constFind(glyph);
    if (found != indexOfGlyph.constEnd()) return found.value();
    if (glyphIds.size() >= bounds::kMaxSubsetGlyphs) return 0;
    const int index = int(glyphIds.size());
    glyphIds.append(glyph);
    characters.append(character);
    indexOfGlyph.insert(glyph, index);
    return index;
}

int QFontSubset::addGlyph(int glyph, std::uint32_t character, const QList<std::uint32_t>& more, int wantedWidth)
{
    const bool missing = glyph == 0 && character != 0;
    const bool known = missing ? indexOfMissing.contains(character) : indexOfGlyph.contains(glyph);
    const int index = addGlyph(glyph, character);
    if (known || index <= 0)
        return index;
    if (!more.isEmpty())
        moreCharacters.insert(index, more);
    if (missing && wantedWidth > 0 && wantedWidth <= 100000)
        missingWidths.insert(index, wantedWidth);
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

QByteArray QFontSubset::fontName() const
{
    QByteArray name = postscriptName;
    // A face taken from a PDF may carry the subset tag of the file it came
    // from ("BRZMJG+CMTT12"); the writer adds its own tag, so the old one goes.
    if (isSubsetTagged(name)) name = name.mid(7);
    if (name.isEmpty()) name = familyKey;
    if (name.isEmpty()) name = "Font" + QByteArray::number(objectNumber);
    name.replace(' ', '-');
    return name;
}

QByteArray QFontSubset::toTruetype()
{
    const int count = int(glyphIds.size());
    widths = QList<int>(count, 0);
    std::vector<TrueTypeGlyph> glyphs(static_cast<size_t>(count));
    if (face && unitsPerEm > 0) {
        OwnSize size(face);
        bool sized = size.ok();
        if (sized && scalable) {
            // One pixel per font unit: points in 26.6 are font units x 64.
            sized = FT_Set_Char_Size(face, 0, FT_F26Dot6(unitsPerEm * 64), 72, 72) == 0;
        } else if (sized) {
            sized = strikeIndex >= 0 && FT_Select_Size(face, strikeIndex) == 0;
        }
        for (int i = 0; sized && i < count; ++i) {
            const FT_UInt gid = FT_UInt(glyphIds[i]);
            if (FT_Load_Glyph(face, gid, scalable ? kOutlineLoad : kBitmapLoad) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            SubsetPath path;
            double advance = slot->advance.x / 64.0;
            double bearing = slot->metrics.horiBearingX / 64.0;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                path = pathFromOutline(slot->outline, 1.0 / 64.0);
                if (scalable) advance = slot->linearHoriAdvance / 65536.0;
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
            glyphs[size_t(it.key())].advance =
                std::uint16_t(std::min(65535, (it.value() * kSubsetUnitsPerEm + 500) / 1000));
    }

    // Glyph data, hmtx and the head / hhea / maxp figures.
    int xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
    int maxPoints = 0, maxContours = 0, advanceMax = 0;
    int minLsb = 0, minRsb = 0, maxExtent = 0;
    bool anyContour = false;
    qsizetype dataTotal = 0;
    for (int i = 0; i < count; ++i) {
        const TrueTypeGlyph& g = glyphs[size_t(i)];
        widths[i] = g.advance;
        advanceMax = std::max<int>(advanceMax, g.advance);
        dataTotal += (g.data.size() + 3) & ~qsizetype(3);
        if (g.data.isEmpty()) continue;
        xMin = std::min<int>(xMin, g.xMin);
        yMin = std::min<int>(yMin, g.yMin);
        xMax = std::max<int>(xMax, g.xMax);
        yMax = std::max<int>(yMax, g.yMax);
        maxPoints = std::max(maxPoints, g.pointCount);
        maxContours = std::max(maxContours, g.contourCount);
        const int extent = g.leftSideBearing + (g.xMax - g.xMin);
        const int rsb = g.advance - extent;
        minLsb = anyContour ? std::min<int>(minLsb, g.leftSideBearing) : g.leftSideBearing;
        minRsb = anyContour ? std::min(minRsb, rsb) : rsb;
        maxExtent = anyContour ? std::max(maxExtent, extent) : extent;
        anyContour = true;
    }
    if (!anyContour) xMin = yMin = xMax = yMax = 0;
    const bool longOffsets = dataTotal >= 131072;

    QByteArray glyf, loca, hmtx;
    for (int i = 0; i < count; ++i) {
        const TrueTypeGlyph& g = glyphs[size_t(i)];
        longOffsets ? put32(loca, std::uint32_t(glyf.size())) : put16(loca, int(glyf.size() / 2));
        glyf += g.data;
        if (glyf.size() % 2) glyf += '\0';
        put16(hmtx, g.advance);
        put16(hmtx, g.leftSideBearing);
    }
    longOffsets ? put32(loca, std::uint32_t(glyf.size())) : put16(loca, int(glyf.size() / 2));

    QByteArray head;
    put32(head, 0x00010000);                 // version
    put32(head, 0x00010000);                 // font revision
    put32(head, 0);                          // checksum adjustment, set when bound
    put32(head, 0x5F0F3CF5);                 // magic
    put16(head, 0);                          // flags
    put16(head, kSubsetUnitsPerEm);
    put32(head, 0); put32(head, 0);          // created
    put32(head, 0); put32(head, 0);          // modified
    put16(head, xMin);
    put16(head, yMin);
    put16(head, xMax);
    put16(head, yMax);
    put16(head, (bold ? 1 : 0) | (italic ? 2 : 0));  // macStyle
    put16(head, 6);                          // lowest readable size
    put16(head, 0);                          // font direction hint
    put16(head, longOffsets ? 1 : 0);        // index-to-location format
    put16(head, 0);                          // glyph data format

    // Vertical metrics on the subset's em like the outlines.
    const double s = unitsPerEm > 0 ? kSubsetUnitsPerEm / unitsPerEm : 0.0;
    QByteArray hhea;
    put32(hhea, 0x00010000);
    put16(hhea, roundToInt16(ascent * s));
    put16(hhea, -roundToInt16(descent * s));
    put16(hhea, roundToInt16(leading * s));
    put16(hhea, advanceMax);
    put16(hhea, minLsb);
    put16(hhea, minRsb);
    put16(hhea, maxExtent);
    put16(hhea, 1);  // caret slope rise
    put16(hhea, 0);  // caret slope run
    put16(hhea, 0);  // caret offset
    for (int k = 0; k < 4; ++k) put16(hhea, 0);
    put16(hhea, 0);  // metric data format
    put16(hhea, count);

    QByteArray maxp;
    put32(maxp, 0x00010000);
    put16(maxp, count);
    put16(maxp, maxPoints);
    put16(maxp, maxContours);
    put16(maxp, 0);  // composite points
    put16(maxp, 0);  // composite contours
    put16(maxp, 1);  // zones
    for (int k = 0; k < 6; ++k) put16(maxp, 0);  // twilight .. stack elements
    put16(maxp, 0);  // instruction size
    put16(maxp, 0);  // component elements
    put16(maxp, 0);  // component depth

    std::vector<Table> tables = {{TTAG_head, head}, {TTAG_hhea, hhea}, {TTAG_maxp, maxp},
                                 {TTAG_glyf, glyf}, {TTAG_loca, loca}, {TTAG_hmtx, hmtx}};
    QByteArray name = face ? sfntTable(face, TTAG_name) : QByteArray();
    if (name.isEmpty()) name = makeNameTable(notice, familyKey, fontName());
    tables.push_back({TTAG_name, name});
    const QByteArray os2 = face ? sfntTable(face, TTAG_OS2) : QByteArray();
    if (!os2.isEmpty()) tables.push_back({TTAG_OS2, os2});
    return bindFont(std::move(tables));
}
