// The CID width entries and the ToUnicode CMap of a font subset.
#include "QFontSubset.h"

#include "ByteStream.h"
#include "FontSubsetOutline.h"
#include "NumberFormat.h"

namespace {

// A run of equal values this long or longer is written as a range.
constexpr int kMinRangeLength = 10;
// Entries per bfrange block (the CMap limit).
constexpr int kEntriesPerBlock = 100;

QByteArray hex4(std::uint16_t v)
{
    char buffer[kNumberBufferSize];
    return QByteArray(toHexDigits(v, buffer));
}

// A character as the hex digits of its UTF-16 form: four, or eight for a
// surrogate pair.
QByteArray utf16Hex(std::uint32_t c)
{
    if (c < 0x10000) return hex4(std::uint16_t(c));
    const std::uint32_t v = c - 0x10000;
    return hex4(std::uint16_t(0xD800 + (v >> 10))) + hex4(std::uint16_t(0xDC00 + (v & 0x3FF)));
}

} // namespace

int QFontSubset::thousandths(int advance)
{
    return int((std::int64_t(advance) * 1000 + kSubsetUnitsPerEm / 2) / kSubsetUnitsPerEm);
}

QByteArray QFontSubset::widthArray() const
{
    QByteArray out;
    ByteStream s(&out);
    const int n = int(widths.size());
    if (n == 0) return out;
    QList<int> w(n);
    for (int i = 0; i < n; ++i) w[i] = givenWidths.value(i, thousandths(widths[i]));
    bool allEqual = true;
    for (int i = 1; i < n && allEqual; ++i) allEqual = w[i] == w[0];
    if (allEqual && w[0] > 0) {
        s << "/DW " << w[0];
        return out;
    }
    s << "/W [";
    int g = 0;
    while (g < n) {
        // The run from g: single widths until a stretch of equal widths long
        // enough to be written as a range, or the end.
        int rangeStart = -1;
        int k = g;
        while (k < n) {
            int e = k;
            while (e + 1 < n && w[e + 1] == w[k]) ++e;
            if (e - k + 1 >= kMinRangeLength) {
                rangeStart = k;
                break;
            }
            k = e + 1;
        }
        const int singlesEnd = rangeStart < 0 ? n : rangeStart;
        if (singlesEnd > g) {
            s << g << "[";
            for (int i = g; i < singlesEnd; ++i) s << w[i];
            s << "]\n";
        }
        if (rangeStart < 0) break;
        int e = rangeStart;
        while (e + 1 < n && w[e + 1] == w[rangeStart]) ++e;
        s << rangeStart << e << w[rangeStart] << "\n";
        g = e + 1;
    }
    s << "]\n";
    return out;
}

QByteArray QFontSubset::createToUnicodeMap() const
{
    QByteArray out(
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\n"
        "endcodespacerange\n");
    QByteArray block("<0000> <0000> <0000>\n");
    int entries = 1;
    auto addEntry = [&](const QByteArray& entry) {
        block += entry;
        if (++entries == kEntriesPerBlock) {
            out += QByteArray::number(entries) + " beginbfrange\n" + block + "endbfrange\n";
            block.clear();
            entries = 0;
        }
    };

    const int n = int(characters.size());
    int g = 1;
    while (g < n) {
        if (characters[g] == 0) {
            ++g;
            continue;
        }
        // A glyph of several characters (a ligature) is an entry of its own.
        if (const auto more = moreCharacters.constFind(g); more != moreCharacters.constEnd()) {
            QByteArray value = utf16Hex(characters[g]);
            for (std::uint32_t c : more.value())
                value += utf16Hex(c);
            addEntry("<" + hex4(std::uint16_t(g)) + "> <" + hex4(std::uint16_t(g)) + "> <" + value + ">\n");
            ++g;
            continue;
        }
        // A run shares the high byte of its codes and has characters
        // throughout; inside it, a stretch of consecutive characters long
        // enough is written as ranges.
        int end = g;
        while (end + 1 < n && characters[end + 1] != 0 && !moreCharacters.contains(end + 1)
               && ((end + 1) >> 8) == (g >> 8))
            ++end;
        int stretch = -1;
        for (int k = g; k <= end;) {
            int e = k;
            while (e + 1 <= end && characters[e + 1] == characters[e] + 1) ++e;
            if (e - k + 1 >= kMinRangeLength) {
                stretch = k;
                break;
            }
            k = e + 1;
        }
        const int singlesEnd = stretch < 0 ? end + 1 : stretch;
        if (singlesEnd > g) {
            QByteArray entry = "<" + hex4(std::uint16_t(g)) + "> <" + hex4(std::uint16_t(singlesEnd - 1)) + "> ";
            if (singlesEnd - g == 1) {
                entry += "<" + utf16Hex(characters[g]) + ">\n";
            } else {
                entry += "[";
                for (int i = g; i < singlesEnd; ++i) entry += "<" + utf16Hex(characters[i]) + "> ";
                entry += "]\n";
            }
            addEntry(entry);
        }
        if (stretch < 0) {
            g = end + 1;
            continue;
        }
        int e = stretch;
        while (e + 1 <= end && characters[e + 1] == characters[e] + 1) ++e;
        // Pieces whose characters stay within one block of 256, so that only
        // the last byte of the destination changes along a range.
        for (int k = stretch; k <= e;) {
            const int room = 256 - int(characters[k] & 0xFF);
            const int last = std::min(e, k + room - 1);
            addEntry("<" + hex4(std::uint16_t(k)) + "> <" + hex4(std::uint16_t(last)) + "> <"
                     + utf16Hex(characters[k]) + ">\n");
            k = last + 1;
        }
        g = e + 1;
    }
    if (entries > 0)
        out += QByteArray::number(entries) + " beginbfrange\n" + block + "endbfrange\n";
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}
