#pragma once
// Reads the segments of one JBIG2 stream (file organisation, or embedded
// segments with optional globals) and keeps what they decode: segments,
// dictionaries, page bitmaps and intermediate region bitmaps.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ArithmeticDecoder.h"
#include "HuffmanDecoder.h"
#include "JBIG2BitReader.h"
#include "JBIG2Decoders.h"
#include "JBIG2Segment.h"
#include "MMRDecoder.h"

class JBIG2StreamDecoder {
public:
    JBIG2StreamDecoder();
    ~JBIG2StreamDecoder();

    // Decodes everything in data (and, for embedded data, the globals first).
    void Decode(const std::uint8_t* data, std::int32_t length, const std::uint8_t* globals,
                std::int32_t globalsLength);

    Segment* FindSegment(std::uint32_t number) const;
    PageInformationSegment* FindPageSegment(std::uint32_t page) const;
    JBIG2Bitmap* FindBitmap(std::uint32_t number) const;
    void AppendBitmap(std::unique_ptr<JBIG2Bitmap> bitmap);

    JBIG2BitReader* Reader() { return &m_reader; }
    JBIG2Decoders* Decoders() { return &m_decoders; }
    void ConsumeRemainingBits() { m_reader.ConsumeRemainingBits(); }

    bool IsRandomAccess() const { return m_randomAccess; }
    bool PageCountKnown() const { return m_pageCountKnown; }
    std::int32_t PageCount() const { return m_pageCount; }

private:
    bool IsJbig2File();
    void ReadFileHeaderFlags();
    // Reads one header; false when the data ends inside it or it is unusable.
    bool ReadSegmentHeader(SegmentHeader* header);
    void ReadSegments();
    std::unique_ptr<Segment> CreateSegment(const SegmentHeader& header);
    // Reads one segment's data at the reader's position, then places the
    // reader after that data (when its length is known). False when decoding
    // must stop.
    bool ReadSegmentData(Segment* segment, const SegmentHeader& header);
    void AddSegment(std::unique_ptr<Segment> segment);

    JBIG2BitReader m_reader;
    ArithmeticDecoder m_arithmetic{&m_reader};
    HuffmanDecoder m_huffman{&m_reader};
    MMRDecoder m_mmr{&m_reader};
    JBIG2Decoders m_decoders;

    bool m_pageCountKnown = false;
    bool m_randomAccess = false;
    std::int32_t m_pageCount = -1;
    bool m_stop = false;

    std::vector<std::unique_ptr<Segment>> m_segments;
    std::vector<std::unique_ptr<JBIG2Bitmap>> m_bitmaps;
    // First segment / page / bitmap of each number, for lookups that stay
    // fast however many segments a stream holds.
    std::unordered_map<std::uint32_t, Segment*> m_segmentByNumber;
    std::unordered_map<std::uint32_t, PageInformationSegment*> m_pageByAssociation;
    std::unordered_map<std::uint32_t, JBIG2Bitmap*> m_bitmapByNumber;
};
