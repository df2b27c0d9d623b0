/*
 * Reads the small segment types and gives region segments their shared steps. A page information
 * segment creates the page bitmap; regions and end-of-stripe segments find that page through the
 * page association in their header, and may grow it if its height was unknown. Finished regions
 * are either drawn on the page or handed to the stream decoder's list for later segments.
 */
#include "JBIG2Segment.h"

#include "JBIG2BitReader.h"
#include "JBIG2StreamDecoder.h"
#include "PdfLog.h"

Segment::Segment(JBIG2StreamDecoder* decoder) : m_decoder(decoder) {}

int Segment::ReadSignedByte()
{
    // The cast through int8_t gives the sign: 0xFF becomes -1 and 0x80 becomes -128.
    return int(std::int8_t(std::uint8_t(Reader().ReadByte())));
}

JBIG2BitReader& Segment::Reader()
{
    return *m_decoder->Reader();
}

JBIG2Decoders* Segment::Decoders()
{
    return m_decoder->Decoders();
}

void PageInformationSegment::Read()
{
    JBIG2BitReader& r = Reader();
    m_pageWidth = r.ReadUInt32();
    m_pageHeight = r.ReadUInt32();
    m_xResolution = r.ReadUInt32();
    m_yResolution = r.ReadUInt32();
    m_flags.Parse(std::uint32_t(r.ReadByte()));
    m_striping = r.ReadUInt16();
    // With the height unknown, the page starts at the low 15 bits of the striping field, the
    // maximum stripe size, and GrowTo extends it later.
    const std::int64_t height = HeightUnknown() ? (m_striping & 0x7FFF) : std::int64_t(m_pageHeight);
    // A page of 0 pixels is made clear from the start, without a write.
    const int fill = DefaultPixel();
    m_bitmap = JBIG2Bitmap::Create(m_pageWidth, height, Decoders(), "page",
                                   fill ? JBIG2Bitmap::Start::Unset : JBIG2Bitmap::Start::Clear);
    // An Unset bitmap has to be filled before anything is combined into it.
    if (m_bitmap && fill) m_bitmap->Clear(fill);
}

void PageInformationSegment::GrowTo(std::int64_t rows)
{
    // Pages only grow, so a stripe or region ending above the current last row changes nothing.
    if (!m_bitmap || !HeightUnknown() || rows <= m_bitmap->Height()) return;
    if (!m_bitmap->Expand(rows, DefaultPixel())) pdfLog("JBIG2: striped page cannot grow any further");
}

void EndOfStripeSegment::Read()
{
    const std::uint32_t endRow = Reader().ReadUInt32();
    PageInformationSegment* page = m_decoder->FindPageSegment(m_header.pageAssociation);
    // The stripe gives its last row counted from 0, so row 99 needs 100 rows. Widening first keeps
    // 0xFFFFFFFF + 1 from wrapping to 0.
    if (page) page->GrowTo(std::int64_t(endRow) + 1);
}

void RegionSegment::ReadRegionInfo()
{
    JBIG2BitReader& r = Reader();
    m_regionWidth = r.ReadUInt32();
    m_regionHeight = r.ReadUInt32();
    m_regionX = r.ReadUInt32();
    m_regionY = r.ReadUInt32();
    m_regionFlags.Parse(std::uint32_t(r.ReadByte()));
}

PageInformationSegment* RegionSegment::Page()
{
    return m_decoder->FindPageSegment(m_header.pageAssociation);
}

void RegionSegment::GrowPage()
{
    PageInformationSegment* page = Page();
    if (page) page->GrowTo(std::int64_t(m_regionY) + m_regionHeight);
}

void RegionSegment::Place(std::unique_ptr<JBIG2Bitmap> bitmap)
{
    if (!bitmap) return;
    if (m_immediate) {
        // Growth has to come before Combine, which drops pixels outside the page.
        GrowPage();
        PageInformationSegment* page = Page();
        if (!page || !page->PageBitmap()) {
            pdfLog("JBIG2: region belongs to no page; dropped");
            return;
        }
        page->PageBitmap()->Combine(*bitmap, m_regionX, m_regionY,
                                    m_regionFlags.GetValue("EXTERNAL_COMBINATION_OPERATOR"));
    } else {
        // The segment number becomes the key under which FindBitmap returns this bitmap, so it
        // must be set before AppendBitmap files it.
        bitmap->SetBitmapNumber(std::int32_t(m_header.segmentNumber));
        m_decoder->AppendBitmap(std::move(bitmap));
    }
}
