/*
 * Decodes adaptive binary decisions and builds integers and symbol numbers from them. A caller
 * resets the context sets it needs, calls Start at the coded data, then decodes. DecodeBit settles
 * the common case itself and leaves the rest to DecodeBitSlow, which adapts the context's state
 * and draws bytes through ByteIn when m_ct reaches 0. As m_b1 is read ahead, the reader's position
 * runs ahead of the byte in use.
 */
#include "ArithmeticDecoder.h"

#include "JBIG2BitReader.h"
#include "MqProbabilityTable.h"
#include "input_bounds.h"

#include <algorithm>
#include <initializer_list>
#include <limits>


// At least one context is kept, so index 0 is valid even for a count of 0 or less.
ArithmeticDecoderStats::ArithmeticDecoderStats(int contextCount)
    : m_states(contextCount > 0 ? std::size_t(contextCount) : 1, 0)
{
}

void ArithmeticDecoderStats::Reset()
{
    std::fill(m_states.begin(), m_states.end(), std::uint8_t(0));
}

void ArithmeticDecoderStats::Resize(int contextCount)
{
    m_states.assign(contextCount > 0 ? std::size_t(contextCount) : 1, 0);
}

ArithmeticDecoder::ArithmeticDecoder(JBIG2BitReader* reader) : m_reader(reader) {}

void ArithmeticDecoder::Start()
{
    m_padding = 0;
    m_b = m_reader->ReadByte();
    m_b1 = m_reader->ReadByte();
    // m_c holds the coded bits inverted, as the additions in ByteIn do: byte 0x12 enters as 0xED.
    m_c = std::uint32_t(m_b ^ 0xFF) << 16;
    ByteIn();
    m_c <<= 7;
    m_ct -= 7;
    m_a = 0x8000;
}

void ArithmeticDecoder::ByteIn()
{
    // A byte after 0xFF that is not above 0x8F brings only 7 new bits, hence the shift by 9 and
    // m_ct = 7.
    if (m_b == 0xFF) {
        if (m_b1 > 0x8F) {
            // End marker (or the end of the data): feed 1 bits, stay put.
            m_ct = 8;
            // Since m_c is inverted, feeding ones adds nothing to it. The count lets Exhausted
            // stop a caller that would otherwise decode padding forever.
            ++m_padding;
        } else {
            m_b = m_b1;
            m_b1 = m_reader->ReadByte();
            m_c = m_c + 0xFE00 - (std::uint32_t(m_b) << 9);
            m_ct = 7;
        }
    } else {
        m_b = m_b1;
        m_b1 = m_reader->ReadByte();
        m_c = m_c + 0xFF00 - (std::uint32_t(m_b) << 8);
        m_ct = 8;
    }
}

int ArithmeticDecoder::DecodeBitSlow(std::uint32_t context, ArithmeticDecoderStats* stats)
{
    // A context of 2^31 or more turns negative in the cast and would pass the first test, so the
    // second catches it.
    if (int(context) >= stats->ContextCount() || context >= 0x80000000u) {
        stats = &m_spare;
        context = 0;
    }
    std::uint8_t& state = stats->State(context);
    int index = state >> 1;
    int mps = state & 1;
    const MqQeEntry& e = kMqQe[index];
    const std::uint32_t qe = e.qe;
    int d;
    m_a -= qe;
    if ((m_c >> 16) < m_a) {
        // The interval is still at least 0x8000: no shift is due and the state does not adapt.
        if (m_a & 0x8000) return mps;
        // MPS exchange, then renormalise.
        if (m_a < qe) {
            // The more probable symbol's interval has become the smaller one, so the two meanings
            // swap and the state moves as for a less probable symbol.
            d = 1 - mps;
            if (e.switchMps) mps = 1 - mps;
            index = e.nlps;
        } else {
            d = mps;
            index = e.nmps;
        }
    } else {
        // Must come before m_a is set to qe, as it removes the old lower interval.
        m_c -= m_a << 16;
        // LPS exchange, then renormalise.
        if (m_a < qe) {
            d = mps;
            index = e.nmps;
        } else {
            d = 1 - mps;
            if (e.switchMps) mps = 1 - mps;
            index = e.nlps;
        }
        m_a = qe;
    }
    state = std::uint8_t((index << 1) | mps);
    do {
        if (m_ct == 0) ByteIn();
        m_a <<= 1;
        m_c <<= 1;
        --m_ct;
    } while ((m_a & 0x8000) == 0);
    return d;
}

int ArithmeticDecoder::IntBit(ArithmeticDecoderStats* stats)
{
    const int d = DecodeBit(m_prev, stats);
    // The leading 1 marks how many bits came before; from 256 on, only the last 8 bits are kept
    // under a fixed bit 8. With 300 and d = 1: 601 & 511 = 89, then 345. The index thus stays
    // below 512.
    if (m_prev < 256) m_prev = (m_prev << 1) | std::uint32_t(d);
    else m_prev = (((m_prev << 1) | std::uint32_t(d)) & 511) | 256;
    return d;
}

bool ArithmeticDecoder::DecodeInt(ArithmeticDecoderStats* stats, std::int32_t* value)
{
    m_prev = 1;
    const int s = IntBit(stats);
    int bits;
    std::int64_t offset;
    // Each further 1 bit selects a wider range that starts where the last ended: 0..3, 4..19,
    // 20..83 and so on. Prefix 10 with bits 0101 gives 5 + 4 = 9.
    if (!IntBit(stats)) {
        bits = 2; offset = 0;
    } else if (!IntBit(stats)) {
        bits = 4; offset = 4;
    } else if (!IntBit(stats)) {
        bits = 6; offset = 20;
    } else if (!IntBit(stats)) {
        bits = 8; offset = 84;
    } else if (!IntBit(stats)) {
        bits = 12; offset = 340;
    } else {
        bits = 32; offset = 4436;
    }
    std::int64_t v = 0;
    for (int i = 0; i < bits; ++i) v = (v << 1) | IntBit(stats);
    v += offset;
    // Minus zero is the out-of-band signal.
    if (s == 1 && v == 0) {
        *value = 0;
        return false;
    }
    if (s) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) v = std::numeric_limits<std::int32_t>::min();
    *value = std::int32_t(v);
    return true;
}

std::uint32_t ArithmeticDecoder::DecodeIAID(int codeLength, ArithmeticDecoderStats* stats)
{
    if (codeLength < 0) codeLength = 0;
    if (codeLength > bounds::kMaxJbig2SymbolCodeLength) codeLength = bounds::kMaxJbig2SymbolCodeLength;
    std::uint32_t prev = 1;
    for (int i = 0; i < codeLength; ++i) prev = (prev << 1) | std::uint32_t(DecodeBit(prev, stats));
    // Removes the leading 1 that prev started with: bits 101 give 13 - 8 = 5.
    return prev - (std::uint32_t(1) << codeLength);
}

void ArithmeticDecoder::ResetGenericStats(int genericTemplate, const ArithmeticDecoderStats*)
{
    static const int kBits[4] = {16, 13, 10, 10};
    genericRegionStats.Resize(1 << kBits[genericTemplate & 3]);
}

void ArithmeticDecoder::ResetRefinementStats(int refinementTemplate, const ArithmeticDecoderStats*)
{
    refinementRegionStats.Resize(1 << ((refinementTemplate & 1) ? 10 : 13));
}

void ArithmeticDecoder::ResetIntStats(int symbolCodeLength)
{
    for (ArithmeticDecoderStats* s : {&iadhStats, &iadwStats, &iaexStats, &iaaiStats, &iadtStats,
                                      &iaitStats, &iafsStats, &iadsStats, &iardxStats, &iardyStats,
                                      &iardwStats, &iardhStats, &iariStats})
        s->Reset();
    // Clamped just as in DecodeIAID, so the contexts that method reaches fit in the set.
    if (symbolCodeLength < 0) symbolCodeLength = 0;
    if (symbolCodeLength > bounds::kMaxJbig2SymbolCodeLength)
        symbolCodeLength = bounds::kMaxJbig2SymbolCodeLength;
    iaidStats.Resize(1 << (symbolCodeLength + 1));
}

bool ArithmeticDecoder::Exhausted() const
{
    return m_padding > bounds::kMaxJbig2PadBytes;
}
