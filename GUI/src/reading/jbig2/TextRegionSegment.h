#pragma once
// Text region segments (types 4, 6, 7): instances of the symbols of the
// referred-to dictionaries placed by the text region procedure.

#include "JBIG2Segment.h"

class TextRegionSegment : public RegionSegment {
public:
    TextRegionSegment(JBIG2StreamDecoder* decoder, bool immediate)
        : RegionSegment(decoder, immediate) {}
    void Read() override;

private:
    TextRegionFlags m_flags;
    TextRegionHuffmanFlags m_huffmanFlags;
    int m_refAtX[2] = {-1, -1};
    int m_refAtY[2] = {-1, -1};
    std::uint32_t m_numInstances = 0;
};
