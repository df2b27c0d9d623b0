#pragma once
// The MQ arithmetic decoder of JBIG2 (ITU-T T.88 Annex E, software
// conventions) with the integer procedures of T.88 Annex A. It reads its
// bytes through the shared JBIG2BitReader, one byte ahead.

#include "MqProbabilityTable.h"

#include <cstdint>
#include <vector>

class JBIG2BitReader;

// One set of adaptive contexts: a probability state index (0..46) and the
// MPS value per context, all starting at index 0, MPS 0.
class ArithmeticDecoderStats {
public:
    explicit ArithmeticDecoderStats(int contextCount = 0);
    int ContextCount() const { return int(m_states.size()); }
    // Every state back to index 0, MPS 0.
    void Reset();
    // Makes this a fresh set of `contextCount` contexts.
    void Resize(int contextCount);

    // Packed state: index << 1 | MPS.
    std::uint8_t& State(std::uint32_t context) { return m_states[context]; }

private:
    std::vector<std::uint8_t> m_states;
};

class ArithmeticDecoder {
public:
    explicit ArithmeticDecoder(JBIG2BitReader* reader);

    // INITDEC at the reader's byte position.
    void Start();
    // One decision with `context` of `stats`; contexts past the set's size
    // decode as context 0 of a spare set, so a bad index cannot leave it.
    int DecodeBit(std::uint32_t context, ArithmeticDecoderStats* stats)
    {
        // The most frequent case, a more probable symbol that needs no
        // renormalisation, decided here; every other case out of line.
        if (context < std::uint32_t(stats->ContextCount())) {
            const std::uint8_t state = stats->State(context);
            const std::uint32_t a = m_a - kMqQe[state >> 1].qe;
            if ((a & 0x8000) && (m_c >> 16) < a) {
                m_a = a;
                return state & 1;
            }
        }
        return DecodeBitSlow(context, stats);
    }
    // Integer decoding with one of the IAx sets; false for out-of-band.
    // Values that do not fit 32 bits saturate.
    bool DecodeInt(ArithmeticDecoderStats* stats, std::int32_t* value);
    // IAID: codeLength decisions, result in 0 .. 2^codeLength - 1.
    std::uint32_t DecodeIAID(int codeLength, ArithmeticDecoderStats* stats);

    // Fresh generic / refinement context sets for a template. `previous` is
    // a retained set; a new set always starts with every state reset.
    void ResetGenericStats(int genericTemplate, const ArithmeticDecoderStats* previous);
    void ResetRefinementStats(int refinementTemplate, const ArithmeticDecoderStats* previous);
    // Resets the 13 IAx sets and makes IAID a set of 2^(codeLength + 1).
    void ResetIntStats(int symbolCodeLength);

    // True once the decoder has fed itself more padding bytes (after an end
    // marker or past the data) than any coded data needs.
    bool Exhausted() const;

    ArithmeticDecoderStats genericRegionStats{2};
    ArithmeticDecoderStats refinementRegionStats{2};
    ArithmeticDecoderStats iadhStats{512}, iadwStats{512}, iaexStats{512}, iaaiStats{512};
    ArithmeticDecoderStats iadtStats{512}, iaitStats{512}, iafsStats{512}, iadsStats{512};
    ArithmeticDecoderStats iardxStats{512}, iardyStats{512}, iardwStats{512}, iardhStats{512};
    ArithmeticDecoderStats iariStats{512};
    ArithmeticDecoderStats iaidStats{2};

private:
    int DecodeBitSlow(std::uint32_t context, ArithmeticDecoderStats* stats);
    void ByteIn();
    int IntBit(ArithmeticDecoderStats* stats);

    JBIG2BitReader* m_reader;
    std::uint32_t m_c = 0;
    std::uint32_t m_a = 0;
    int m_ct = 0;
    int m_b = 0;    // current byte
    int m_b1 = 0;   // next byte, already taken from the reader
    std::uint32_t m_prev = 1;
    std::int64_t m_padding = 0;
    ArithmeticDecoderStats m_spare{1};
};
