// JBIG2 decoding for the filter chain: the stream's segments (after those
// of its /JBIG2Globals stream, when given) become page 1's bitmap, one byte
// per pixel, 0xFF black and 0x00 white, rows of width bytes; a page past the
// full-resolution bound comes out reduced.

#include "PdfParser.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "input_bounds.h"
#include "jbig2/JBIG2Decoder.h"

#include <QByteArray>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The page at 1/divisor of its size on each side (rounded up): each output
// pixel the mean of the page pixels of its block, so thin strokes fade to
// gray instead of dropping out. Arithmetic and MMR coding predict each pixel
// from its full-resolution neighbours and regions combine onto the page, so
// the page itself is decoded at full size; only its copy is small.
QByteArray reducedPage(const std::uint8_t* page, int width, int height, int divisor)
{
    const int w = (width + divisor - 1) / divisor, h = (height + divisor - 1) / divisor;
    QByteArray out(qsizetype(w) * h, '\0');
    std::vector<std::uint32_t> sums(std::size_t(w), 0);
    for (int by = 0; by < h; ++by) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int y0 = by * divisor, y1 = std::min(height, y0 + divisor);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* row = page + std::int64_t(y) * width;
            for (int bx = 0; bx < w; ++bx) {
                const int x1 = std::min(width, (bx + 1) * divisor);
                std::uint32_t sum = 0;
                for (int x = bx * divisor; x < x1; ++x) sum += row[x];
                sums[std::size_t(bx)] += sum;
            }
        }
        auto* target = reinterpret_cast<std::uint8_t*>(out.data()) + std::int64_t(by) * w;
        for (int bx = 0; bx < w; ++bx) {
            const int x0 = bx * divisor, x1 = std::min(width, x0 + divisor);
            const std::uint32_t count = std::uint32_t(x1 - x0) * std::uint32_t(y1 - y0);
            target[bx] = std::uint8_t((sums[std::size_t(bx)] + count / 2) / count);
        }
    }
    return out;
}

} // namespace

PdfDevice* PdfParser::JBIG2Decode(PdfDevice* in, PdfDevice* globals, PdfStream* stream)
{
    const QByteArray data = in->ReadAll();
    QByteArray globalData;
    if (globals) {
        globals->Seek(0);
        globalData = globals->ReadAll();
    }
    constexpr qsizetype kMaxInput = std::numeric_limits<std::int32_t>::max();
    if (data.size() > kMaxInput || globalData.size() > kMaxInput) {
        pdfLog("ERROR decode jbig2 image");
        return new PdfDevice;
    }
    JBIG2Decoder decoder;
    decoder.Decode(reinterpret_cast<const std::uint8_t*>(data.constData()), std::int32_t(data.size()),
                   globals ? reinterpret_cast<const std::uint8_t*>(globalData.constData()) : nullptr,
                   globals ? std::int32_t(globalData.size()) : 0);
    const std::int32_t size = decoder.GetPageBitmapSize();
    if (size <= 0) return new PdfDevice;
    const int width = decoder.GetPageWidth(), height = decoder.GetPageHeight();
    const int divisor = bounds::fullImageDivisor(width, height, 1 << 16);
    if (stream) stream->SetDecodedReduction(divisor);
    const std::uint8_t* page = decoder.GetPageBitmap();
    if (divisor == 1) return new PdfDevice(QByteArray(reinterpret_cast<const char*>(page), size));
    return new PdfDevice(reducedPage(page, width, height, divisor));
}
