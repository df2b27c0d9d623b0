#pragma once
// Huffman integer decoding of JBIG2 (T.88 Annex B) and the fifteen standard
// tables B.1 to B.15.

#include <cstdint>
#include <vector>

class JBIG2BitReader;

// One line of a Huffman table. rangeLength holds a marker for the special
// lines: kEnd ends the table, kOutOfBand is the OOB line, kLowerRange the
// lower-range line (value = rangeLow minus a 32-bit offset). Upper-range
// lines carry range length 32.
struct HuffmanTableLine {
    static constexpr int kEnd = -1;
    static constexpr int kOutOfBand = -2;
    static constexpr int kLowerRange = -3;

    std::int32_t rangeLow = 0;
    int prefixLength = 0;
    int rangeLength = kEnd;
    std::uint32_t prefixCode = 0;
};

class HuffmanDecoder {
public:
    explicit HuffmanDecoder(JBIG2BitReader* reader) : m_reader(reader) {}

    // Decodes one value with `table`; false for out-of-band and for bits that
    // match no line (value -1 then). Values past 32 bits saturate.
    bool DecodeInt(const HuffmanTableLine* table, std::int32_t* value);
    // Assigns prefix codes (T.88 B.3) to `count` lines followed by the end
    // line at index `count`; reorders the lines by prefix length, lines of
    // prefix length 0 going behind the end line.
    static void AssignCodes(HuffmanTableLine* lines, int count);

    std::int32_t LastValue() const { return m_value; }
    bool LastOk() const { return m_ok; }

private:
    JBIG2BitReader* m_reader;
    std::int32_t m_value = -1;
    bool m_ok = false;
};

// A table of plain lines (range length 0, a value each) whose prefix codes
// AssignCodes gave, decoded one prefix length at a time: codes of one length
// are consecutive, so a value costs at most one step per bit read, however
// many lines the table holds. Used for the symbol ID codes of text regions,
// which may have a line per symbol.
class HuffmanSymbolTable {
public:
    static constexpr int kMaxPrefixLength = 32;

    // `lines` as AssignCodes left them: prefix lengths ascending up to the
    // end line.
    void Build(const HuffmanTableLine* lines);
    // The value of the next code; false when the bits match no line. The
    // number of bits read goes to *bitsRead.
    bool Decode(JBIG2BitReader* reader, std::int32_t* value, int* bitsRead) const;

private:
    struct Length {
        std::uint64_t firstCode = 0;   // code of the first line of this length
        std::uint32_t count = 0;       // lines of this length
        std::uint32_t start = 0;       // index of that first line in m_values
    };
    Length m_lengths[kMaxPrefixLength + 1];
    int m_maxLength = 0;
    std::vector<std::int32_t> m_values;
};

// The standard tables, index 1 to 15 (B.1 .. B.15); each ends with an end line.
const HuffmanTableLine* StandardHuffmanTable(int number);
