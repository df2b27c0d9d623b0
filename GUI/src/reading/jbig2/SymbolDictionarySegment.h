#pragma once
// Symbol dictionary segments (type 0): new symbols decoded by height class
// (generic coding, refinement/aggregation, or a Huffman collective bitmap)
// and the list of symbols the dictionary exports.

#include "ArithmeticDecoder.h"
#include "JBIG2Segment.h"

class SymbolDictionarySegment : public Segment {
public:
    using Segment::Segment;
    void Read() override;

    // Exported symbols in export order; the bitmaps belong to this or to an
    // earlier dictionary and live as long as the decoder.
    const std::vector<JBIG2Bitmap*>& ExportedSymbols() const { return m_exported; }

private:
    // Decodes the new symbols and the export list after the header; false
    // when the data did not decode as declared. With singlesAsAggregates a
    // refined symbol of one instance is read like an aggregate.
    bool DecodeSymbols(std::vector<JBIG2Bitmap*> symbols, SymbolDictionarySegment* inputDictionary,
                       int codeLength, bool singlesAsAggregates, bool* sawSingle);

    SymbolDictionaryFlags m_flags;
    int m_atX[4] = {3, -3, 2, -2};
    int m_atY[4] = {-1, -1, -2, -2};
    int m_refAtX[2] = {-1, -1};
    int m_refAtY[2] = {-1, -1};
    std::uint32_t m_numExported = 0;
    std::uint32_t m_numNew = 0;
    std::int64_t m_numInput = 0;
    std::vector<std::unique_ptr<JBIG2Bitmap>> m_owned;
    std::vector<JBIG2Bitmap*> m_exported;
    std::unique_ptr<ArithmeticDecoderStats> m_retainedGeneric;
    std::unique_ptr<ArithmeticDecoderStats> m_retainedRefinement;
};
