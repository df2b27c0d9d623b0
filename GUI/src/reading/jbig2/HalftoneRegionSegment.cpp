/*
 * Draws a halftone region by decoding a grid of gray values and stamping the matching pattern at
 * each cell. Read takes the patterns from the referred dictionary, decodes the grid as bitplanes,
 * merges them into numbers, and combines patterns into a region bitmap. That bitmap reaches Place
 * only at the very end, so an early return draws nothing.
 */
#include "HalftoneRegionSegment.h"

#include "JBIG2BitReader.h"
#include "JBIG2StreamDecoder.h"
#include "PatternDictionarySegment.h"
#include "PdfLog.h"
#include "input_bounds.h"

void HalftoneRegionSegment::Read()
{
    JBIG2BitReader& r = Reader();
    ReadRegionInfo();
    m_flags.Parse(std::uint32_t(r.ReadByte()));
    m_gridWidth = r.ReadUInt32();
    m_gridHeight = r.ReadUInt32();
    m_gridX = std::int32_t(r.ReadUInt32());
    m_gridY = std::int32_t(r.ReadUInt32());
    m_stepX = r.ReadUInt16();
    m_stepY = r.ReadUInt16();

    if (m_header.referredToSegmentCount != 1)
        pdfLog("Error in halftone Segment. refSegs should == 1");
    Segment* seg = m_header.referredToSegments.empty()
                       ? nullptr
                       : m_decoder->FindSegment(m_header.referredToSegments[0]);
    if (!seg) {
        pdfLog("JBIG2: halftone region without its pattern dictionary; nothing drawn");
        return;
    }
    // The type has to be checked before the static_cast below, which checks nothing itself.
    if (seg->Type() != jbig2type::kPatternDictionary) {
        pdfLog("Error in halftone Segment. bad symbol dictionary reference");
        return;
    }
    const auto& patterns = static_cast<PatternDictionarySegment*>(seg)->Patterns();
    const std::int64_t numPatterns = std::int64_t(patterns.size());
    if (numPatterns == 0) {
        pdfLog("JBIG2: halftone region's pattern dictionary holds no patterns; nothing drawn");
        return;
    }
    // Finds the fewest bits that can number the patterns: 5 patterns need 3. A single pattern
    // needs 0, so no plane is read and every cell has gray value 0.
    int bpp = 0;
    while ((std::int64_t(1) << bpp) < numPatterns) ++bpp;
    const std::int64_t patternW = patterns[0]->Width();
    const std::int64_t patternH = patterns[0]->Height();

    const bool mmr = m_flags.GetValue("H_MMR") != 0;
    const int tpl = m_flags.GetValue("H_TEMPLATE");
    const bool skip = m_flags.GetValue("H_ENABLE_SKIP") != 0;
    const int combOp = m_flags.GetValue("H_COMB_OP");
    // Set up once for all the planes, so the adapted contexts carry over from one plane to the
    // next.
    if (!mmr) {
        Decoders()->arithmetic->ResetGenericStats(tpl, nullptr);
        Decoders()->arithmetic->Start();
    }
    std::unique_ptr<JBIG2Bitmap> region =
        JBIG2Bitmap::Create(m_regionWidth, m_regionHeight, Decoders(), "halftone region",
                            JBIG2Bitmap::Start::Unset);
    if (!region) return;
    // The bitmap was created Unset, so the default pixel has to be filled in before patterns are
    // combined with it.
    region->Clear(m_flags.GetValue("H_DEF_PIXEL"));

    const std::int64_t gw = m_gridWidth;
    const std::int64_t gh = m_gridHeight;
    // Checked before the gray values and bitmaps are allocated, since the grid size comes straight
    // from the data.
    if (!bounds::fitsJbig2Bitmap(gw, gh) || gw * gh > bounds::kMaxJbig2HalftoneCells) {
        pdfLog("JBIG2: halftone grid out of bounds; nothing drawn");
        return;
    }
    // Grid positions are in 1/256 pixel, and the shift drops the fraction. With origin 0 and
    // m_stepX 2048, column 3 of row 0 lies at 6144 >> 8 = 24.
    auto cellX = [&](std::int64_t m, std::int64_t n) {
        return (std::int64_t(m_gridX) + m * m_stepY + n * m_stepX) >> 8;
    };
    auto cellY = [&](std::int64_t m, std::int64_t n) {
        return (std::int64_t(m_gridY) + m * m_stepX - n * m_stepY) >> 8;
    };
    std::unique_ptr<JBIG2Bitmap> skipBitmap;
    if (skip) {
        skipBitmap = JBIG2Bitmap::Create(gw, gh, Decoders(), "halftone skip grid");
        if (!skipBitmap) return;
        for (std::int64_t m = 0; m < gh; ++m) {
            for (std::int64_t n = 0; n < gw; ++n) {
                const std::int64_t x = cellX(m, n);
                const std::int64_t y = cellY(m, n);
                // Marks cells whose pattern lies wholly outside the region. An 8-pixel pattern at
                // x = -8 is skipped; at -7 its last column still shows.
                if (x + patternW <= 0 || x >= m_regionWidth || y + patternH <= 0 || y >= m_regionHeight)
                    skipBitmap->SetPixel(n, m, 1);
            }
        }
    }

    // Gray-scale image: Gray-coded bitplanes, most significant first.
    std::vector<std::uint32_t> gray(std::size_t(gw * gh), 0);
    const int atX[4] = {tpl <= 1 ? 3 : 2, -3, 2, -2};
    const int atY[4] = {-1, -1, -2, -2};
    for (int j = bpp - 1; j >= 0; --j) {
        std::unique_ptr<JBIG2Bitmap> plane = JBIG2Bitmap::Create(gw, gh, Decoders(), "halftone bitplane");
        if (!plane) return;
        plane->ReadBitmap(mmr, tpl, false, skip, skipBitmap.get(), atX, atY, -1);
        const std::uint8_t* bits = plane->Data();
        // The plane is read as one byte per pixel in row order, matching the m * gw + n index used
        // below.
        for (std::size_t i = 0; i < gray.size(); ++i) {
            const std::uint32_t bit = bits[i] & 1u;
            // Undoes the Gray code by XORing each coded bit with the bit decoded before it: 1, 1,
            // 0 becomes binary 100, which is 4.
            gray[i] = (gray[i] << 1) | (bit ^ (gray[i] & 1u));
        }
    }

    bool reportedGray = false;
    for (std::int64_t m = 0; m < gh; ++m) {
        for (std::int64_t n = 0; n < gw; ++n) {
            if (skip && skipBitmap->GetPixel(n, m)) continue;
            const std::uint32_t g = gray[std::size_t(m * gw + n)];
            // The planes can express more values than there are patterns: with 5 patterns, 5 to 7
            // have none. The log line is written once per region.
            if (std::int64_t(g) >= numPatterns) {
                if (!reportedGray) {
                    pdfLog("JBIG2: halftone gray value past the pattern count; cell left empty");
                    reportedGray = true;
                }
                continue;
            }
            region->Combine(*patterns[g], cellX(m, n), cellY(m, n), combOp);
        }
        // Over budget, the half-drawn region is dropped and never placed; the test runs once per
        // row.
        if (Decoders()->overBudget) return;
    }
    Place(std::move(region));
}
