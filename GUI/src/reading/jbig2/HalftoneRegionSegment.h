#pragma once
// Halftone region segments (types 20, 22, 23): a grid of gray values, each
// cell drawing the pattern of its value from a pattern dictionary.

#include "JBIG2Segment.h"

class HalftoneRegionSegment : public RegionSegment {
public:
    HalftoneRegionSegment(JBIG2StreamDecoder* decoder, bool immediate)
        : RegionSegment(decoder, immediate) {}
    void Read() override;

private:
    HalftoneRegionFlags m_flags;
    std::uint32_t m_gridWidth = 0;
    std::uint32_t m_gridHeight = 0;
    std::int32_t m_gridX = 0;
    std::int32_t m_gridY = 0;
    std::uint16_t m_stepX = 0;
    std::uint16_t m_stepY = 0;
};
