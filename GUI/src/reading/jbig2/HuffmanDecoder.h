#pragma once
// Huffman integer decoding of JBIG2 (T.88 Annex B) and the fifteen standard
// tables B.1 to B.15.

#include <cstdint>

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

// The standard tables, index 1 to 15 (B.1 .. B.15); each ends with an end line.
const HuffmanTableLine* StandardHuffmanTable(int number);
