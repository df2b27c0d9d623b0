#pragma once
// Byte-and-bit reader over one JBIG2 buffer, read in place (no copy).
// Every read stays inside the buffer: past the end of the current window
// (the whole buffer, or the data of the segment being read) a read yields
// 0xFF bytes (all 1 bits) and counts the overrun, so decoders can tell that
// their coded data has run out.

#include <cstdint>

class JBIG2BitReader {
public:
    // Reads another buffer from its start (byte position 0, bit position 7);
    // the window becomes the whole buffer.
    void Reset(const std::uint8_t* data, std::int32_t length);

    // The byte at the byte position; the position advances by 1 and the bit
    // position is neither used nor changed.
    int ReadByte();
    void ReadBytes(int n, std::uint8_t* out);
    // Multi-byte numbers of the format, most significant byte first.
    std::uint32_t ReadUInt32();
    std::uint16_t ReadUInt16();

    // The bit at the bit position (most significant first); after bit 0 the
    // byte position advances and the bit position returns to 7.
    int ReadBit();
    // n bits, first bit most significant; 0 when n < 1; n is at most 32.
    std::uint32_t ReadBits(int n);
    // Moves to the next byte boundary when a byte is partly read.
    void ConsumeRemainingBits();

    void MovePointer(std::int32_t n);
    bool IsFinished() const { return m_pos >= m_length; }

    std::int32_t Position() const { return m_pos; }
    std::int32_t Length() const { return m_length; }
    int BitPosition() const { return m_bit; }
    // Places the reader at a byte boundary (clamped to 0 .. length).
    void SetPosition(std::int64_t pos);

    // Reads at or past `end` (clamped to the buffer) yield 0xFF; resets the
    // overrun count. EndWindow() makes the window the whole buffer again.
    void SetWindowEnd(std::int64_t end);
    void EndWindow() { SetWindowEnd(m_length); }
    std::int32_t WindowEnd() const { return m_end; }
    // Bytes asked for past the window end since it was set.
    std::int64_t Overrun() const { return m_overrun; }
    // True once the overrun passes the bound of bytes a decoder may read
    // past its data.
    bool Exhausted() const;

private:
    const std::uint8_t* m_data = nullptr;
    std::int32_t m_length = 0;
    std::int32_t m_end = 0;
    std::int32_t m_pos = 0;
    int m_bit = 7;
    std::int64_t m_overrun = 0;
};
