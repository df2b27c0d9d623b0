#include "Jbig2GenericEncoder.h"

#include "MqEncoder.h"
#include "input_bounds.h"

#include <array>
#include <cstring>
#include <new>

namespace {

// Segment types and the context that codes a row's typical-prediction bit
// (SLTP) under template 0; it is the context number the decoder uses too.
constexpr int kPageInformation = 48;
constexpr int kImmediateGenericRegion = 38;
constexpr int kEndOfPage = 49;
constexpr int kEndOfFile = 51;
constexpr std::uint32_t kSltpContext = 0x9B25;

void appendUint32(QByteArray& out, std::uint32_t v)
{
    out.append(char(v >> 24));
    out.append(char(v >> 16));
    out.append(char(v >> 8));
    out.append(char(v));
}

// A segment header with no referred-to segments, on page 1 (one-byte page
// association), followed by the segment's data.
void appendSegment(QByteArray& out, std::uint32_t number, int type, const QByteArray& data)
{
    appendUint32(out, number);
    out.append(char(type));
    out.append(char(0));   // no referred-to segments, nothing retained
    out.append(char(1));   // page 1
    appendUint32(out, std::uint32_t(data.size()));
    out.append(data);
}

// Context bits of template 0 in the decoder's numbering, from a window of
// the row above (pixels x-3 .. x+3, x+3 lowest) and of the row two above
// (x-2 .. x+2, x+2 lowest). The adaptive pixels sit at their nominal
// places: (3,-1), (-3,-1), (2,-2), (-2,-2).
struct ContextTables {
    std::array<std::uint16_t, 128> above{};
    std::array<std::uint16_t, 32> twoAbove{};
    ContextTables()
    {
        for (std::uint32_t w = 0; w < 128; ++w)
            above[w] = std::uint16_t((((w >> 1) & 31u) << 5) | ((w & 1u) << 4) | (((w >> 6) & 1u) << 10));
        for (std::uint32_t w = 0; w < 32; ++w)
            twoAbove[w] = std::uint16_t((((w >> 1) & 7u) << 12) | ((w & 1u) << 11) | (((w >> 4) & 1u) << 15));
    }
};

const ContextTables& contextTables()
{
    static const ContextTables tables;
    return tables;
}

// Row y as one byte per pixel (0 or 1) with kPad zero pixels on each side.
constexpr int kPad = 4;

void unpackRow(const Jbig2Raster& r, int y, std::vector<std::uint8_t>& out)
{
    const std::uint8_t* src = r.row(y);
    std::uint8_t* dst = out.data() + kPad;
    for (int x = 0; x < r.width; ++x)
        dst[x] = std::uint8_t((src[x >> 3] >> (7 - (x & 7))) & 1);
}

QByteArray encodeRegion(const Jbig2Raster& r, bool typicalPrediction)
{
    const ContextTables& t = contextTables();
    std::vector<std::uint8_t> stats(65536, 0);
    MqEncoder coder;
    const std::size_t span = std::size_t(r.width) + 2 * kPad;
    std::vector<std::uint8_t> rows[3] = {std::vector<std::uint8_t>(span, 0), std::vector<std::uint8_t>(span, 0),
                                         std::vector<std::uint8_t>(span, 0)};
    std::vector<std::uint8_t>* current = &rows[0];
    std::vector<std::uint8_t>* above = &rows[1];
    std::vector<std::uint8_t>* twoAbove = &rows[2];
    int ltp = 0;
    for (int y = 0; y < r.height; ++y) {
        unpackRow(r, y, *current);
        if (typicalPrediction) {
            // A row equal to the one above (all white for the first row) is
            // "typical": one decision says so and its pixels are not coded.
            const int typical = std::memcmp(current->data(), above->data(), span) == 0 ? 1 : 0;
            coder.encode(stats[kSltpContext], typical ^ ltp);
            ltp = typical;
        }
        if (!ltp) {
            const std::uint8_t* p1 = above->data() + kPad;
            const std::uint8_t* p2 = twoAbove->data() + kPad;
            const std::uint8_t* p0 = current->data() + kPad;
            std::uint32_t w1 = (std::uint32_t(p1[-4]) << 6) | (std::uint32_t(p1[-3]) << 5) | (std::uint32_t(p1[-2]) << 4)
                               | (std::uint32_t(p1[-1]) << 3) | (std::uint32_t(p1[0]) << 2) | (std::uint32_t(p1[1]) << 1)
                               | std::uint32_t(p1[2]);
            std::uint32_t w2 = (std::uint32_t(p2[-3]) << 4) | (std::uint32_t(p2[-2]) << 3) | (std::uint32_t(p2[-1]) << 2)
                               | (std::uint32_t(p2[0]) << 1) | std::uint32_t(p2[1]);
            std::uint32_t r0 = 0;
            for (int x = 0; x < r.width; ++x) {
                w1 = ((w1 << 1) | p1[x + 3]) & 127u;
                w2 = ((w2 << 1) | p2[x + 2]) & 31u;
                const int bit = p0[x];
                coder.encode(stats[t.above[w1] | t.twoAbove[w2] | r0], bit);
                r0 = ((r0 << 1) | std::uint32_t(bit)) & 15u;
            }
        }
        std::vector<std::uint8_t>* spare = twoAbove;
        twoAbove = above;
        above = current;
        current = spare;
    }
    return coder.finish();
}

} // namespace

std::unique_ptr<Jbig2Raster> jbig2RasterCreate(int width, int height)
{
    if (width <= 0 || height <= 0 || !bounds::fitsWrittenImage(width, height)) return nullptr;
    auto raster = std::make_unique<Jbig2Raster>();
    raster->width = width;
    raster->height = height;
    raster->bytesPerLine = ((width + 31) / 32) * 4;
    try {
        raster->bits.assign(std::size_t(raster->bytesPerLine) * std::size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return raster;
}

QByteArray jbig2EncodeGeneric(const Jbig2Raster& raster, bool fullHeaders, int xResolution, int yResolution,
                              bool duplicateLineRemoval)
{
    if (raster.width <= 0 || raster.height <= 0
        || raster.bits.size() < std::size_t(raster.bytesPerLine) * std::size_t(raster.height)
        || raster.bytesPerLine < (raster.width + 7) / 8)
        return QByteArray();

    QByteArray out;
    if (fullHeaders) {
        static const char fileId[8] = {char(0x97), 'J', 'B', '2', '\r', '\n', char(0x1A), '\n'};
        out.append(fileId, 8);
        out.append(char(0x01));   // sequential organisation, page count known
        appendUint32(out, 1);
    }

    QByteArray page;
    appendUint32(page, std::uint32_t(raster.width));
    appendUint32(page, std::uint32_t(raster.height));
    appendUint32(page, std::uint32_t(xResolution < 0 ? 0 : xResolution));
    appendUint32(page, std::uint32_t(yResolution < 0 ? 0 : yResolution));
    page.append(char(0x01));   // eventually lossless, default pixel 0, OR
    page.append(char(0));      // not striped
    page.append(char(0));
    appendSegment(out, 0, kPageInformation, page);

    QByteArray region;
    appendUint32(region, std::uint32_t(raster.width));
    appendUint32(region, std::uint32_t(raster.height));
    appendUint32(region, 0);   // x
    appendUint32(region, 0);   // y
    region.append(char(0));    // combination operator OR
    region.append(char(duplicateLineRemoval ? 0x08 : 0x00));   // arithmetic, template 0, TPGDON
    static const signed char adaptive[8] = {3, -1, -3, -1, 2, -2, -2, -2};
    for (signed char a : adaptive) region.append(char(a));
    region.append(encodeRegion(raster, duplicateLineRemoval));
    appendSegment(out, 1, kImmediateGenericRegion, region);

    if (fullHeaders) {
        appendSegment(out, 2, kEndOfPage, QByteArray());
        appendSegment(out, 3, kEndOfFile, QByteArray());
    }
    return out;
}
