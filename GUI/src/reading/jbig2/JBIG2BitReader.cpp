/*
 * Serves bytes and bits from a borrowed buffer through one shared cursor, a byte position plus a
 * bit position counting 7 down to 0. Two limits apply: m_end, where real data stops, and m_length,
 * where the position stops. Running out is not an error at the read itself; callers poll
 * Exhausted().
 */
#include "JBIG2BitReader.h"

#include "input_bounds.h"

void JBIG2BitReader::Reset(const std::uint8_t* data, std::int32_t length)
{
    m_data = data;
    // A null buffer or a length below 1 becomes an empty one, so reads yield 0xFF and count as
    // overrun.
    m_length = (data && length > 0) ? length : 0;
    m_end = m_length;
    m_pos = 0;
    m_bit = 7;
    m_overrun = 0;
}

int JBIG2BitReader::ReadByte()
{
    int value = 0xFF;
    if (m_pos >= 0 && m_pos < m_end) value = m_data[m_pos];
    else ++m_overrun;
    if (m_pos < m_length) ++m_pos;
    return value;
}

void JBIG2BitReader::ReadBytes(int n, std::uint8_t* out)
{
    for (int i = 0; i < n; ++i) out[i] = std::uint8_t(ReadByte());
}

std::uint32_t JBIG2BitReader::ReadUInt32()
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | std::uint32_t(ReadByte());
    return v;
}

std::uint16_t JBIG2BitReader::ReadUInt16()
{
    const std::uint32_t hi = std::uint32_t(ReadByte());
    return std::uint16_t((hi << 8) | std::uint32_t(ReadByte()));
}

int JBIG2BitReader::ReadBit()
{
    int byte = 0xFF;
    if (m_pos >= 0 && m_pos < m_end) byte = m_data[m_pos];
    const int bit = (byte >> m_bit) & 1;
    // Overrun grows once per eight bits, at bit 0, which keeps its unit in bytes as in ReadByte.
    if (m_bit == 0) {
        m_bit = 7;
        if (!(m_pos >= 0 && m_pos < m_end)) ++m_overrun;
        if (m_pos < m_length) ++m_pos;
    } else {
        --m_bit;
    }
    return bit;
}

std::uint32_t JBIG2BitReader::ReadBits(int n)
{
    if (n < 1) return 0;
    if (n > 32) n = 32;
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | std::uint32_t(ReadBit());
    return v;
}

void JBIG2BitReader::ConsumeRemainingBits()
{
    // With m_bit at 4, three bits are used and the remaining five are read.
    if (m_bit != 7) ReadBits(m_bit + 1);
}

void JBIG2BitReader::MovePointer(std::int32_t n)
{
    SetPosition(std::int64_t(m_pos) + n);
    m_bit = 7;
}

void JBIG2BitReader::SetPosition(std::int64_t pos)
{
    if (pos < 0) pos = 0;
    if (pos > m_length) pos = m_length;
    m_pos = std::int32_t(pos);
    m_bit = 7;
}

void JBIG2BitReader::SetWindowEnd(std::int64_t end)
{
    if (end < 0) end = 0;
    if (end > m_length) end = m_length;
    m_end = std::int32_t(end);
    m_overrun = 0;
}

bool JBIG2BitReader::Exhausted() const
{
    return m_overrun > bounds::kMaxJbig2PadBytes;
}
