/*
 * Decodes one generic region and places its bitmap. Read parses the region header, flags and
 * adaptive pixel offsets, and if the data length is unknown first scans ahead for the end marker,
 * then rewinds to decode. The bitmap draws on the shared reader and arithmetic decoder, so their
 * position and state must be set before ReadBitmap.
 */
#include "GenericRegionSegment.h"

#include "JBIG2BitReader.h"
#include "JBIG2StreamDecoder.h"

void GenericRegionSegment::Read()
{
    JBIG2BitReader& r = Reader();
    ReadRegionInfo();
    m_flags.Parse(std::uint32_t(r.ReadByte()));
    const bool mmr = m_flags.GetValue("MMR") != 0;
    const int tpl = m_flags.GetValue("GB_TEMPLATE");
    if (!mmr) {
        const int pairs = tpl == 0 ? 4 : 1;
        for (int i = 0; i < pairs; ++i) {
            m_atX[i] = ReadSignedByte();
            m_atY[i] = ReadSignedByte();
        }
    }
    std::int64_t dataLength = std::int64_t(m_header.dataLength) - 18;
    const std::int64_t codedStart = r.Position();
    if (m_header.dataLength == SegmentHeader::kUnknownLength) {
        // The coded data ends with an end sequence and a 4-byte row count;
        // the search stops at the end of the buffer.
        m_unknownLength = true;
        // The end marker is 00 00 for MMR and FF AC for arithmetic coding.
        const int first = mmr ? 0x00 : 0xFF;
        const int second = mmr ? 0x00 : 0xAC;
        std::int64_t count = 0;
        bool found = false;
        int prev = -1;
        while (!r.IsFinished()) {
            const int b = r.ReadByte();
            if (prev == first && b == second) {
                found = true;
                // count already includes the marker's first byte. With 10 coded bytes it is 11
                // here and becomes 10.
                count -= 1;
                break;
            }
            prev = b;
            ++count;
        }
        if (!found) count = r.Position() - codedStart;
        r.SetPosition(codedStart);
        dataLength = count;
        // The window keeps the two marker bytes readable for the decoder.
        r.SetWindowEnd(codedStart + count + 2);
    }
    if (!mmr) {
        Decoders()->arithmetic->ResetGenericStats(tpl, nullptr);
        // Start reads its first bytes at once, so it has to follow the rewind to codedStart.
        Decoders()->arithmetic->Start();
    }
    std::unique_ptr<JBIG2Bitmap> bitmap =
        JBIG2Bitmap::Create(m_regionWidth, m_regionHeight, Decoders(), "generic region",
                            mmr ? JBIG2Bitmap::Start::Clear : JBIG2Bitmap::Start::Unset);
    if (bitmap) {
        bitmap->ReadBitmap(mmr, tpl, m_flags.GetValue("TPGDON") != 0, false, nullptr, m_atX, m_atY,
                           dataLength < 0 ? 0 : dataLength);
        Place(std::move(bitmap));
    }
    if (m_unknownLength) {
        r.EndWindow();
        // Moves past the marker and the row count, however far the decoder has read.
        r.SetPosition(codedStart + dataLength + 2 + 4);
    }
}
