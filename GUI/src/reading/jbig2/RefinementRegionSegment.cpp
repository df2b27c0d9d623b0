/*
 * Decodes a region as a refinement of a reference bitmap, which is either the one intermediate
 * region it refers to or, with no reference, the area of the page it covers. The result goes to
 * Place.
 */
#include "RefinementRegionSegment.h"

#include "JBIG2BitReader.h"
#include "JBIG2StreamDecoder.h"
#include "PdfLog.h"

void RefinementRegionSegment::Read()
{
    JBIG2BitReader& r = Reader();
    ReadRegionInfo();
    m_flags.Parse(std::uint32_t(r.ReadByte()));
    const int tpl = m_flags.GetValue("GR_TEMPLATE");
    // Only template 0 has adaptive pixels in the data; reading them for the other would eat into
    // the coded bitmap.
    if (tpl == 0) {
        m_atX[0] = ReadSignedByte();
        m_atY[0] = ReadSignedByte();
        m_atX[1] = ReadSignedByte();
        m_atY[1] = ReadSignedByte();
    }
    const std::uint32_t refCount = m_header.referredToSegmentCount;
    // Has to precede the slice below, so that the reference is cut from the page after it has
    // grown.
    if (refCount == 0 || m_immediate) GrowPage();

    std::unique_ptr<JBIG2Bitmap> pageSlice;
    const JBIG2Bitmap* reference = nullptr;
    if (refCount == 1 && !m_header.referredToSegments.empty()) {
        reference = m_decoder->FindBitmap(m_header.referredToSegments[0]);
        if (!reference) {
            pdfLog("JBIG2: refinement region refers to no intermediate region; skipped");
            return;
        }
    } else if (refCount == 0) {
        PageInformationSegment* page = Page();
        if (!page || !page->PageBitmap()) {
            pdfLog("JBIG2: region belongs to no page; dropped");
            return;
        }
        // The slice must stay alive until the refinement is read, because reference only borrows
        // it.
        pageSlice = page->PageBitmap()->GetSlice(m_regionX, m_regionY, m_regionWidth, m_regionHeight);
        reference = pageSlice.get();
        if (!reference) return;
    } else {
        pdfLog("Bad reference in JBIG2 generic refinement Segment");
        return;
    }
    Decoders()->arithmetic->ResetRefinementStats(tpl, nullptr);
    Decoders()->arithmetic->Start();
    std::unique_ptr<JBIG2Bitmap> bitmap =
        JBIG2Bitmap::Create(m_regionWidth, m_regionHeight, Decoders(), "refinement region");
    if (!bitmap) return;
    // The offsets are zero because the reference is taken to share the region's top-left corner.
    bitmap->ReadGenericRefinementRegion(tpl, m_flags.GetValue("TPGDON") != 0, *reference, 0, 0,
                                        m_atX, m_atY);
    Place(std::move(bitmap));
}
