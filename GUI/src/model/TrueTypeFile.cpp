// The tables of a TrueType file and their binding (TrueTypeFile.h).
#include "TrueTypeFile.h"

#include <QString>

#include <algorithm>
#include <cmath>

#include FT_TRUETYPE_TAGS_H

namespace {

// Appends the low 16 bits, high byte first, as TrueType stores numbers. Negative values come out
// in two's complement: -12 is written as FF F4.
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

// Sums the data as big-endian 32-bit words, wrapping on overflow. Bytes missing from the last word
// count as zero, so a table gives the same sum with or without its padding: 00 01 00 00 02 gives
// 0x02010000.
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
    // The largest power of two not above the table count feeds the directory's binary search
    // fields. Ten tables give power 8 and log2 3, so the fields are 128, 3 and 32.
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
    // Table data starts after the 12-byte header and one 16-byte entry for each table: at 172 for
    // ten tables.
    std::uint32_t offset = std::uint32_t(12 + 16 * count);
    qsizetype headOffset = -1;
    for (const Table& t : tables) {
        put32(font, t.tag);
        put32(font, checksum(t.data));
        put32(font, offset);
        // The entry holds the length without padding, while the offset advances by the padded
        // size: a head table of 54 bytes takes 56. This must agree with the padding loop below.
        put32(font, std::uint32_t(t.data.size()));
        if (t.tag == TTAG_head) headOffset = offset;
        offset += (std::uint32_t(t.data.size()) + 3) & ~3u;
    }
    for (const Table& t : tables) {
        font += t.data;
        while (font.size() % 4) font += '\0';
    }
    // The sum has to be taken while the adjustment, at byte 8 of head, is still zero, and after
    // everything else is in place; any later change to the font would make it wrong.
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
    // Name ids stand in rising order because the format wants its records sorted. The family text
    // also serves as the full name, id 4.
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
    // Where the strings start: after the 6-byte header and the 12-byte records, at 66 for five
    // records. The string offsets in the records count from there.
    put16(table, 6 + 12 * int(records.size()));
    for (const auto& r : records) {
        QByteArray utf16;
        for (const QChar c : r.second)
            put16(utf16, c.unicode());
        put16(table, 3);
        put16(table, 1);
        put16(table, 0x0409);
        put16(table, r.first);
        // Length in bytes, not characters: "Regular" gives 14. The offset that follows is read
        // before this string is appended.
        put16(table, int(utf16.size()));
        put16(table, int(strings.size()));
        strings += utf16;
    }
    return table + strings;
}

// A Windows Unicode character map: format 4 for the characters of the Basic
// Multilingual Plane (one segment a character), and format 12 for all of
// them when some lie past it. The first glyph given a character keeps it.
QByteArray makeCmapTable(QList<QPair<std::uint32_t, int>> characters)
{
    // A stable sort keeps equal characters in the order they were given, which is what lets the
    // first glyph win below.
    std::stable_sort(characters.begin(), characters.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QPair<std::uint32_t, int>> unique;
    for (const auto& c : std::as_const(characters)) {
        // Drops character 0, values past the Unicode range, and glyph numbers that are 0 or need
        // more than 16 bits.
        if (c.first == 0 || c.first > 0x10FFFF || c.second <= 0 || c.second > 0xFFFF)
            continue;
        if (unique.isEmpty() || unique.last().first != c.first)
            unique.append(c);
    }
    QList<QPair<std::uint32_t, int>> bmp;
    for (const auto& c : std::as_const(unique)) {
        // 0xFFFF is kept out because format 4 needs it for its closing segment; a font that maps
        // it therefore gets a format 12 map as well.
        if (c.first < 0xFFFF)
            bmp.append(c);
    }
    const bool wide = bmp.size() != unique.size();

    QByteArray format4;
    // One more than the characters, for the closing 0xFFFF segment.
    const int segments = int(bmp.size()) + 1;
    int power = 1, log2 = 0;
    while (power * 2 <= segments) {
        power *= 2;
        ++log2;
    }
    put16(format4, 4);
    put16(format4, 16 + 8 * segments);
    put16(format4, 0);
    put16(format4, 2 * segments);
    put16(format4, 2 * power);
    put16(format4, log2);
    put16(format4, 2 * segments - 2 * power);
    for (const auto& c : std::as_const(bmp))
        put16(format4, int(c.first));
    // Ends the list of last characters; the zero after it is the reserved field before the list of
    // first characters. Both lists hold the same values, since each segment covers one character.
    put16(format4, 0xFFFF);
    put16(format4, 0);
    for (const auto& c : std::as_const(bmp))
        put16(format4, int(c.first));
    put16(format4, 0xFFFF);
    // The reader adds this delta to the character modulo 65536. Character 65 with glyph 3 stores
    // 0xFFC2, and 65 + 0xFFC2 wraps round to 3.
    for (const auto& c : std::as_const(bmp))
        put16(format4, (c.second - int(c.first)) & 0xFFFF);
    // Delta 1 takes the closing 0xFFFF to glyph 0. The zero range offsets that follow tell the
    // reader to use the deltas alone.
    put16(format4, 1);
    for (int i = 0; i < segments; ++i)
        put16(format4, 0);

    QByteArray format12;
    if (wide) {
        put16(format12, 12);
        put16(format12, 0);
        put32(format12, std::uint32_t(16 + 12 * unique.size()));
        put32(format12, 0);
        put32(format12, std::uint32_t(unique.size()));
        // Each group is first character, last character and first glyph, so a group of one
        // character names it twice.
        for (const auto& c : std::as_const(unique)) {
            put32(format12, c.first);
            put32(format12, c.first);
            put32(format12, std::uint32_t(c.second));
        }
    }

    QByteArray table;
    const int count = wide ? 2 : 1;
    put16(table, 0);
    put16(table, count);
    put16(table, 3);
    put16(table, 1);
    // Offsets count from the start of the cmap table, past its 4-byte header and 8-byte records:
    // 12 with one map, 20 with two. The format 12 map follows the format 4 one directly.
    put32(table, std::uint32_t(4 + 8 * count));
    if (wide) {
        put16(table, 3);
        put16(table, 10);
        put32(table, std::uint32_t(4 + 8 * count + format4.size()));
    }
    return table + format4 + format12;
}

// A post table of version 3: no glyph names.
QByteArray makePostTable(bool italic, int underlineThickness)
{
    QByteArray table;
    put32(table, 0x00030000);
    // The angle is a signed 16.16 fixed-point number in degrees, so -12 is stored as 0xFFF40000.
    put32(table, italic ? std::uint32_t(-12) << 16 : 0);   // italic angle
    // The position is negative because the underline lies below the baseline: a thickness of 50
    // puts it at -100.
    put16(table, -underlineThickness * 2);
    put16(table, underlineThickness);
    for (int k = 0; k < 5; ++k)
        put32(table, 0);
    return table;
}

// An OS/2 table of version 1 from the font's metrics.
QByteArray makeOs2Table(const TrueTypeFontInfo& info, int averageWidth, const QList<QPair<std::uint32_t, int>>& characters)
{
    // The table has 16 bits for each of these, so they are capped when written: characters 0x41
    // and 0x1F600 give 0x41 and 0xFFFF.
    std::uint32_t first = 0xFFFF, last = 0;
    for (const auto& c : characters) {
        first = std::min(first, c.first);
        last = std::max(last, c.first);
    }
    // Without characters the range is the space alone, instead of the reversed starting values.
    if (characters.isEmpty())
        first = last = 0x20;
    const int ascent = roundToInt16(info.ascent);
    const int descent = roundToInt16(info.descent);
    QByteArray t;
    put16(t, 1);                                   // version
    put16(t, averageWidth);
    put16(t, info.bold ? 700 : 400);               // weight
    put16(t, 5);                                   // width: medium
    put16(t, 0);                                   // embedding: installable
    for (int k = 0; k < 4; ++k)
        put16(t, k % 2 ? 140 : 650);               // subscript size, offsets
    for (int k = 0; k < 4; ++k)
        put16(t, k % 2 ? 480 : 650);               // superscript size, offsets
    put16(t, 100);                                 // strikeout size
    put16(t, 530);                                 // strikeout position
    put16(t, 0);                                   // family class
    t += QByteArray(10, '\0');                     // panose
    for (int k = 0; k < 4; ++k)
        put32(t, 0);                               // Unicode ranges
    // The field is exactly four bytes: shorter vendor names are filled with spaces, longer ones
    // cut.
    t += (info.vendor + QByteArray(4, ' ')).left(4); // vendor
    // Bit 0 is italic, bit 5 bold, and bit 6 regular, which is set only when neither of the others
    // is: bold italic gives 0x21.
    put16(t, (info.italic ? 1 : 0) | (info.bold ? 0x20 : 0) | (!info.bold && !info.italic ? 0x40 : 0));
    put16(t, int(std::min<std::uint32_t>(first, 0xFFFF)));
    put16(t, int(std::min<std::uint32_t>(last, 0xFFFF)));
    put16(t, ascent);
    // info.descent counts downwards as positive, while this field wants it negative. The Windows
    // descent below is unsigned and keeps the positive form, with anything under zero raised to 0.
    put16(t, -descent);
    put16(t, roundToInt16(info.leading));
    put16(t, std::max(ascent, 0));
    put16(t, std::max(descent, 0));
    put32(t, 1);                                   // code pages: Latin 1
    put32(t, 0);
    return t;
}

} // namespace

// Works in two passes over the glyphs: the first gathers widths, extremes and the total size,
// which decides the offset format; the second lays out glyf, loca and hmtx together so that one
// index means the same glyph in all three.
QByteArray buildTrueTypeFont(const std::vector<TrueTypeGlyph>& glyphs, const TrueTypeFontInfo& info,
                             QList<int>* widths)
{
    const int count = int(glyphs.size());
    if (widths)
        *widths = QList<int>(count, 0);

    // Glyph data, hmtx and the head / hhea / maxp figures.
    int xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
    int maxPoints = 0, maxContours = 0, advanceMax = 0;
    int minLsb = 0, minRsb = 0, maxExtent = 0;
    bool anyContour = false;
    qsizetype dataTotal = 0;
    long long advanceSum = 0;
    int advanceCount = 0;
    for (int i = 0; i < count; ++i) {
        const TrueTypeGlyph& g = glyphs[size_t(i)];
        if (widths)
            (*widths)[i] = g.advance;
        // Only positive advances enter the average for OS/2, so zero-width glyphs don't pull it
        // down.
        if (g.advance > 0) {
            advanceSum += g.advance;
            ++advanceCount;
        }
        advanceMax = std::max<int>(advanceMax, g.advance);
        // Rounded to four bytes though glyf below pads only to two, so the total is never less
        // than the real size.
        dataTotal += (g.data.size() + 3) & ~qsizetype(3);
        // A glyph without an outline, such as a space, counts for the advances but has no box or
        // bearings to measure.
        if (g.data.isEmpty()) continue;
        xMin = std::min<int>(xMin, g.xMin);
        yMin = std::min<int>(yMin, g.yMin);
        xMax = std::max<int>(xMax, g.xMax);
        yMax = std::max<int>(yMax, g.yMax);
        maxPoints = std::max(maxPoints, g.pointCount);
        maxContours = std::max(maxContours, g.contourCount);
        // With a bearing of 50, a box from 100 to 500 and an advance of 600, the extent is 450 and
        // the right bearing 150.
        const int extent = g.leftSideBearing + (g.xMax - g.xMin);
        const int rsb = g.advance - extent;
        // The first outline sets the value outright; compared with the initial 0, a smallest
        // bearing of 40 would be lost.
        minLsb = anyContour ? std::min<int>(minLsb, g.leftSideBearing) : g.leftSideBearing;
        minRsb = anyContour ? std::min(minRsb, rsb) : rsb;
        maxExtent = anyContour ? std::max(maxExtent, extent) : extent;
        anyContour = true;
    }
    // Replaces the extreme starting values, which no glyph has narrowed.
    if (!anyContour) xMin = yMin = xMax = yMax = 0;
    // Short offsets are stored halved in 16 bits and reach 65535 * 2 = 131070, so from 131072
    // bytes the long form is used.
    const bool longOffsets = dataTotal >= 131072;

    QByteArray glyf, loca, hmtx;
    for (int i = 0; i < count; ++i) {
        const TrueTypeGlyph& g = glyphs[size_t(i)];
        // The offset is taken before the glyph is appended; an empty glyph thus shares its offset
        // with the next one, which marks it as having no data.
        longOffsets ? put32(loca, std::uint32_t(glyf.size())) : put16(loca, int(glyf.size() / 2));
        glyf += g.data;
        // Keeps every offset even, so halving it for the short form loses nothing.
        if (glyf.size() % 2) glyf += '\0';
        put16(hmtx, g.advance);
        put16(hmtx, g.leftSideBearing);
    }
    // One entry past the last glyph, because a glyph's length is the difference between two
    // neighbouring offsets.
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
    put16(head, (info.bold ? 1 : 0) | (info.italic ? 2 : 0));  // macStyle
    put16(head, 6);                          // lowest readable size
    put16(head, 0);                          // font direction hint
    put16(head, longOffsets ? 1 : 0);        // index-to-location format
    put16(head, 0);                          // glyph data format

    QByteArray hhea;
    put32(hhea, 0x00010000);
    put16(hhea, roundToInt16(info.ascent));
    put16(hhea, -roundToInt16(info.descent));
    put16(hhea, roundToInt16(info.leading));
    put16(hhea, advanceMax);
    put16(hhea, minLsb);
    put16(hhea, minRsb);
    put16(hhea, maxExtent);
    put16(hhea, 1);  // caret slope rise
    put16(hhea, 0);  // caret slope run
    put16(hhea, 0);  // caret offset
    for (int k = 0; k < 4; ++k) put16(hhea, 0);
    put16(hhea, 0);  // metric data format
    // Equal to the glyph count, as hmtx holds a full advance and bearing pair for each glyph.
    put16(hhea, count);

    QByteArray maxp;
    put32(maxp, 0x00010000);
    put16(maxp, count);
    put16(maxp, maxPoints);
    put16(maxp, maxContours);
    put16(maxp, 0);  // composite points
    put16(maxp, 0);  // composite contours
    put16(maxp, 1);  // zones
    for (int k = 0; k < 5; ++k) put16(maxp, 0);  // twilight points .. stack elements
    put16(maxp, 0);  // instruction size
    put16(maxp, 0);  // component elements
    put16(maxp, 0);  // component depth

    std::vector<Table> tables = {{TTAG_head, head}, {TTAG_hhea, hhea}, {TTAG_maxp, maxp},
                                 {TTAG_glyf, glyf}, {TTAG_loca, loca}, {TTAG_hmtx, hmtx}};
    // A name table handed in is used as it is; otherwise one is built from the notice and names.
    // An OS/2 table handed in likewise wins, but without one it is built only when makeOs2 asks
    // for it.
    tables.push_back({TTAG_name, !info.name.isEmpty() ? info.name
                                                      : makeNameTable(info.notice, info.family, info.postscriptName)});
    if (!info.os2.isEmpty())
        tables.push_back({TTAG_OS2, info.os2});
    else if (info.makeOs2)
        tables.push_back({TTAG_OS2, makeOs2Table(info, advanceCount ? int(advanceSum / advanceCount) : 0,
                                                 info.characters)});
    // Without characters the font gets neither a cmap nor a post table.
    if (!info.characters.isEmpty()) {
        tables.push_back({TTAG_cmap, makeCmapTable(info.characters)});
        tables.push_back({TTAG_post, makePostTable(info.italic, std::max(1, kSubsetUnitsPerEm / 20))});
    }
    // The order in which tables were added doesn't matter, since bindFont sorts them.
    return bindFont(std::move(tables));
}
