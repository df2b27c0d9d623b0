#pragma once
// Generic region segments (types 36, 38, 39): one bitmap coded with the
// generic region procedure, arithmetic or MMR.

#include "JBIG2Segment.h"

class GenericRegionSegment : public RegionSegment {
public:
    GenericRegionSegment(JBIG2StreamDecoder* decoder, bool immediate)
        : RegionSegment(decoder, immediate) {}
    void Read() override;

private:
    GenericRegionFlags m_flags;
    int m_atX[4] = {3, -3, 2, -2};
    int m_atY[4] = {-1, -1, -2, -2};
    bool m_unknownLength = false;
};
