#pragma once
// Segments of a JBIG2 stream: the segment header record, the base class
// every segment derives from, region segment information and the small
// segment types (page information, end of stripe, extension).

#include <cstdint>
#include <memory>
#include <vector>

#include "JBIG2Bitmap.h"
#include "JBIG2Flags.h"

class JBIG2StreamDecoder;
class JBIG2BitReader;

// Segment types handled by the decoder.
namespace jbig2type {
enum : int {
    kSymbolDictionary = 0,
    kIntermediateTextRegion = 4,
    kImmediateTextRegion = 6,
    kImmediateLosslessTextRegion = 7,
    kPatternDictionary = 16,
    kIntermediateHalftoneRegion = 20,
    kImmediateHalftoneRegion = 22,
    kImmediateLosslessHalftoneRegion = 23,
    kIntermediateGenericRegion = 36,
    kImmediateGenericRegion = 38,
    kImmediateLosslessGenericRegion = 39,
    kIntermediateRefinementRegion = 40,
    kImmediateRefinementRegion = 42,
    kImmediateLosslessRefinementRegion = 43,
    kPageInformation = 48,
    kEndOfPage = 49,
    kEndOfStripe = 50,
    kEndOfFile = 51,
    kExtension = 62,
};
}

struct SegmentHeader {
    static constexpr std::uint32_t kUnknownLength = 0xFFFFFFFFu;

    std::uint32_t segmentNumber = 0;
    int segmentType = 0;
    bool pageAssociationSizeFlag = false;
    std::uint32_t referredToSegmentCount = 0;
    std::vector<std::uint16_t> retentionFlags;
    std::vector<std::uint32_t> referredToSegments;
    std::uint32_t pageAssociation = 0;
    std::uint32_t dataLength = 0;
};

class Segment {
public:
    Segment(JBIG2StreamDecoder* decoder);
    virtual ~Segment() = default;

    // Reads and decodes the segment's data from the shared reader.
    virtual void Read() {}

    void SetHeader(const SegmentHeader& header) { m_header = header; }
    const SegmentHeader& Header() const { return m_header; }
    int Type() const { return m_header.segmentType; }

protected:
    // One byte as a signed value (-128 .. 127).
    int ReadSignedByte();
    JBIG2BitReader& Reader();
    JBIG2Decoders* Decoders();

    SegmentHeader m_header;
    JBIG2StreamDecoder* m_decoder;
};

class PageInformationSegment : public Segment {
public:
    using Segment::Segment;
    void Read() override;

    JBIG2Bitmap* PageBitmap() const { return m_bitmap.get(); }
    bool HeightUnknown() const { return m_pageHeight == 0xFFFFFFFFu; }
    int DefaultPixel() const { return m_flags.GetValue("DEFAULT_PIXEL_VALUE"); }
    // A striped page of unknown height grows to `rows` rows (filled with the
    // default pixel); a page of known height stays as it is.
    void GrowTo(std::int64_t rows);

private:
    PageInformationFlags m_flags;
    std::uint32_t m_pageWidth = 0;
    std::uint32_t m_pageHeight = 0;
    std::uint32_t m_xResolution = 0;
    std::uint32_t m_yResolution = 0;
    std::uint16_t m_striping = 0;
    std::unique_ptr<JBIG2Bitmap> m_bitmap;
};

// End of a stripe: the page (of unknown height) reaches at least to the
// stripe's last row, even where no region covered it.
class EndOfStripeSegment : public Segment {
public:
    using Segment::Segment;
    void Read() override;
};

class ExtensionSegment : public Segment {
public:
    using Segment::Segment;
};

class RegionSegment : public Segment {
public:
    RegionSegment(JBIG2StreamDecoder* decoder, bool immediate)
        : Segment(decoder), m_immediate(immediate) {}

protected:
    // Region segment information: width, height, x, y, flags byte.
    void ReadRegionInfo();
    // Immediate: combines into the page with the external combination
    // operator, growing a page of unknown height first, whatever the region
    // type. Intermediate: numbers the bitmap and hands it to the decoder's list.
    void Place(std::unique_ptr<JBIG2Bitmap> bitmap);
    // Grows a page of unknown height to cover this region.
    void GrowPage();
    PageInformationSegment* Page();

    RegionFlags m_regionFlags;
    std::uint32_t m_regionWidth = 0;
    std::uint32_t m_regionHeight = 0;
    std::uint32_t m_regionX = 0;
    std::uint32_t m_regionY = 0;
    bool m_immediate = false;
};
