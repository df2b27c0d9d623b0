#pragma once
// Generic refinement region segments (types 40, 42, 43): refine an
// intermediate region or the part of the page under the region.

#include "JBIG2Segment.h"

class RefinementRegionSegment : public RegionSegment {
public:
    RefinementRegionSegment(JBIG2StreamDecoder* decoder, bool immediate)
        : RegionSegment(decoder, immediate) {}
    void Read() override;

private:
    RefinementRegionFlags m_flags;
    int m_atX[2] = {-1, -1};
    int m_atY[2] = {-1, -1};
};
