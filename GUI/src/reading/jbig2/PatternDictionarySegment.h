#pragma once
// Pattern dictionary segments (type 16): GRAYMAX + 1 patterns of HDPW x HDPH
// cut from one collective bitmap.

#include "JBIG2Segment.h"

class PatternDictionarySegment : public Segment {
public:
    using Segment::Segment;
    void Read() override;

    // Pattern of gray value g is Patterns()[g].
    const std::vector<std::unique_ptr<JBIG2Bitmap>>& Patterns() const { return m_patterns; }

private:
    PatternDictionaryFlags m_flags;
    int m_width = 0;
    int m_height = 0;
    std::uint32_t m_grayMax = 0;
    std::vector<std::unique_ptr<JBIG2Bitmap>> m_patterns;
};
