// BMP file -> one-page TIFF file. The whole BMP is read into memory (it is
// one page image, bounded by input_bounds.h), decoded row by row into TIFF
// scanlines, and the TIFF is removed again when any step fails.

#include "BmpToTiff.h"

#include "input_bounds.h"

#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian: the bytes 34 12 give 0x1234. There is no range check here, so callers compare the
// file size with the highest offset first.
std::uint32_t u16(const Bytes& b, std::size_t at) { return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8; }
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// Filled by readHeader. The defaults stand for what a 12-byte header does not carry: no
// compression, no resolution and no colour count.
struct BmpHeader {
    std::uint32_t dataOffset = 0;
    std::uint32_t infoSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;      // rows stored: |height|
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = 0; // 0 none, 1 RLE8, 2 RLE4
    std::int32_t xPelsPerMetre = 0;
    std::uint32_t coloursUsed = 0;
    // Blue, green, red and an unused byte; the 12-byte header goes with entries of three bytes.
    int paletteEntryBytes = 4;
};

bool readFile(const char* path, Bytes* out)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    // The size is checked against the bound before the buffer is allocated. A file that is too
    // long therefore fails here, and bmpToTiff reports it as kBmpCannotOpen.
    ok = ok && size >= 0 && size <= bounds::kMaxBmpFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize(std::size_t(size));
        // An empty file counts as read; readHeader then turns it down as too short.
        ok = size == 0 || std::fread(out->data(), 1, out->size(), f) == out->size();
    }
    std::fclose(f);
    return ok;
}

int readHeader(const Bytes& b, BmpHeader* h)
{
    // 18 bytes cover the 14-byte file header and the size field of the header after it, which
    // decides the layout of the rest.
    if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') return kBmpNotBmp;
    h->dataOffset = u32(b, 10);
    h->infoSize = u32(b, 14);
    if (h->infoSize == 12) {
        if (b.size() < 26) return kBmpNotBmp;
        h->width = u16(b, 18);
        // Both sizes are unsigned 16-bit numbers in this header, so its rows are bottom-up and
        // topDown stays false.
        h->height = u16(b, 20);
        h->bits = int(u16(b, 24));
        h->paletteEntryBytes = 3;
        return kBmpToTiffOk;
    }
    if (h->infoSize < 40) return kBmpUnsupported;
    // 14 bytes of file header plus the 40 bytes read below. A longer header passes too, and its
    // extra fields are ignored apart from their effect on where the palette starts.
    if (b.size() < 54) return kBmpNotBmp;
    h->width = std::int32_t(u32(b, 18));
    // 64-bit before negating, so INT_MIN has an absolute value.
    const std::int64_t height = std::int32_t(u32(b, 22));
    h->topDown = height < 0;
    h->height = height < 0 ? -height : height;
    h->bits = int(u16(b, 28));
    h->compression = u32(b, 30);
    h->xPelsPerMetre = std::int32_t(u32(b, 38));
    h->coloursUsed = u32(b, 46);
    return kBmpToTiffOk;
}

// Dots per inch from pixels per metre, 96 when the BMP gives none.
float dotsPerInch(std::int32_t pelsPerMetre)
{
    if (pelsPerMetre <= 0) return 96.0f;
    // An inch is 0.0254 metres: 3780 pixels per metre give 96.012, rounded to 96, and 11811 give
    // 300.
    return float(std::lround(double(pelsPerMetre) * 0.0254));
}

// Row r of the image (0 = top) as TIFF scanline bytes.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual bool row(std::int64_t r, std::uint8_t* out) = 0;
};

// Uncompressed BMP rows: 24 and 32 bits become RGB, 16 bits (5-5-5) become
// 8-bit RGB, 1, 4 and 8 bits pass unchanged.
class PlainRows : public RowSource {
public:
    // Keeps references to the file bytes and the header, so both must outlive the object.
    PlainRows(const Bytes& b, const BmpHeader& h, std::int64_t rowBytes) : b_(b), h_(h), rowBytes_(rowBytes) {}
    bool row(std::int64_t r, std::uint8_t* out) override
    {
        // Bottom-up files store the lowest row first: with 10 rows, image row 0 is stored row 9.
        const std::int64_t stored = h_.topDown ? r : h_.height - 1 - r;
        // No range check here: convert has made sure that all rows lie inside the file before it
        // asks for one.
        const std::uint8_t* in = b_.data() + h_.dataOffset + stored * rowBytes_;
        const std::int64_t w = h_.width;
        switch (h_.bits) {
        case 32:
            for (std::int64_t x = 0; x < w; ++x) {
                // BMP stores blue, green, red, while TIFF wants red first. The fourth byte is
                // dropped.
                out[3 * x] = in[4 * x + 2];
                out[3 * x + 1] = in[4 * x + 1];
                out[3 * x + 2] = in[4 * x];
            }
            break;
        case 24:
            for (std::int64_t x = 0; x < w; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
            break;
        case 16:
            for (std::int64_t x = 0; x < w; ++x) {
                const unsigned v = unsigned(in[2 * x]) | unsigned(in[2 * x + 1]) << 8;
                const unsigned c[3] = {(v >> 10) & 31, (v >> 5) & 31, v & 31};
                // The top bits are repeated at the bottom so that the full range is reached: 31
                // becomes 248 + 7 = 255 and 16 becomes 128 + 4 = 132, where a plain shift would
                // stop at 248.
                for (int k = 0; k < 3; ++k)
                    out[3 * x + k] = std::uint8_t(c[k] << 3 | c[k] >> 2);
            }
            break;
        default:
            // Copies the pixel bytes without the row's padding: 10 pixels at 1 bit take 2 bytes,
            // although the stored row has 4.
            std::memcpy(out, in, std::size_t((w * h_.bits + 7) / 8));
        }
        return true;
    }

private:
    const Bytes& b_;
    const BmpHeader& h_;
    std::int64_t rowBytes_;
};

// RLE8 and RLE4 data decoded into one index a pixel, rows bottom-up as
// stored; pixels no run reaches stay index 0. A run or a literal that
// crosses its row's end, or a delta past the image, is damage.
class RleRows : public RowSource {
public:
    RleRows(const BmpHeader& h) : h_(h) {}

    // Must succeed before row is called, since pixels_ is empty until then. The caller has already
    // bounded the pixel count and checked that the data offset is not past the end of the file.
    int decode(const Bytes& b)
    {
        const std::int64_t w = h_.width, hgt = h_.height;
        pixels_.assign(std::size_t(w * hgt), 0);
        const bool four = h_.compression == 2;
        std::size_t i = h_.dataOffset;
        std::int64_t x = 0, y = 0;
        // x may rest at w after a full row; one more pixel without an end of line or a delta is
        // refused rather than wrapped to the next row.
        auto put = [&](std::uint8_t v) {
            if (x >= w || y >= hgt) return false;
            pixels_[std::size_t(y * w + x)] = v;
            ++x;
            return true;
        };
        while (i + 1 < b.size()) {
            const unsigned n = b[i], c = b[i + 1];
            i += 2;
            if (n > 0) {
                for (unsigned k = 0; k < n; ++k) {
                    // An RLE4 run alternates the two nibbles of its byte: count 5 with 0x12 gives
                    // 1, 2, 1, 2, 1.
                    const std::uint8_t v = four ? std::uint8_t(k % 2 == 0 ? c >> 4 : c & 15) : std::uint8_t(c);
                    if (!put(v)) return kBmpDamaged;
                }
                continue;
            }
            if (c == 0) { x = 0; ++y; continue; }          // end of line
            if (c == 1) return kBmpToTiffOk;               // end of bitmap
            if (c == 2) {                                  // delta
                if (i + 1 >= b.size()) return kBmpDamaged;
                x += b[i];
                y += b[i + 1];
                i += 2;
                // Landing exactly on the right or top edge is allowed, because nothing is written
                // there; put refuses a pixel that follows.
                if (x > w || y > hgt) return kBmpDamaged;
                continue;
            }
            // c is at least 3 here, the smaller codes being handled above. In RLE4 two pixels
            // share a byte, so 5 pixels take 3 bytes and the padding below moves i by 4.
            const std::size_t dataBytes = four ? (c + 1) / 2 : c;
            if (i + dataBytes > b.size()) return kBmpDamaged;
            for (unsigned k = 0; k < c; ++k) {
                const std::uint8_t byte = b[i + (four ? k / 2 : k)];
                const std::uint8_t v = four ? std::uint8_t(k % 2 == 0 ? byte >> 4 : byte & 15) : byte;
                if (!put(v)) return kBmpDamaged;
            }
            i += dataBytes + (dataBytes % 2);   // literals are padded to 16 bits
        }
        return kBmpToTiffOk;   // data ended without an end-of-bitmap code
    }

    bool row(std::int64_t r, std::uint8_t* out) override
    {
        // Decoded rows keep the bottom-up order, so image row 0 is the last one in pixels_.
        const std::uint8_t* in = pixels_.data() + (h_.height - 1 - r) * h_.width;
        if (h_.compression == 1) {
            std::memcpy(out, in, std::size_t(h_.width));
            return true;
        }
        // 4 bits a sample: two pixels a byte, the first in the high nibble.
        for (std::int64_t x = 0; x < h_.width; x += 2) {
            // An odd width leaves the last low nibble at 0: 5 pixels fill 3 bytes.
            const std::uint8_t low = x + 1 < h_.width ? in[x + 1] : 0;
            out[x / 2] = std::uint8_t(in[x] << 4 | low);
        }
        return true;
    }

private:
    const BmpHeader& h_;
    Bytes pixels_;
};

// Three parallel arrays of 16-bit values, the form in which libtiff takes a colour map.
struct Palette {
    std::vector<std::uint16_t> red, green, blue;
};

// Colour map of 2^bits entries; entries past the BMP's palette are black.
int readPalette(const Bytes& b, const BmpHeader& h, Palette* p)
{
    // Called for depths up to 8, so there are at most 256 entries. libtiff reads 2^bits values
    // from each array, which is why all are full size even when the BMP declares fewer colours.
    const std::size_t size = std::size_t(1) << h.bits;
    std::size_t count = size;
    // A count of 0 means a full palette, and one larger than the depth allows is treated the same
    // way.
    if (h.coloursUsed != 0 && h.coloursUsed < size) count = h.coloursUsed;
    p->red.assign(size, 0);
    p->green.assign(size, 0);
    p->blue.assign(size, 0);
    const std::size_t start = 14 + std::size_t(h.infoSize);
    const std::size_t end = start + count * std::size_t(h.paletteEntryBytes);
    // The declared palette must lie inside the file and before the pixels.
    if (end > b.size() || end > h.dataOffset) return kBmpDamaged;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = start + k * std::size_t(h.paletteEntryBytes);
        // Multiplying by 257 spreads 8 bits over 16 exactly: 0 stays 0 and 255 becomes 65535.
        p->blue[k] = std::uint16_t(b[at] * 257);
        p->green[k] = std::uint16_t(b[at + 1] * 257);
        p->red[k] = std::uint16_t(b[at + 2] * 257);
    }
    return kBmpToTiffOk;
}

bool setTags(TIFF* tif, const BmpHeader& h, const Palette* palette, unsigned short compression, int quality)
{
    const bool rgb = h.bits >= 16;
    const int samples = rgb ? 3 : 1;
    const int bitsPerSample = rgb ? 8 : h.bits;
    const float dpi = dotsPerInch(h.xPelsPerMetre);
    // These tags come first because later ones build on them: libtiff takes the length of the
    // colour map from the bits per sample and the default strip size from the size of a scanline.
    // The chain stops at the first tag refused.
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(h.width))
        && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(h.height))
        && TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
        && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples)
        && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample)
        && TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        && TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi)
        && TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi)
        && TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)
        && TIFFSetField(tif, TIFFTAG_SOFTWARE, "Quillmark");
    if (!ok) return false;

    const int photometric = rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_PALETTE;
    // No palette counts as success, so RGB and fax images pass through without a map.
    auto colourMap = [&] {
        return !palette || TIFFSetField(tif, TIFFTAG_COLORMAP, palette->red.data(), palette->green.data(),
                                        palette->blue.data());
    };
    switch (compression) {
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        if (h.bits != 1) return false;
        // Compression is set before the fax options, since libtiff knows a codec's own tags only
        // after that codec is chosen. The same order holds for the predictor and the JPEG tags
        // below.
        ok = TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE)
            && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0xFFFFFFFFu))
            && TIFFSetField(tif, TIFFTAG_COMPRESSION, compression)
            && TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0)
            && TIFFSetField(tif, compression == COMPRESSION_CCITTFAX3 ? TIFFTAG_GROUP3OPTIONS : TIFFTAG_GROUP4OPTIONS, 0)
            && TIFFSetField(tif, TIFFTAG_FAXMODE, FAXMODE_CLASSIC)
            && TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        break;
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        ok = TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric)
            && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0xFFFFFFFFu))
            && TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) && colourMap();
        // Differencing only works on whole 8-bit samples; libtiff refuses it
        // for palette indexes.
        if (ok && rgb)
            ok = TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        break;
    case COMPRESSION_JPEG:
        ok = TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric)
            && TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) && colourMap()
            && TIFFSetField(tif, TIFFTAG_JPEGQUALITY, quality)
            && TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        break;
    default:
        // No compression tag is set here, so libtiff keeps its default and writes the samples
        // uncompressed.
        ok = TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric) && colourMap();
    }
    return ok;
}

int convert(const Bytes& b, const BmpHeader& h, const char* tiffPath, unsigned short compression, int quality)
{
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
        return kBmpUnsupported;
    if (h.compression > 2 || (h.compression == 1 && h.bits != 8) || (h.compression == 2 && h.bits != 4))
        return kBmpUnsupported;
    if (h.width <= 0 || h.height <= 0) return kBmpDamaged;
    std::int64_t pixels = 0;
    // The limits are applied before anything is allocated by image size, above all the one byte
    // per pixel that RleRows needs.
    if (h.width > bounds::kMaxBmpSide || h.height > bounds::kMaxBmpSide
        || !bounds::mulFits(h.width, h.height, &pixels) || pixels > bounds::kMaxBmpPixels)
        return kBmpTooLarge;
    if (h.dataOffset > b.size()) return kBmpDamaged;

    Palette palette;
    const bool indexed = h.bits <= 8;
    if (indexed) {
        const int r = readPalette(b, h, &palette);
        if (r != kBmpToTiffOk) return r;
    }

    // Stored rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, rounded up
    // to 128, so 16 bytes with one of padding.
    PlainRows plain(b, h, ((h.width * h.bits + 31) & ~std::int64_t(31)) / 8);
    RleRows rle(h);
    RowSource* rows = &plain;
    if (h.compression == 0) {
        const std::int64_t rowBytes = ((h.width * h.bits + 31) & ~std::int64_t(31)) / 8;
        // This comparison is what lets PlainRows read without checks of its own.
        if (std::int64_t(b.size()) - std::int64_t(h.dataOffset) < rowBytes * h.height) return kBmpDamaged;
    } else {
        const int r = rle.decode(b);
        if (r != kBmpToTiffOk) return r;
        rows = &rle;
    }

    // Opened only after the header, palette and pixel data have passed, so a BMP rejected above
    // leaves a file already at this path untouched.
    TIFF* tif = TIFFOpen(tiffPath, "w");
    if (!tif) return kTiffCannotCreate;
    int result = kBmpToTiffOk;
    const bool fax = compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
    if (!setTags(tif, h, indexed && !fax ? &palette : nullptr, compression, quality)) {
        result = kTiffWriteFailed;
    } else {
        // Bytes of one TIFF row, which has no 32-bit padding: 5 pixels take 15 bytes as RGB and 3
        // bytes at 4 bits.
        const std::int64_t outBytes = h.bits >= 16 ? h.width * 3 : (h.width * h.bits + 7) / 8;
        std::vector<std::uint8_t> line(std::size_t(outBytes) + 4);
        for (std::int64_t r = 0; r < h.height && result == kBmpToTiffOk; ++r) {
            // Rows go out from top to bottom, whatever their order in the BMP, because libtiff's
            // compressors expect the scanlines of a strip in sequence.
            if (!rows->row(r, line.data()) || TIFFWriteScanline(tif, line.data(), std::uint32_t(r), 0) != 1)
                result = kTiffWriteFailed;
        }
        // Written explicitly because TIFFClose returns nothing, so a failure while flushing would
        // otherwise go unnoticed.
        if (result == kBmpToTiffOk && !TIFFWriteDirectory(tif))
            result = kTiffWriteFailed;
    }
    // Closing comes before the removal, as Windows does not delete a file that is still open this
    // way.
    TIFFClose(tif);
    if (result != kBmpToTiffOk)
        std::remove(tiffPath);
    return result;
}

} // namespace

int bmpToTiff(const char* bmpPath, const char* tiffPath, unsigned short compression, int quality)
{
    Bytes b;
    if (!readFile(bmpPath, &b)) return kBmpCannotOpen;
    BmpHeader h;
    const int r = readHeader(b, &h);
    if (r != kBmpToTiffOk) return r;
    // b and h live in this frame until convert returns, as the row sources refer to them.
    return convert(b, h, tiffPath, compression, quality);
}
