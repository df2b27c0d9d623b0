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

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The sum of a row's bytes in each block of `divisor` (a power of two)
// bytes, added to sums[block]. Eight bytes are read at a time and added in
// pairs, then fours, inside the word; what no whole word covers is added a
// byte at a time.
void addBlockSums(const std::uint8_t* row, int width, int divisor, std::uint32_t* sums)
{
    constexpr std::uint64_t pairs = 0x00ff00ff00ff00ffull, fours = 0x0000ffff0000ffffull;
    int x = 0;
    const int words = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? width / 8 : 0;
    auto word = [row](int i) {
        std::uint64_t v;
        std::memcpy(&v, row + std::int64_t(i) * 8, 8);
        return (v & pairs) + ((v >> 8) & pairs);   // four sums of two bytes
    };
    if (words > 0 && divisor == 2) {
        for (int i = 0; i < words; ++i) {
            const std::uint64_t v = word(i);
            std::uint32_t* sum = sums + 4 * std::int64_t(i);
            sum[0] += std::uint32_t(v & 0xffff);
            sum[1] += std::uint32_t((v >> 16) & 0xffff);
            sum[2] += std::uint32_t((v >> 32) & 0xffff);
            sum[3] += std::uint32_t(v >> 48);
        }
        x = words * 8;
    } else if (words > 0 && divisor == 4) {
        for (int i = 0; i < words; ++i) {
            std::uint64_t v = word(i);
            v = (v & fours) + ((v >> 16) & fours);   // two sums of four bytes
            sums[2 * std::int64_t(i)] += std::uint32_t(v & 0xffffffffu);
            sums[2 * std::int64_t(i) + 1] += std::uint32_t(v >> 32);
        }
        x = words * 8;
    } else if (words > 0 && divisor == 8) {
        for (int i = 0; i < words; ++i) {
            std::uint64_t v = word(i);
            v = (v & fours) + ((v >> 16) & fours);
            sums[i] += std::uint32_t((v & 0xffffffffu) + (v >> 32));
        }
        x = words * 8;
    } else if (words > 0 && divisor > 8) {
        // Whole words inside each block.
        for (; x + divisor <= width; x += divisor) {
            std::uint64_t total = 0;
            for (int k = 0; k < divisor; k += 8) {
                std::uint64_t v;
                std::memcpy(&v, row + x + k, 8);
                v = (v & pairs) + ((v >> 8) & pairs);
                v = (v & fours) + ((v >> 16) & fours);
                total += (v & 0xffffffffu) + (v >> 32);
            }
            sums[x / divisor] += std::uint32_t(total);
        }
    }
    for (; x < width; ++x)
        sums[x / divisor] += row[x];
}

// The page at 1/divisor of its size on each side (rounded up): each output
// pixel the mean of the page pixels of its block, so thin strokes fade to
// gray instead of dropping out. Arithmetic and MMR coding predict each pixel
// from its full-resolution neighbours and regions combine onto the page, so
// the page itself is decoded at full size; only its copy is small.
QByteArray reducedPage(const std::uint8_t* page, int width, int height, int divisor)
{
    const int w = (width + divisor - 1) / divisor, h = (height + divisor - 1) / divisor;
    QByteArray out(qsizetype(w) * h, Qt::Uninitialized);
    std::vector<std::uint32_t> sums(std::size_t(w), 0);
    for (int by = 0; by < h; ++by) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int y0 = by * divisor, y1 = std::min(height, y0 + divisor);
        for (int y = y0; y < y1; ++y)
            addBlockSums(page + std::int64_t(y) * width, width, divisor, sums.data());
        auto* target = reinterpret_cast<std::uint8_t*>(out.data()) + std::int64_t(by) * w;
        // Whole blocks hold divisor x (rows) pixels; only the last column's
        // may be narrower.
        const std::uint32_t rows = std::uint32_t(y1 - y0), full = std::uint32_t(divisor) * rows;
        const int whole = width / divisor;
        for (int bx = 0; bx < whole; ++bx)
            target[bx] = std::uint8_t((sums[std::size_t(bx)] + full / 2) / full);
        if (whole < w) {
            const std::uint32_t count = std::uint32_t(width - whole * divisor) * rows;
            target[whole] = std::uint8_t((sums[std::size_t(whole)] + count / 2) / count);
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
