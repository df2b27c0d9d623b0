/*
 * Decodes Huffman-coded values from a bit reader and prepares the tables for that. AssignCodes
 * orders a table's lines by prefix length and gives them their codes; it must run before DecodeInt
 * walks the table or Build turns it into a lookup by length, as both rely on that order.
 * StandardHuffmanTable runs the fifteen standard tables through the same step on first use and
 * then hands out pointers to them.
 */
#include "HuffmanDecoder.h"

#include "JBIG2BitReader.h"

#include <algorithm>
#include <limits>
#include <vector>

// Walks the lines in order, reading more bits only when a line's prefix is longer than what has
// been read. Bits are never put back, so lengths must not decrease along the table. Out-of-band,
// no match and a missing table all return false with *value = -1.
bool HuffmanDecoder::DecodeInt(const HuffmanTableLine* table, std::int32_t* value)
{
    // Marked as failed first, so each early return leaves the members saying so.
    m_value = -1;
    m_ok = false;
    if (!table || table[0].rangeLength == HuffmanTableLine::kEnd) {
        *value = -1;
        return false;
    }
    std::uint32_t code = 0;
    int length = 0;
    for (int i = 0; table[i].rangeLength != HuffmanTableLine::kEnd; ++i) {
        const HuffmanTableLine& line = table[i];
        while (length < line.prefixLength) {
            code = (code << 1) | std::uint32_t(m_reader->ReadBit());
            ++length;
        }
        if (line.prefixLength != length || line.prefixCode != code) continue;
        std::int64_t v;
        if (line.rangeLength == HuffmanTableLine::kOutOfBand) {
            *value = -1;
            return false;
        } else if (line.rangeLength == HuffmanTableLine::kLowerRange) {
            // This range runs downwards from rangeLow: with -257 and an offset of 3 the value is
            // -260.
            v = std::int64_t(line.rangeLow) - std::int64_t(m_reader->ReadBits(32));
        } else if (line.rangeLength > 0) {
            // In table B.1, code 10 selects the line starting at 16; the next 8 bits 00000101 then
            // give 21.
            v = std::int64_t(line.rangeLow) + std::int64_t(m_reader->ReadBits(line.rangeLength));
        } else {
            v = line.rangeLow;
        }
        // A 32-bit offset can leave the int32 range, so the sum is made in 64 bits and then
        // clamped.
        v = std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
        m_value = std::int32_t(v);
        m_ok = true;
        *value = m_value;
        return true;
    }
    *value = -1;
    return false;
}

// `lines` must have room for count + 1 entries, the last being the end line.
void HuffmanDecoder::AssignCodes(HuffmanTableLine* lines, int count)
{
    if (count <= 0) return;
    // Saved now because the shift further down overwrites this slot when unused lines exist.
    HuffmanTableLine end = lines[count];
    // The sort has to be stable: lines of equal length get consecutive codes in their table order,
    // so swapping two would swap their meanings.
    std::stable_sort(lines, lines + count, [](const HuffmanTableLine& a, const HuffmanTableLine& b) {
        // Prefix length 0 sorts last; the others by length.
        const int la = a.prefixLength == 0 ? 1000 : a.prefixLength;
        const int lb = b.prefixLength == 0 ? 1000 : b.prefixLength;
        return la < lb;
    });
    int used = 0;
    while (used < count && lines[used].prefixLength > 0) ++used;
    // Lines of prefix length 0 go behind the end line.
    for (int i = count; i > used; --i) lines[i] = lines[i - 1];
    // Moving the end line up makes every walk stop before the lines that have no code.
    lines[used] = end;
    lines[used].rangeLength = HuffmanTableLine::kEnd;
    std::uint32_t code = 0;
    // Each code is the previous one plus 1, extended with zeros to its own length. Lengths 1, 2,
    // 3, 3 get 0, 10, 110, 111.
    for (int i = 0; i < used; ++i) {
        if (i == 0) code = 0;
        else code = (code + 1) << (lines[i].prefixLength - lines[i - 1].prefixLength);
        lines[i].prefixCode = code;
    }
}

// Expects lines already ordered by AssignCodes. Codes of one length are then consecutive, so the
// first code, a count and a start index per length are enough to find a value. Only rangeLow is
// kept; a null table leaves the object empty.
void HuffmanSymbolTable::Build(const HuffmanTableLine* lines)
{
    *this = HuffmanSymbolTable();
    for (int i = 0; lines && lines[i].rangeLength != HuffmanTableLine::kEnd; ++i) {
        const HuffmanTableLine& line = lines[i];
        // Lines with a length outside this range are left out, so their codes never match.
        if (line.prefixLength < 1 || line.prefixLength > kMaxPrefixLength) continue;
        Length& l = m_lengths[line.prefixLength];
        if (l.count == 0) {
            l.firstCode = line.prefixCode;
            l.start = std::uint32_t(m_values.size());
        }
        ++l.count;
        m_values.push_back(line.rangeLow);
        m_maxLength = std::max(m_maxLength, line.prefixLength);
    }
}

// Reads one bit at a time and tests the code against the range of that length. *bitsRead ends as
// the number of bits consumed, also on failure, but is not written if the table is empty.
bool HuffmanSymbolTable::Decode(JBIG2BitReader* reader, std::int32_t* value, int* bitsRead) const
{
    std::uint64_t code = 0;
    for (int length = 1; length <= m_maxLength; ++length) {
        code = (code << 1) | std::uint64_t(reader->ReadBit());
        *bitsRead = length;
        // If length 3 has firstCode 6, count 2 and start 2, code 7 picks the value at index 2 + (7
        // - 6) = 3.
        const Length& l = m_lengths[length];
        // Codes AssignCodes pushed past `length` bits (an over-full table)
        // never match, as they never match in a line-by-line walk.
        if (l.count && code >= l.firstCode && code - l.firstCode < l.count) {
            *value = m_values[std::size_t(l.start + (code - l.firstCode))];
            return true;
        }
    }
    *value = -1;
    return false;
}

namespace {

// One table row without its prefix code, which AssignCodes works out from the lengths and the row
// order.
struct StdLine {
    int prefixLength;
    int rangeLength;   // or a marker
    std::int32_t rangeLow;
};

constexpr int O = HuffmanTableLine::kOutOfBand;
constexpr int L = HuffmanTableLine::kLowerRange;

// T.88 Tables B.1 to B.15 as (prefix length, range length, range low).
const std::vector<std::vector<StdLine>>& standardLines()
{
    // The empty first entry lets table B.n sit at index n. Rows must keep their order, as it
    // decides the codes among equal lengths.
    static const std::vector<std::vector<StdLine>> t = {
        {},
        // B.1
        {{1, 4, 0}, {2, 8, 16}, {3, 16, 272}, {3, 32, 65808}},
        // B.2
        {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 3, 3}, {5, 6, 11}, {6, 32, 75}, {6, O, 0}},
        // B.3
        {{8, 8, -256}, {1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 3, 3}, {5, 6, 11}, {8, L, -257},
         {7, 32, 75}, {6, O, 0}},
        // B.4
        {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}, {5, 32, 76}},
        // B.5
        {{7, 8, -255}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}, {7, L, -256},
         {6, 32, 76}},
        // B.6
        {{5, 10, -2048}, {4, 9, -1024}, {4, 8, -512}, {4, 7, -256}, {5, 6, -128}, {5, 5, -64},
         {4, 5, -32}, {2, 7, 0}, {3, 7, 128}, {3, 8, 256}, {4, 9, 512}, {4, 10, 1024},
         {6, L, -2049}, {6, 32, 2048}},
        // B.7
        {{4, 9, -1024}, {3, 8, -512}, {4, 7, -256}, {5, 6, -128}, {5, 5, -64}, {4, 5, -32},
         {4, 5, 0}, {5, 5, 32}, {5, 6, 64}, {4, 7, 128}, {3, 8, 256}, {3, 9, 512}, {4, 10, 1024},
         {5, L, -1025}, {5, 32, 2048}},
        // B.8
        {{8, 3, -15}, {9, 1, -7}, {8, 1, -5}, {9, 0, -3}, {7, 0, -2}, {4, 0, -1}, {2, 1, 0},
         {5, 0, 2}, {6, 0, 3}, {3, 4, 4}, {6, 1, 20}, {4, 4, 22}, {4, 5, 38}, {5, 6, 70},
         {5, 7, 134}, {6, 7, 262}, {7, 8, 390}, {6, 10, 646}, {9, L, -16}, {9, 32, 1670},
         {2, O, 0}},
        // B.9
        {{8, 4, -31}, {9, 2, -15}, {8, 2, -11}, {9, 1, -7}, {7, 1, -5}, {4, 1, -3}, {3, 1, -1},
         {3, 1, 1}, {5, 1, 3}, {6, 1, 5}, {3, 5, 7}, {6, 2, 39}, {4, 5, 43}, {4, 6, 75},
         {5, 7, 139}, {5, 8, 267}, {6, 8, 523}, {7, 9, 779}, {6, 11, 1291}, {9, L, -32},
         {9, 32, 3339}, {2, O, 0}},
        // B.10
        {{7, 4, -21}, {8, 0, -5}, {7, 0, -4}, {5, 0, -3}, {2, 2, -2}, {5, 0, 2}, {6, 0, 3},
         {7, 0, 4}, {8, 0, 5}, {2, 6, 6}, {5, 5, 70}, {6, 5, 102}, {6, 6, 134}, {6, 7, 198},
         {6, 8, 326}, {6, 9, 582}, {6, 10, 1094}, {7, 11, 2118}, {8, L, -22}, {8, 32, 4166},
         {2, O, 0}},
        // B.11
        {{1, 0, 1}, {2, 1, 2}, {4, 0, 4}, {4, 1, 5}, {5, 1, 7}, {5, 2, 9}, {6, 2, 13}, {7, 2, 17},
         {7, 3, 21}, {7, 4, 29}, {7, 5, 45}, {7, 6, 77}, {7, 32, 141}},
        // B.12
        {{1, 0, 1}, {2, 0, 2}, {3, 1, 3}, {5, 0, 5}, {5, 1, 6}, {6, 1, 8}, {7, 0, 10}, {7, 1, 11},
         {7, 2, 13}, {7, 3, 17}, {7, 4, 25}, {8, 5, 41}, {8, 32, 73}},
        // B.13
        {{1, 0, 1}, {3, 0, 2}, {4, 0, 3}, {5, 0, 4}, {4, 1, 5}, {3, 3, 7}, {6, 1, 15}, {6, 2, 17},
         {6, 3, 21}, {6, 4, 29}, {6, 5, 45}, {7, 6, 77}, {7, 32, 141}},
        // B.14
        {{3, 0, -2}, {3, 0, -1}, {1, 0, 0}, {3, 0, 1}, {3, 0, 2}},
        // B.15
        {{7, 4, -24}, {6, 2, -8}, {5, 1, -4}, {4, 0, -2}, {3, 0, -1}, {1, 0, 0}, {3, 0, 1},
         {4, 0, 2}, {5, 1, 3}, {6, 2, 5}, {7, 4, 9}, {7, L, -25}, {7, 32, 25}},
    };
    return t;
}

struct StandardTables {
    // Indexed by table number; slot 0 stays empty.
    std::vector<HuffmanTableLine> tables[16];
    StandardTables()
    {
        const auto& src = standardLines();
        for (int n = 1; n <= 15; ++n) {
            std::vector<HuffmanTableLine>& t = tables[n];
            for (const StdLine& s : src[std::size_t(n)]) {
                HuffmanTableLine line;
                line.prefixLength = s.prefixLength;
                line.rangeLength = s.rangeLength;
                line.rangeLow = s.rangeLow;
                t.push_back(line);
            }
            // Supplies the extra slot for the end line. AssignCodes writes the kEnd marker into
            // it, and the count passed leaves it out.
            t.push_back(HuffmanTableLine{});
            HuffmanDecoder::AssignCodes(t.data(), int(t.size()) - 1);
        }
    }
};

} // namespace

// The tables are built once, on the first call, and live until the program ends, so callers may
// keep the pointer and must not free it. A number outside 1..15 gives nullptr, which DecodeInt and
// Build both accept as a table without lines.
const HuffmanTableLine* StandardHuffmanTable(int number)
{
    static const StandardTables tables;
    if (number < 1 || number > 15) return nullptr;
    return tables.tables[number].data();
}
