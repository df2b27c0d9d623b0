#pragma once
// JBIG2 decoder facade: bytes in, page 1's bitmap out.
//
//   JBIG2Decoder d;
//   d.Decode(data, length, globals, globalsLength);   // globals may be null
//   if (d.GetPageBitmapSize() > 0) use(d.GetPageBitmap(), d.GetPageWidth());
//
// Data that starts with the JBIG2 file ID is read as a stand-alone JBIG2
// file (sequential or random-access; globals are then ignored); any other
// data as the segments a PDF stream embeds, after the segments of the
// globals when given. The caller's buffers must stay alive until the facade
// is destroyed. Failures show only as a missing, default-filled or partly
// drawn page; messages go to the reader's log.

#include <cstdint>
#include <memory>

class JBIG2StreamDecoder;

class JBIG2Decoder {
public:
    JBIG2Decoder();
    ~JBIG2Decoder();
    JBIG2Decoder(const JBIG2Decoder&) = delete;
    JBIG2Decoder& operator=(const JBIG2Decoder&) = delete;

    void Decode(const std::uint8_t* data, std::int32_t length, const std::uint8_t* globals,
                std::int32_t globalsLength);

    // Width x height of page 1's bitmap in bytes; 0 without such a page.
    std::int32_t GetPageBitmapSize() const;
    // Page 1's pixels: one byte per pixel, 0xFF set (black), 0x00 clear,
    // rows of width bytes from the top; null without such a page. Owned by
    // the decoder.
    const std::uint8_t* GetPageBitmap() const;
    std::int32_t GetPageWidth() const;
    std::int32_t GetPageHeight() const;

private:
    std::unique_ptr<JBIG2StreamDecoder> m_decoder;
};
