/*
 * Walks a JBIG2 stream segment by segment: it parses a header, creates the matching Segment
 * object, lets it read its data from the shared reader, and files it for lookup. Later segments
 * find earlier ones by number, pages by page association and intermediate bitmaps by number. The
 * vectors own the objects, while the lookup tables hold plain pointers into them. Decoding ends at
 * the end of the data, at an end-of-file segment, at an unusable header or once the work budget is
 * spent.
 */
#include "JBIG2StreamDecoder.h"

#include "GenericRegionSegment.h"
#include "HalftoneRegionSegment.h"
#include "PatternDictionarySegment.h"
#include "PdfLog.h"
#include "RefinementRegionSegment.h"
#include "SymbolDictionarySegment.h"
#include "TextRegionSegment.h"
#include "input_bounds.h"

#include <string>

JBIG2StreamDecoder::JBIG2StreamDecoder()
{
    // The segments and bitmaps reach the reader and the entropy decoders only through this struct,
    // so all of them share one read position and one work budget.
    m_decoders.reader = &m_reader;
    m_decoders.arithmetic = &m_arithmetic;
    m_decoders.huffman = &m_huffman;
    m_decoders.mmr = &m_mmr;
}

JBIG2StreamDecoder::~JBIG2StreamDecoder() = default;

void JBIG2StreamDecoder::Decode(const std::uint8_t* data, std::int32_t length,
                                const std::uint8_t* globals, std::int32_t globalsLength)
{
    m_reader.Reset(data, length);
    m_pageCountKnown = false;
    m_randomAccess = false;
    m_pageCount = -1;
    // The check consumes 8 bytes. For a real file that leaves the reader at the flags byte;
    // embedded data has to be read again from its start.
    if (IsJbig2File()) {
        ReadFileHeaderFlags();
        if (m_pageCountKnown) m_pageCount = std::int32_t(m_reader.ReadUInt32());
        ReadSegments();
        return;
    }
    m_pageCountKnown = true;
    m_randomAccess = false;
    m_pageCount = 1;
    // Globals go first, so their segments are already filed when the segments of the data refer to
    // them by number. Resetting to the data afterwards starts at its first byte, so only the other
    // branch has to step back over the 8 bytes tested.
    if (globals && globalsLength > 0) {
        m_reader.Reset(globals, globalsLength);
        ReadSegments();
        m_reader.Reset(data, length);
    } else {
        m_reader.MovePointer(-8);
    }
    ReadSegments();
}

bool JBIG2StreamDecoder::IsJbig2File()
{
    static const std::uint8_t kId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
    std::uint8_t head[8];
    m_reader.ReadBytes(8, head);
    for (int i = 0; i < 8; ++i)
        if (head[i] != kId[i]) return false;
    return m_reader.Length() >= 8;
}

void JBIG2StreamDecoder::ReadFileHeaderFlags()
{
    const int flags = m_reader.ReadByte();
    if (flags > 3) {
        const std::string msg =
            "Warning, reserved bits (2-7) of file header flags are not zero " + std::to_string(flags);
        pdfLog(msg.c_str());
    }
    // Both bits are inverted: a set bit 0 means sequential, and a set bit 1 means the page count
    // is absent. Flags of 1 thus give a sequential file with a 4-byte page count next.
    m_randomAccess = (flags & 1) == 0;
    m_pageCountKnown = (flags & 2) == 0;
}

bool JBIG2StreamDecoder::ReadSegmentHeader(SegmentHeader* h)
{
    const std::int64_t remaining = std::int64_t(m_reader.Length()) - m_reader.Position();
    // The shortest header is 11 bytes: 4 for the number, 1 for flags, 1 for the count, 1 for the
    // page and 4 for the data length.
    if (remaining < 11) {
        pdfLog("JBIG2: segment header cut short");
        return false;
    }
    h->segmentNumber = m_reader.ReadUInt32();
    const int flags = m_reader.ReadByte();
    h->segmentType = flags & 63;
    h->pageAssociationSizeFlag = (flags & 64) != 0;
    const int countByte = m_reader.ReadByte();
    // The top three bits hold a count of 0 to 4 directly, with the retention bits in the lower
    // five. The value 7 marks the long form, where the lower 29 bits of a 4-byte field are the
    // count.
    std::uint32_t count = std::uint32_t(countByte >> 5);
    if (count <= 4) {
        h->retentionFlags.push_back(std::uint16_t(countByte & 31));
    } else if (count == 5 || count == 6) {
        const std::string msg = "Error, 3 bit Segment count field = " + std::to_string(count);
        pdfLog(msg.c_str());
    } else {
        count = (std::uint32_t(countByte & 31) << 24) | (std::uint32_t(m_reader.ReadByte()) << 16);
        count |= std::uint32_t(m_reader.ReadByte()) << 8;
        count |= std::uint32_t(m_reader.ReadByte());
        if (count > bounds::kMaxJbig2ReferredSegments) {
            const std::string msg = "JBIG2: segment refers to too many segments (" +
                                    std::to_string(count) + ")";
            pdfLog(msg.c_str());
            return false;
        }
        // One retention bit for this segment plus one for each it refers to, rounded up to whole
        // bytes: 7 references need 1 byte, 8 need 2.
        const std::uint32_t retentionBytes = (count + 8) / 8;
        for (std::uint32_t i = 0; i < retentionBytes; ++i)
            h->retentionFlags.push_back(std::uint16_t(m_reader.ReadByte()));
    }
    h->referredToSegmentCount = count;
    // The width of each reference follows from this segment's own number: segment 256 uses 1 byte
    // each, 257 uses 2 and 65537 uses 4.
    const int refSize = h->segmentNumber <= 256 ? 1 : (h->segmentNumber <= 65536 ? 2 : 4);
    // Checks the whole remainder of the header before memory is reserved: references, a page field
    // of 1 or 4 bytes, and the 4-byte data length. Three 2-byte references with a short page field
    // need 6 + 1 + 4 = 11 bytes.
    const std::int64_t rest = std::int64_t(count) * refSize + (h->pageAssociationSizeFlag ? 4 : 1) + 4;
    if (rest > std::int64_t(m_reader.Length()) - m_reader.Position()) {
        pdfLog("JBIG2: segment header cut short");
        return false;
    }
    h->referredToSegments.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        for (int k = 0; k < refSize; ++k) v = (v << 8) | std::uint32_t(m_reader.ReadByte());
        h->referredToSegments.push_back(v);
    }
    h->pageAssociation = h->pageAssociationSizeFlag ? m_reader.ReadUInt32()
                                                     : std::uint32_t(m_reader.ReadByte());
    h->dataLength = m_reader.ReadUInt32();
    return m_reader.Overrun() == 0;
}

// Returns null for types without a class here; ReadSegmentData then skips their data by its
// length. The bool passed to region segments is true for immediate types, which draw on the page,
// and false for intermediate ones, which are kept in the bitmap list.
std::unique_ptr<Segment> JBIG2StreamDecoder::CreateSegment(const SegmentHeader& h)
{
    using namespace jbig2type;
    std::unique_ptr<Segment> s;
    switch (h.segmentType) {
    case kSymbolDictionary: s = std::make_unique<SymbolDictionarySegment>(this); break;
    case kIntermediateTextRegion: s = std::make_unique<TextRegionSegment>(this, false); break;
    case kImmediateTextRegion:
    case kImmediateLosslessTextRegion: s = std::make_unique<TextRegionSegment>(this, true); break;
    case kPatternDictionary: s = std::make_unique<PatternDictionarySegment>(this); break;
    case kIntermediateHalftoneRegion: s = std::make_unique<HalftoneRegionSegment>(this, false); break;
    case kImmediateHalftoneRegion:
    case kImmediateLosslessHalftoneRegion:
        s = std::make_unique<HalftoneRegionSegment>(this, true);
        break;
    case kIntermediateGenericRegion: s = std::make_unique<GenericRegionSegment>(this, false); break;
    case kImmediateGenericRegion:
    case kImmediateLosslessGenericRegion:
        s = std::make_unique<GenericRegionSegment>(this, true);
        break;
    case kIntermediateRefinementRegion:
        s = std::make_unique<RefinementRegionSegment>(this, false);
        break;
    case kImmediateRefinementRegion:
    case kImmediateLosslessRefinementRegion:
        s = std::make_unique<RefinementRegionSegment>(this, true);
        break;
    case kPageInformation: s = std::make_unique<PageInformationSegment>(this); break;
    case kEndOfStripe: s = std::make_unique<EndOfStripeSegment>(this); break;
    case kExtension: s = std::make_unique<ExtensionSegment>(this); break;
    default: break;   // end of page, tables, profiles, reserved types: data passed over
    }
    if (s) s->SetHeader(h);
    return s;
}

bool JBIG2StreamDecoder::ReadSegmentData(Segment* segment, const SegmentHeader& h)
{
    const std::int64_t start = m_reader.Position();
    const bool known = h.dataLength != SegmentHeader::kUnknownLength;
    const std::int64_t end = start + std::int64_t(h.dataLength);
    // The window tells the reader where this segment's data ends. Without a known length it
    // reaches to the end of the buffer.
    m_reader.SetWindowEnd(known ? end : m_reader.Length());
    if (segment && !m_decoders.overBudget) segment->Read();
    m_reader.EndWindow();
    if (m_decoders.overBudget) return false;
    if (known) {
        if (end > m_reader.Length()) pdfLog("JBIG2: segment data cut short");
        // Moves to the declared end however much the segment read, so one that stopped early or
        // was never created does not displace the next header.
        m_reader.SetPosition(end);
        return true;
    }
    // Only the segment's own Read can find where data of unknown length ends, so without an object
    // the next header cannot be located.
    if (!segment) {
        pdfLog("JBIG2: segment of unknown length cannot be passed over; decoding stopped");
        return false;
    }
    // The next header starts on a whole byte, so bits left over from the last one are dropped.
    m_reader.ConsumeRemainingBits();
    return true;
}

void JBIG2StreamDecoder::ReadSegments()
{
    struct Pending {
        Segment* segment;
        SegmentHeader header;
    };
    std::vector<Pending> pending;
    while (!m_reader.IsFinished() && !m_decoders.overBudget) {
        SegmentHeader h;
        if (!ReadSegmentHeader(&h)) break;
        if (h.segmentType == jbig2type::kEndOfFile) break;
        std::unique_ptr<Segment> segment = CreateSegment(h);
        if (m_randomAccess) {
            // Null segments are queued too, because their data still occupies space among the data
            // parts and must be stepped over. The raw pointer stays valid, since AddSegment moves
            // only the unique_ptr and not the object.
            pending.push_back({segment.get(), h});
            AddSegment(std::move(segment));
            continue;
        }
        const bool go = ReadSegmentData(segment.get(), h);
        // In sequential order a segment is filed only after its Read, so lookups made during Read
        // see just the segments before it. It is filed even when decoding stops here, which keeps
        // a partly drawn page available.
        AddSegment(std::move(segment));
        if (!go) break;
    }
    if (!m_randomAccess) return;
    // Random-access organisation: the data parts follow all the headers, in
    // the same order.
    for (const Pending& p : pending) {
        // A segment with no data may still come after the last byte, so only a non-empty one
        // counts as cut short.
        if (m_reader.IsFinished() && p.header.dataLength != 0) {
            pdfLog("JBIG2: segment data cut short");
            break;
        }
        if (!ReadSegmentData(p.segment, p.header)) break;
    }
}

void JBIG2StreamDecoder::AddSegment(std::unique_ptr<Segment> segment)
{
    if (!segment) return;
    // emplace keeps an existing entry, so the first segment with a given number or page
    // association wins. A later duplicate is still owned by the list but cannot be found by
    // lookup. The pointers are taken before the move empties the unique_ptr.
    m_segmentByNumber.emplace(segment->Header().segmentNumber, segment.get());
    if (segment->Type() == jbig2type::kPageInformation)
        m_pageByAssociation.emplace(segment->Header().pageAssociation,
                                    static_cast<PageInformationSegment*>(segment.get()));
    m_segments.push_back(std::move(segment));
}

Segment* JBIG2StreamDecoder::FindSegment(std::uint32_t number) const
{
    const auto it = m_segmentByNumber.find(number);
    return it == m_segmentByNumber.end() ? nullptr : it->second;
}

PageInformationSegment* JBIG2StreamDecoder::FindPageSegment(std::uint32_t page) const
{
    const auto it = m_pageByAssociation.find(page);
    return it == m_pageByAssociation.end() ? nullptr : it->second;
}

JBIG2Bitmap* JBIG2StreamDecoder::FindBitmap(std::uint32_t number) const
{
    const auto it = m_bitmapByNumber.find(number);
    return it == m_bitmapByNumber.end() ? nullptr : it->second;
}

// Takes ownership and files the bitmap under its current number, so SetBitmapNumber has to be
// called first. Segment numbers above 2^31 - 1 are stored as negative, and the cast back to
// unsigned restores the key FindBitmap is given.
void JBIG2StreamDecoder::AppendBitmap(std::unique_ptr<JBIG2Bitmap> bitmap)
{
    if (!bitmap) return;
    m_bitmapByNumber.emplace(std::uint32_t(bitmap->BitmapNumber()), bitmap.get());
    m_bitmaps.push_back(std::move(bitmap));
}
