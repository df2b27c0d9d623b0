/*
 * Forwards decoding to one JBIG2StreamDecoder and answers each query by looking page 1 up again,
 * so nothing is cached here. Before Decode, or when no page 1 bitmap exists, sizes are 0 and the
 * pixel pointer is null.
 */
#include "JBIG2Decoder.h"

#include "JBIG2StreamDecoder.h"

JBIG2Decoder::JBIG2Decoder() : m_decoder(std::make_unique<JBIG2StreamDecoder>()) {}

// Defined here because unique_ptr needs the complete JBIG2StreamDecoder to delete it, and the
// header only declares that class.
JBIG2Decoder::~JBIG2Decoder() = default;

void JBIG2Decoder::Decode(const std::uint8_t* data, std::int32_t length, const std::uint8_t* globals,
                          std::int32_t globalsLength)
{
    m_decoder->Decode(data, length, globals, globalsLength);
}

namespace {

const JBIG2Bitmap* pageOne(const JBIG2StreamDecoder& d)
{
    // The segment can exist without a bitmap when its size was refused, so callers check the
    // result for null.
    const PageInformationSegment* page = d.FindPageSegment(1);
    return page ? page->PageBitmap() : nullptr;
}

} // namespace

std::int32_t JBIG2Decoder::GetPageBitmapSize() const
{
    const JBIG2Bitmap* b = pageOne(*m_decoder);
    // Bitmap sizes are bounded well below 2^31 bytes.
    return b ? std::int32_t(b->Size()) : 0;
}

const std::uint8_t* JBIG2Decoder::GetPageBitmap() const
{
    const JBIG2Bitmap* b = pageOne(*m_decoder);
    return b ? b->Data() : nullptr;
}

std::int32_t JBIG2Decoder::GetPageWidth() const
{
    const JBIG2Bitmap* b = pageOne(*m_decoder);
    return b ? b->Width() : 0;
}

std::int32_t JBIG2Decoder::GetPageHeight() const
{
    const JBIG2Bitmap* b = pageOne(*m_decoder);
    return b ? b->Height() : 0;
}
