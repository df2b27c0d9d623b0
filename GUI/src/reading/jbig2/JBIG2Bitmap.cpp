/*
 * Holds a two-colour image as one byte per pixel, 0 or 0xFF, row after row without padding, and
 * fills it from coded data or from other bitmaps. Create applies the size bound and the pixel
 * budget. ReadBitmap then goes through ReadGeneric to either run-length (MMR) or arithmetic
 * decoding, while ReadGenericRefinementRegion decodes a bitmap with the help of a reference
 * bitmap. Readers, arithmetic statistics and budget live in the shared JBIG2Decoders, so the order
 * of decoding calls matters. Rows are decoded top to bottom because prediction looks at the rows
 * above.
 */
#include "JBIG2Bitmap.h"

#include "ArithmeticDecoder.h"
#include "JBIG2BitReader.h"
#include "MMRDecoder.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <algorithm>
#include <cstring>
#include <string>

JBIG2Bitmap::JBIG2Bitmap(int width, int height, JBIG2Decoders* decoders, Start start)
    : m_width(width < 0 ? 0 : width), m_height(height < 0 ? 0 : height), m_decoders(decoders)
{
    // Both factors are widened before multiplying, so the product is not formed in int.
    const std::size_t size = std::size_t(m_width) * std::size_t(m_height);
    // Fresh storage is zero (see UnsetAllocator): clear without a write.
    m_data.resize(size);
    // While m_unset holds, the pixels count as not yet written. Clear and a completed
    // ReadArithmetic end that state, and ReadBitmap makes sure one of them has happened.
    m_unset = start == Start::Unset;
}

// Returns null both for a refused size and for a spent budget, so callers must test the result.
// The size test comes first because the budget product and the narrowing to int below rely on
// bounded dimensions.
std::unique_ptr<JBIG2Bitmap> JBIG2Bitmap::Create(std::int64_t width, std::int64_t height,
                                                 JBIG2Decoders* decoders, const char* what, Start start)
{
    if (!bounds::fitsJbig2Bitmap(width, height)) {
        // The counter rises with each refusal but only the first is logged, which keeps a stream
        // full of bad sizes from flooding the log. Without decoders there is no counter, and each
        // refusal is logged.
        if (!decoders || decoders->refusedBitmaps++ == 0) {
            const std::string msg = std::string("JBIG2: ") + what + " size " + std::to_string(width) + " x "
                                    + std::to_string(height) + " out of bounds"
                                    + (decoders ? " (further ones not reported)" : "");
            pdfLog(msg.c_str());
        }
        return nullptr;
    }
    if (decoders && !decoders->Spend(width * height)) return nullptr;
    return std::make_unique<JBIG2Bitmap>(int(width), int(height), decoders, start);
}

void JBIG2Bitmap::Clear(int value)
{
    std::fill(m_data.begin(), m_data.end(), value ? std::uint8_t(0xFF) : std::uint8_t(0));
    m_unset = false;
}

// Rows are stored one after another and the width stays the same, so growing the storage leaves
// the old rows in place and appends the new ones filled with `value`. A smaller or equal height
// changes nothing and returns true; on false the bitmap is untouched.
bool JBIG2Bitmap::Expand(std::int64_t newHeight, int value)
{
    if (newHeight <= m_height) return true;
    if (!bounds::fitsJbig2Bitmap(m_width, newHeight)) return false;
    // Only the added rows are charged: growing a width of 100 from 50 to 80 rows costs 3000
    // pixels.
    if (m_decoders && !m_decoders->Spend(m_width * (newHeight - m_height))) return false;
    m_data.resize(std::size_t(m_width) * std::size_t(newHeight), std::uint8_t(value ? 0xFF : 0x00));
    m_height = int(newHeight);
    return true;
}

// The rectangle may reach beyond this bitmap; slice pixels without a source pixel stay as created.
// The result is null when Create refuses the size or the budget.
std::unique_ptr<JBIG2Bitmap> JBIG2Bitmap::GetSlice(std::int64_t x, std::int64_t y, std::int64_t w,
                                                   std::int64_t h) const
{
    std::unique_ptr<JBIG2Bitmap> slice = Create(w, h, m_decoders, "slice");
    // An empty bitmap has no element to take an address of, so the copy loop must not be entered.
    if (!slice || slice->Size() == 0 || Size() == 0) return slice;
    for (std::int64_t j = 0; j < h; ++j) {
        const std::int64_t sy = y + j;
        if (sy < 0 || sy >= m_height) continue;
        const std::int64_t x0 = std::max<std::int64_t>(x, 0);
        const std::int64_t x1 = std::min<std::int64_t>(x + w, m_width);
        if (x0 >= x1) continue;
        // For x = -2, w = 10 and a source 5 wide, x0 is 0 and x1 is 5, so five bytes go to slice
        // columns 2 to 6.
        std::memcpy(&slice->m_data[std::size_t(j * w + (x0 - x))],
                    &m_data[std::size_t(sy * m_width + x0)], std::size_t(x1 - x0));
    }
    return slice;
}

// Draws `source` with its top left corner at (x, y), clipped to this bitmap. The operators are 0
// OR, 1 AND, 2 XOR, 3 XNOR and 4 replace; another number draws nothing. Since pixels are 0 or
// 0xFF, the bytewise operators give 0 or 0xFF again.
void JBIG2Bitmap::Combine(const JBIG2Bitmap& source, std::int64_t x, std::int64_t y, int op)
{
    if (op < 0 || op > 4 || source.Size() == 0 || Size() == 0) return;
    const std::int64_t x0 = std::max<std::int64_t>(x, 0);
    const std::int64_t y0 = std::max<std::int64_t>(y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(x + source.m_width, m_width);
    const std::int64_t y1 = std::min<std::int64_t>(y + source.m_height, m_height);
    if (x0 >= x1 || y0 >= y1) return;
    // The charge covers the clipped overlap, not the whole source, and is made before a pixel
    // changes.
    if (m_decoders && !m_decoders->Spend((x1 - x0) * (y1 - y0))) return;
    for (std::int64_t dy = y0; dy < y1; ++dy) {
        std::uint8_t* d = &m_data[std::size_t(dy * m_width + x0)];
        // Clipping on the left or top skips source pixels: with x = -3, x0 is 0 and reading starts
        // at source column 3.
        const std::uint8_t* s = &source.m_data[std::size_t((dy - y) * source.m_width + (x0 - x))];
        const std::int64_t n = x1 - x0;
        switch (op) {
        case 0: for (std::int64_t i = 0; i < n; ++i) d[i] |= s[i]; break;
        case 1: for (std::int64_t i = 0; i < n; ++i) d[i] &= s[i]; break;
        case 2: for (std::int64_t i = 0; i < n; ++i) d[i] ^= s[i]; break;
        case 3: for (std::int64_t i = 0; i < n; ++i) d[i] = std::uint8_t(~(d[i] ^ s[i])); break;
        case 4: std::memcpy(d, s, std::size_t(n)); break;
        }
    }
}

void JBIG2Bitmap::DuplicateRow(int destinationRow, int sourceRow)
{
    if (destinationRow < 0 || destinationRow >= m_height || m_width == 0) return;
    std::uint8_t* d = &m_data[std::size_t(destinationRow) * std::size_t(m_width)];
    // A source row outside the bitmap counts as blank. Typical prediction depends on this in row
    // 0, where it asks for row -1.
    if (sourceRow < 0 || sourceRow >= m_height) {
        std::memset(d, 0, std::size_t(m_width));
        return;
    }
    // Source and destination may be the same row, which memmove permits and memcpy does not.
    std::memmove(d, &m_data[std::size_t(sourceRow) * std::size_t(m_width)], std::size_t(m_width));
}

void JBIG2Bitmap::ReadBitmap(bool useMMR, int genericTemplate, bool typicalPrediction, bool useSkip,
                             const JBIG2Bitmap* skipBitmap, const int* atX, const int* atY,
                             std::int64_t mmrDataLength)
{
    // MMR decoding only sets black runs, and a bitmap that decoding does not
    // reach (no budget left, no data) must still read clear.
    if (m_unset && useMMR) Clear(0);
    ReadGeneric(useMMR, genericTemplate, typicalPrediction, useSkip, skipBitmap, atX, atY, mmrDataLength);
    // Still unset here means that ReadGeneric returned before any pixel was decoded, so the bitmap
    // is cleared now.
    if (m_unset) Clear(0);
}

void JBIG2Bitmap::ReadGeneric(bool useMMR, int genericTemplate, bool typicalPrediction, bool useSkip,
                              const JBIG2Bitmap* skipBitmap, const int* atX, const int* atY,
                              std::int64_t mmrDataLength)
{
    if (!m_decoders || (m_decoders->overBudget)) return;
    // Decoding is charged by area on top of what Create charged for the storage.
    if (!m_decoders->Spend(Size())) return;
    if (Size() == 0) {
        // Nothing to decode; MMR data still has its length to pass over.
        if (useMMR && mmrDataLength >= 0) {
            m_decoders->mmr->Reset();
            m_decoders->mmr->SkipTo(mmrDataLength);
        }
        return;
    }
    // Masking the template number with 3 keeps it within the four templates, and so within the
    // four entries of kGenericSltp.
    if (useMMR) ReadMMR(mmrDataLength);
    else ReadArithmetic(genericTemplate & 3, typicalPrediction, useSkip, skipBitmap, atX, atY);
}

// Each row is described by the positions where its colour changes, relative to those of the row
// above. `cur` collects the changes of the row being decoded and becomes `ref` for the next. Even
// entries turn white to black, odd ones black to white. Only black runs are written, so the bitmap
// must be clear beforehand.
void JBIG2Bitmap::ReadMMR(std::int64_t mmrDataLength)
{
    MMRDecoder* mmr = m_decoders->mmr;
    JBIG2BitReader* reader = m_decoders->reader;
    mmr->Reset();
    const int w = m_width;
    // Changing elements of the reference and coding lines: colour flips at
    // each position, starting white; the reference ends with two sentinels.
    std::vector<int> ref{w, w};
    std::vector<int> cur;
    cur.reserve(64);
    auto addChange = [&cur](int pos) {
        // Two changes at one position cancel out, which keeps the even and odd meaning of the
        // entries intact. A run of length zero would otherwise leave such a pair behind.
        if (!cur.empty() && cur.back() == pos) cur.pop_back();
        else cur.push_back(pos);
    };
    bool ok = true;
    // Some codes may leave a0 where it is, so the row loop needs its own limit to end on bad data.
    // A width of 100 allows 464 codes per row.
    const std::int64_t maxCodes = std::int64_t(w) * 4 + 64;
    for (int y = 0; y < m_height && ok; ++y) {
        if (reader->Exhausted()) {
            pdfLog("JBIG2: MMR data ended early; bitmap left partly decoded");
            break;
        }
        std::uint8_t* row = &m_data[std::size_t(y) * std::size_t(w)];
        cur.clear();
        // The start lies one pixel left of the row, so that a reference change at position 0 still
        // counts as right of a0.
        int a0 = -1;
        int color = 0;
        std::int64_t codes = 0;
        std::size_t bi = 0;
        while (a0 < w) {
            if (++codes > maxCodes) {
                pdfLog("Illegal code in JBIG2 MMR bitmap data");
                ok = false;
                break;
            }
            const int mode = mmr->Get2DCode();
            if (mode == MMRDecoder::kInvalid) {
                pdfLog("Illegal code in JBIG2 MMR bitmap data");
                ok = false;
                break;
            }
            // b1: first change on the reference line right of a0 whose new
            // colour is the opposite of the current colour; b2 the next one.
            while (bi > 0 && ref[bi - 1] > a0) --bi;
            while (bi < ref.size() && (ref[bi] <= a0 || int(bi & 1) != color)) ++bi;
            const int b1 = bi < ref.size() ? ref[bi] : w;
            const int b2 = bi + 1 < ref.size() ? ref[bi + 1] : w;
            const int start = a0 < 0 ? 0 : a0;
            auto fill = [&](int from, int to, int c) {
                from = std::clamp(from, 0, w);
                to = std::clamp(to, 0, w);
                if (c && from < to) std::memset(row + from, 0xFF, std::size_t(to - from));
            };
            if (mode == MMRDecoder::kPass) {
                // Pass mode runs on to b2 in the same colour, so no change is recorded. The
                // maximum with start + 1 makes the position advance by at least one pixel.
                fill(start, b2, color);
                a0 = std::max(b2, start + 1);
                if (b2 >= w) a0 = w;
            } else if (mode == MMRDecoder::kHorizontal) {
                std::int64_t runs[2] = {0, 0};
                for (int k = 0; k < 2; ++k) {
                    // The first run has the current colour and the second the opposite one, so
                    // after both the current colour is unchanged.
                    const bool black = (k == 0) ? color == 1 : color == 0;
                    std::int64_t sum = 0;
                    int code;
                    int guard = 0;
                    do {
                        // Codes of 64 and more are partial lengths and are followed by another
                        // code; a value below 64 ends the run. A run of 200 arrives as 192 and
                        // then 8. The loop also stops once the sum passes the width or after 64
                        // codes.
                        code = black ? mmr->GetBlackCode() : mmr->GetWhiteCode();
                        sum += code;
                    } while (code >= 64 && sum <= w && ++guard < 64);
                    runs[k] = std::min<std::int64_t>(sum, w);
                }
                const int a1 = int(std::min<std::int64_t>(start + runs[0], w));
                const int a2 = int(std::min<std::int64_t>(a1 + runs[1], w));
                fill(start, a1, color);
                fill(a1, a2, 1 - color);
                if (runs[0] != 0 || runs[1] != 0) {
                    addChange(a1);
                    addChange(a2);
                }
                a0 = a2;
                if (runs[0] == 0 && runs[1] == 0 && a0 < 0) a0 = 0;
            } else {
                int delta = 0;
                switch (mode) {
                case MMRDecoder::kV0: delta = 0; break;
                case MMRDecoder::kVR1: delta = 1; break;
                case MMRDecoder::kVL1: delta = -1; break;
                case MMRDecoder::kVR2: delta = 2; break;
                case MMRDecoder::kVL2: delta = -2; break;
                case MMRDecoder::kVR3: delta = 3; break;
                case MMRDecoder::kVL3: delta = -3; break;
                }
                // The change lies up to three pixels either side of b1: b1 = 10 with kVR2 gives
                // 12. Clamping to `start` stops a left offset from moving behind pixels already
                // decoded.
                int a1 = std::clamp(b1 + delta, start, w);
                fill(start, a1, color);
                addChange(a1);
                a0 = a1;
                color = 1 - color;
            }
        }
        // The two entries at w stand for the end of the row, one at an even and one at an odd
        // index, so the search for b1 finds an end for either colour.
        ref.assign(cur.begin(), cur.end());
        ref.push_back(w);
        ref.push_back(w);
    }
    // With a known length the reader is placed at the end of the data however decoding went, so
    // that what follows starts at the right byte. A negative length means unknown, and then the
    // end-of-block code must mark the end.
    if (mmrDataLength >= 0) {
        mmr->SkipTo(mmrDataLength);
    } else if (!mmr->FinishWithEndOfBlock()) {
        pdfLog("Missing EOFB in JBIG2 MMR bitmap data");
    }
}

namespace {

// Contexts of the line above that announce a "typical" row (SLTP), per
// generic template.
constexpr std::uint32_t kGenericSltp[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};

} // namespace

// Each pixel is decoded with a context number built from neighbours already decoded, and that
// number selects the adaptive statistics to use. The statistics belong to the arithmetic decoder
// and are not reset here. atX and atY must hold four entries for template 0 and one for the
// others.
void JBIG2Bitmap::ReadArithmetic(int tpl, bool typicalPrediction, bool useSkip,
                                 const JBIG2Bitmap* skipBitmap, const int* atX, const int* atY)
{
    ArithmeticDecoder* arith = m_decoders->arithmetic;
    ArithmeticDecoderStats* stats = &arith->genericRegionStats;
    const int w = m_width;
    const int h = m_height;
    // The skip bitmap is indexed with this bitmap's coordinates, so one of another size is
    // ignored.
    if (useSkip && (!skipBitmap || skipBitmap->m_width != w || skipBitmap->m_height != h))
        useSkip = false;
    int ltp = 0;
    auto px = [this, w](const std::uint8_t* row, int x) -> std::uint32_t {
        return (row && x >= 0 && x < w) ? (row[x] & 1u) : 0u;
    };
    // Every pixel is written in decoding order. An adaptive pixel at or after
    // the one being decoded (allowed only by broken data) is not decoded yet
    // and reads 0; it is moved out of the bitmap so that GetPixel says so
    // without reading the unset byte.
    auto ahead = [](int ax, int ay) { return ay > 0 || (ay == 0 && ax >= 0); };
    constexpr int kOutside = -(1 << 20);
    const int nAt = tpl == 0 ? 4 : 1;
    int atx[4] = {0, 0, 0, 0}, aty[4] = {0, 0, 0, 0};
    for (int i = 0; i < nAt; ++i) {
        atx[i] = atX[i];
        // Offsets such as (-1, 0) and (5, -1) point at decoded pixels and stay; (0, 0) and (-3, 1)
        // do not, and get the outside row.
        aty[i] = ahead(atX[i], atY[i]) ? kOutside : atY[i];
    }
    const int ax0 = atx[0], ay0 = aty[0];
    const int ax1 = atx[1], ay1 = aty[1];
    const int ax2 = atx[2], ay2 = aty[2];
    const int ax3 = atx[3], ay3 = aty[3];
    // Template 0 with its adaptive pixels at their usual places, (3,-1),
    // (-3,-1), (2,-2) and (-2,-2), as nearly every encoder writes it: those
    // four pixels lie in the two rows above and are taken from wider windows
    // over those rows instead of being looked up one by one.
    const bool usualTemplate0 = tpl == 0 && ax0 == 3 && ay0 == -1 && ax1 == -3 && ay1 == -1 &&
                                ax2 == 2 && ay2 == -2 && ax3 == -2 && ay3 == -2;
    // Stands in for the missing rows above rows 0 and 1, so the inner loop can index without a
    // null test. It stays empty when the general path is used.
    const std::vector<std::uint8_t> blankRow(usualTemplate0 ? std::size_t(w) : 0, 0);
    for (int y = 0; y < h; ++y) {
        if (arith->Exhausted()) {
            pdfLog("JBIG2: arithmetic data ended early; bitmap left partly decoded");
            // The remaining rows may never have been written, so they are zeroed before m_unset is
            // dropped at the end.
            std::memset(&m_data[std::size_t(y) * std::size_t(w)], 0, std::size_t(h - y) * std::size_t(w));
            break;
        }
        if (typicalPrediction) {
            // The decoded bit toggles the flag rather than setting it. Bits 1, 0, 1 give flags 1,
            // 1, 0: rows 0 and 1 are copies of the row above, and row 2 is decoded pixel by pixel.
            ltp ^= arith->DecodeBit(kGenericSltp[tpl], stats);
            if (ltp) {
                DuplicateRow(y, y - 1);
                continue;
            }
        }
        std::uint8_t* row = &m_data[std::size_t(y) * std::size_t(w)];
        const std::uint8_t* row1 = y >= 1 ? row - w : nullptr;
        const std::uint8_t* row2 = y >= 2 ? row - 2 * std::size_t(w) : nullptr;
        const std::uint8_t* skipRow = useSkip ? &skipBitmap->m_data[std::size_t(y) * std::size_t(w)] : nullptr;
        if (usualTemplate0) {
            // w1: row above, pixels x-3..x+3 (x+3 in bit 0); w2: two rows
            // above, pixels x-2..x+2; r0: this row, x-4..x-1. A missing row
            // above reads as the blank row.
            const std::uint8_t* a1 = row1 ? row1 : blankRow.data();
            const std::uint8_t* a2 = row2 ? row2 : blankRow.data();
            // Loaded one step early: the first shift, at x = 0, brings in pixel 3 and moves pixel
            // 0 to bit 3, the place of the pixel straight above.
            std::uint32_t w1 = (px(a1, 0) << 2) | (px(a1, 1) << 1) | px(a1, 2);
            std::uint32_t w2 = (px(a2, 0) << 1) | px(a2, 1);
            std::uint32_t r0 = 0;
            auto decodeAt = [&](int x, std::uint32_t next1, std::uint32_t next2) {
                w1 = ((w1 << 1) | next1) & 127;
                w2 = ((w2 << 1) | next2) & 31;
                // The bit layout must equal that of template 0 in the general path, because both
                // share the same statistics. With only pixel (3,-1) set, w1 is 1 and the context
                // is 0x10; with only the pixel straight above set, w1 is 8 and the context is
                // 0x80.
                const std::uint32_t cx = (((w2 >> 1) & 7) << 12) | (((w1 >> 1) & 31) << 5) | r0 |
                                         ((w1 & 1) << 4) | (((w1 >> 6) & 1) << 10) | ((w2 & 1) << 11) |
                                         (((w2 >> 4) & 1) << 15);
                int bit = 0;
                // A skipped pixel takes no bit from the coded data. It becomes 0 and enters the
                // following contexts as 0.
                if (!(skipRow && skipRow[x])) bit = arith->DecodeBit(cx, stats);
                row[x] = bit ? 0xFF : 0x00;
                r0 = ((r0 << 1) | std::uint32_t(bit)) & 15;
            };
            // Away from the right edge every window pixel is inside the row.
            int x = 0;
            for (const int inside = w - 3; x < inside; ++x)
                decodeAt(x, a1[x + 3] & 1u, a2[x + 2] & 1u);
            // Takes the last three columns, where x + 3 lies past the row and px supplies 0. For
            // widths up to 3 it handles the whole row.
            for (; x < w; ++x)
                decodeAt(x, px(a1, x + 3), px(a2, x + 2));
            continue;
        }
        // Windows over the fixed template pixels of the two rows above and of
        // this row, shifted one pixel at a time.
        std::uint32_t r2 = 0, r1 = 0, r0 = 0;
        // Loads the pixels that lie right of the window's newest position before x = 0, so the
        // first shift completes each window. How many are needed depends on how far right the
        // template reaches: two where it takes x + 2, one where it takes x + 1.
        switch (tpl) {
        case 0: r2 = px(row2, 0); r1 = (px(row1, 0) << 1) | px(row1, 1); break;
        case 1: r2 = (px(row2, 0) << 1) | px(row2, 1); r1 = (px(row1, 0) << 1) | px(row1, 1); break;
        case 2: r2 = px(row2, 0); r1 = px(row1, 0); break;
        case 3: r1 = px(row1, 0); break;
        }
        for (int x = 0; x < w; ++x) {
            std::uint32_t cx;
            switch (tpl) {
            case 0:
                r2 = ((r2 << 1) | px(row2, x + 1)) & 7;
                r1 = ((r1 << 1) | px(row1, x + 2)) & 31;
                // Context of 16 bits: four pixels of this row in bits 0 to 3, five of the row
                // above in 5 to 9, three from two rows above in 12 to 14, and the adaptive pixels
                // in the gaps at 4, 10, 11 and 15.
                cx = (r2 << 12) | (r1 << 5) | r0 | (GetPixel(x + ax0, y + ay0) << 4) |
                     (GetPixel(x + ax1, y + ay1) << 10) | (GetPixel(x + ax2, y + ay2) << 11) |
                     (std::uint32_t(GetPixel(x + ax3, y + ay3)) << 15);
                break;
            case 1:
                r2 = ((r2 << 1) | px(row2, x + 2)) & 15;
                r1 = ((r1 << 1) | px(row1, x + 2)) & 31;
                cx = (r2 << 9) | (r1 << 4) | r0 | (GetPixel(x + ax0, y + ay0) << 3);
                break;
            case 2:
                r2 = ((r2 << 1) | px(row2, x + 1)) & 7;
                r1 = ((r1 << 1) | px(row1, x + 1)) & 15;
                cx = (r2 << 7) | (r1 << 3) | r0 | (GetPixel(x + ax0, y + ay0) << 2);
                break;
            default:
                r1 = ((r1 << 1) | px(row1, x + 1)) & 31;
                cx = (r1 << 5) | r0 | (GetPixel(x + ax0, y + ay0) << 4);
                break;
            }
            int bit = 0;
            if (!(skipRow && skipRow[x])) bit = arith->DecodeBit(cx, stats);
            row[x] = bit ? 0xFF : 0x00;
            // Keeps as many pixels of this row as the context has free low bits: 4, 3, 2 and 4 for
            // templates 0 to 3. One more would spill into the adaptive pixel's bit.
            const std::uint32_t mask = (tpl == 1 || tpl == 2) ? (tpl == 1 ? 7u : 3u) : 15u;
            r0 = ((r0 << 1) | std::uint32_t(bit)) & mask;
        }
    }
    m_unset = false;
}

namespace {

// Pixel x of a row (0 outside the row or for a missing row).
inline std::uint32_t rowPixel(const std::uint8_t* row, std::int64_t x, std::int64_t width)
{
    // The mask turns the stored 0xFF into 1, ready for shifting into a context or for summing.
    return (row && x >= 0 && x < width) ? (row[x] & 1u) : 0u;
}

} // namespace

// Contexts mix pixels already decoded here with the 3 x 3 area of `reference` around the matching
// position. Only black pixels are written, so the bitmap has to be clear on entry.
void JBIG2Bitmap::ReadGenericRefinementRegion(int refinementTemplate, bool typicalPrediction,
                                              const JBIG2Bitmap& reference,
                                              std::int64_t referenceDx, std::int64_t referenceDy,
                                              const int* atX, const int* atY)
{
    if (!m_decoders || !m_decoders->Spend(Size()) || Size() == 0) return;
    ArithmeticDecoder* arith = m_decoders->arithmetic;
    ArithmeticDecoderStats* stats = &arith->refinementRegionStats;
    const int tpl = refinementTemplate & 1;
    // Context of the typical-prediction flag: only the reference pixel under
    // the one being coded set.
    const std::uint32_t sltp = tpl == 0 ? 0x0100 : 0x0080;
    int ltp = 0;
    const int w = m_width;
    const int h = m_height;
    const std::int64_t rw = reference.m_width;
    const std::int64_t rh = reference.m_height;
    // Without given offsets both adaptive pixels sit at (-1,-1). Only template 0 uses them: the
    // first looks into this bitmap, the second into the reference.
    const int ax0 = atX ? atX[0] : -1, ay0 = atY ? atY[0] : -1;
    const int ax1 = atX ? atX[1] : -1, ay1 = atY ? atY[1] : -1;
    auto refRow = [&](std::int64_t ry) -> const std::uint8_t* {
        return (ry >= 0 && ry < rh && rw > 0) ? &reference.m_data[std::size_t(ry * rw)] : nullptr;
    };
    for (int y = 0; y < h; ++y) {
        if (arith->Exhausted()) {
            pdfLog("JBIG2: arithmetic data ended early; refinement left partly decoded");
            break;
        }
        if (typicalPrediction) ltp ^= arith->DecodeBit(sltp, stats);
        // The reference is displaced by (referenceDx, referenceDy): with referenceDy = 2, row 5 is
        // matched with reference row 3, and rows 2 to 4 are consulted. Rows outside the reference
        // read as 0.
        const std::int64_t ry = y - referenceDy;
        std::uint8_t* row = &m_data[std::size_t(y) * std::size_t(w)];
        const std::uint8_t* above = y > 0 ? row - w : nullptr;
        const std::uint8_t* r0 = refRow(ry - 1);
        const std::uint8_t* r1 = refRow(ry);
        const std::uint8_t* r2 = refRow(ry + 1);
        for (int x = 0; x < w; ++x) {
            const std::int64_t rx = x - referenceDx;
            const std::uint32_t c00 = rowPixel(r0, rx - 1, rw), c01 = rowPixel(r0, rx, rw),
                                c02 = rowPixel(r0, rx + 1, rw);
            const std::uint32_t c10 = rowPixel(r1, rx - 1, rw), c11 = rowPixel(r1, rx, rw),
                                c12 = rowPixel(r1, rx + 1, rw);
            const std::uint32_t c20 = rowPixel(r2, rx - 1, rw), c21 = rowPixel(r2, rx, rw),
                                c22 = rowPixel(r2, rx + 1, rw);
            if (ltp) {
                // A uniform 3 x 3 reference neighbourhood predicts the pixel.
                const std::uint32_t sum = c00 + c01 + c02 + c10 + c11 + c12 + c20 + c21 + c22;
                // Predicted pixels take no bit from the coded data. A white one needs no write; a
                // mixed neighbourhood, with a sum of 1 to 8, falls through to normal decoding.
                if (sum == 0) continue;
                if (sum == 9) {
                    row[x] = 0xFF;
                    continue;
                }
            }
            const std::uint32_t left = x > 0 ? (row[x - 1] & 1u) : 0u;
            const std::uint32_t up = rowPixel(above, x, w);
            const std::uint32_t upRight = rowPixel(above, x + 1, w);
            std::uint32_t cx;
            if (tpl == 0) {
                // Context of 13 bits. The reference's upper left pixel c00 has no bit of its own
                // and takes part only if the second adaptive offset points at it.
                cx = left | (upRight << 1) | (up << 2) |
                     (std::uint32_t(GetPixel(x + ax0, y + ay0)) << 3) | (c22 << 4) | (c21 << 5) |
                     (c20 << 6) | (c12 << 7) | (c11 << 8) | (c10 << 9) | (c02 << 10) | (c01 << 11) |
                     (std::uint32_t(reference.GetPixel(rx + ax1, ry + ay1)) << 12);
            } else {
                // Template 1 drops the reference corners c00, c02 and c20 and has no adaptive
                // pixels, which leaves 10 bits. The centre pixel c11 thereby moves from bit 8 to
                // bit 7, matching the two values of `sltp`.
                cx = left | (upRight << 1) | (up << 2) | (rowPixel(above, x - 1, w) << 3) |
                     (c22 << 4) | (c21 << 5) | (c12 << 6) | (c11 << 7) | (c10 << 8) | (c01 << 9);
            }
            if (arith->DecodeBit(cx, stats)) row[x] = 0xFF;
        }
    }
}
