/*
 * Decodes all patterns as one wide bitmap, side by side in order of gray value, and then cuts it
 * into equal slices that the segment owns.
 */
#include "PatternDictionarySegment.h"

#include "JBIG2BitReader.h"
#include "JBIG2StreamDecoder.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <string>

void PatternDictionarySegment::Read()
{
    JBIG2BitReader& r = Reader();
    m_flags.Parse(std::uint32_t(r.ReadByte()));
    m_width = r.ReadByte();
    m_height = r.ReadByte();
    m_grayMax = r.ReadUInt32();
    // Widened before adding one, so the largest 32-bit value does not wrap to a count of zero.
    const std::int64_t count = std::int64_t(m_grayMax) + 1;
    if (count > bounds::kMaxJbig2Patterns) {
        const std::string msg = "JBIG2: pattern dictionary with too many patterns (" +
                                std::to_string(count) + ")";
        pdfLog(msg.c_str());
        return;
    }
    const bool mmr = m_flags.GetValue("HD_MMR") != 0;
    const int tpl = m_flags.GetValue("HD_TEMPLATE");
    if (!mmr) {
        Decoders()->arithmetic->ResetGenericStats(tpl, nullptr);
        Decoders()->arithmetic->Start();
    }
    std::unique_ptr<JBIG2Bitmap> collective =
        JBIG2Bitmap::Create(std::int64_t(m_width) * count, m_height, Decoders(), "pattern dictionary");
    if (!collective) return;
    // The first adaptive pixel lies one pattern width to the left, at the same spot in the
    // previous pattern.
    const int atX[4] = {-m_width, -3, 2, -2};
    const int atY[4] = {0, -1, -2, -2};
    collective->ReadBitmap(mmr, tpl, false, false, nullptr, atX, atY,
                           std::int64_t(m_header.dataLength) - 7);
    // The bitmap data is what remains after the 7 header bytes read above: flags, width, height
    // and the four-byte maximum.
    m_patterns.reserve(std::size_t(count));
    for (std::int64_t g = 0; g < count; ++g) {
        std::unique_ptr<JBIG2Bitmap> p = collective->GetSlice(g * m_width, 0, m_width, m_height);
        // Stopping, rather than skipping, keeps each index equal to its gray value; the list may
        // then be shorter than the count.
        if (!p) break;
        m_patterns.push_back(std::move(p));
    }
}
