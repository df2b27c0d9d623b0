#pragma once
// Reader of ITU-T T.4 / T.6 codes for MMR-coded JBIG2 bitmaps: the modified
// Huffman run-length codes (white and black terminating and make-up codes,
// the shared extended make-up codes) and the two-dimensional mode codes.
// Codes are found by table lookup on the next bits of a small bit buffer
// that takes bytes from the shared JBIG2BitReader one at a time.

#include <cstdint>

class JBIG2BitReader;

class MMRDecoder {
public:
    // Mode codes returned by Get2DCode.
    enum Mode {
        kInvalid = -1, kPass = 0, kHorizontal = 1, kV0 = 2, kVR1 = 3, kVL1 = 4,
        kVR2 = 5, kVL2 = 6, kVR3 = 7, kVL3 = 8
    };

    explicit MMRDecoder(JBIG2BitReader* reader) : m_reader(reader) {}

    // Empties the bit buffer and zeroes the byte count; at the start of every
    // MMR-coded bitmap.
    void Reset();
    // The next mode code. A bit pattern that begins no mode code returns
    // kInvalid and consumes nothing, so a caller must stop on it.
    int Get2DCode();
    // Run length of the next white / black code: a make-up code returns its
    // multiple of 64. A pattern that is no code consumes one bit and
    // returns 1.
    int GetWhiteCode();
    int GetBlackCode();
    // The next 24 bits, not consumed.
    std::uint32_t Get24Bits();
    // Places the reader exactly `n` bytes after the start of this bitmap's
    // coded data, whatever the buffer had taken ahead.
    void SkipTo(std::int64_t n);

    // For data that ends with an end-of-block code: consumes it when the next
    // 24 bits are one (true), then places the reader at the byte after the
    // last bit used.
    bool FinishWithEndOfBlock();

    std::int64_t BytesTaken() const { return m_taken; }

private:
    void Fill(int bits);
    std::uint32_t Peek(int bits);
    void Consume(int bits) { m_count -= bits; }

    JBIG2BitReader* m_reader;
    std::uint64_t m_buffer = 0;
    int m_count = 0;
    std::int64_t m_taken = 0;
    std::int64_t m_start = 0;
};
