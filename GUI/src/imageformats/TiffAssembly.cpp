// Multi-page TIFF: each input directory is copied tag by tag, then its pixels
// move through the cheapest routine that fits the two layouts.

#include "TiffAssembly.h"

#include "input_bounds.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Writes one line to standard error: the prefix with the file name, the formatted text, then a
// newline. The arguments are variadic, so callers cast each number to the exact type of its
// format, such as unsigned long for %lu.
void report(const char* file, const char* format, ...)
{
    std::fprintf(stderr, "tiffcp: %s: ", file);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

// How a tag's value is read from the input and handed to the output.
enum class Kind { Ascii, Short, ShortPair, ShortArray, Long, Float, FloatArray, Double };

// One row of the copy tables below. The kind must match the argument types libtiff uses for that
// tag: TIFFGetField is variadic, so the compiler can't notice a mismatch, and a wrong kind would
// make libtiff write a value of another size into the local variable in cpTag.
struct TagCopy {
    ttag_t tag;
    Kind kind;
};

// The further tags of every directory, in the order they are copied.
const TagCopy kFurtherTags[] = {
    {TIFFTAG_SUBFILETYPE, Kind::Long},       {TIFFTAG_THRESHHOLDING, Kind::Short},
    {TIFFTAG_DOCUMENTNAME, Kind::Ascii},     {TIFFTAG_IMAGEDESCRIPTION, Kind::Ascii},
    {TIFFTAG_MAKE, Kind::Ascii},             {TIFFTAG_MODEL, Kind::Ascii},
    {TIFFTAG_MINSAMPLEVALUE, Kind::Short},   {TIFFTAG_MAXSAMPLEVALUE, Kind::Short},
    {TIFFTAG_XRESOLUTION, Kind::Float},      {TIFFTAG_YRESOLUTION, Kind::Float},
    {TIFFTAG_PAGENAME, Kind::Ascii},         {TIFFTAG_XPOSITION, Kind::Float},
    {TIFFTAG_YPOSITION, Kind::Float},        {TIFFTAG_RESOLUTIONUNIT, Kind::Short},
    {TIFFTAG_SOFTWARE, Kind::Ascii},         {TIFFTAG_DATETIME, Kind::Ascii},
    {TIFFTAG_ARTIST, Kind::Ascii},           {TIFFTAG_HOSTCOMPUTER, Kind::Ascii},
    {TIFFTAG_WHITEPOINT, Kind::FloatArray},  {TIFFTAG_PRIMARYCHROMATICITIES, Kind::FloatArray},
    {TIFFTAG_HALFTONEHINTS, Kind::ShortPair}, {TIFFTAG_INKSET, Kind::Short},
    {TIFFTAG_DOTRANGE, Kind::ShortPair},     {TIFFTAG_TARGETPRINTER, Kind::Ascii},
    {TIFFTAG_SAMPLEFORMAT, Kind::Short},     {TIFFTAG_YCBCRCOEFFICIENTS, Kind::FloatArray},
    {TIFFTAG_YCBCRSUBSAMPLING, Kind::ShortPair}, {TIFFTAG_YCBCRPOSITIONING, Kind::Short},
    {TIFFTAG_REFERENCEBLACKWHITE, Kind::FloatArray}, {TIFFTAG_EXTRASAMPLES, Kind::ShortArray},
    {TIFFTAG_SMINSAMPLEVALUE, Kind::Double}, {TIFFTAG_SMAXSAMPLEVALUE, Kind::Double},
    {TIFFTAG_STONITS, Kind::Double},
};

// Copied only for CCITT Group 3 and Group 4 output. They belong to libtiff's fax codec, which
// makes them known on a file once its compression is set, so they can't sit in the general table.
const TagCopy kFaxTags[] = {
    {TIFFTAG_BADFAXLINES, Kind::Long},     {TIFFTAG_CLEANFAXDATA, Kind::Short},
    {TIFFTAG_CONSECUTIVEBADFAXLINES, Kind::Long}, {TIFFTAG_FAXRECVPARAMS, Kind::Long},
    {TIFFTAG_FAXRECVTIME, Kind::Long},     {TIFFTAG_FAXSUBADDRESS, Kind::Ascii},
};

// Copies one tag when the input has it; a value the output refuses is left out.
void cpTag(TIFF* in, TIFF* out, const TagCopy& t)
{
    // Pointers received here point into memory owned by the input handle. libtiff copies strings
    // and arrays when they are set on the output, so nothing is freed in any branch.
    switch (t.kind) {
    case Kind::Ascii: {
        char* s = nullptr;
        if (TIFFGetField(in, t.tag, &s) && s) TIFFSetField(out, t.tag, s);
        break;
    }
    case Kind::Short: {
        std::uint16_t v = 0;
        if (TIFFGetField(in, t.tag, &v)) TIFFSetField(out, t.tag, v);
        break;
    }
    case Kind::ShortPair: {
        std::uint16_t a = 0, b = 0;
        if (TIFFGetField(in, t.tag, &a, &b)) TIFFSetField(out, t.tag, a, b);
        break;
    }
    // The count comes first and the pointer second, both for reading and for writing.
    case Kind::ShortArray: {
        std::uint16_t n = 0;
        std::uint16_t* v = nullptr;
        if (TIFFGetField(in, t.tag, &n, &v) && v) TIFFSetField(out, t.tag, n, v);
        break;
    }
    case Kind::Long: {
        std::uint32_t v = 0;
        if (TIFFGetField(in, t.tag, &v)) TIFFSetField(out, t.tag, v);
        break;
    }
    // Read through a float pointer but passed on as double, because a float in a variadic call is
    // promoted and libtiff fetches a double.
    case Kind::Float: {
        float v = 0;
        if (TIFFGetField(in, t.tag, &v)) TIFFSetField(out, t.tag, double(v));
        break;
    }
    case Kind::FloatArray: {
        float* v = nullptr;
        if (TIFFGetField(in, t.tag, &v) && v) TIFFSetField(out, t.tag, v);
        break;
    }
    case Kind::Double: {
        double v = 0;
        if (TIFFGetField(in, t.tag, &v)) TIFFSetField(out, t.tag, v);
        break;
    }
    }
}

// The geometry shared by the pixel routines. The initial values of the 16-bit fields are the TIFF
// defaults (one bit, one sample, contiguous); width and length have no default, and copyDirectory
// gives up when the input lacks either.
struct Layout {
    std::uint32_t width = 0, length = 0;
    std::uint16_t bitsPerSample = 1, samples = 1, planar = PLANARCONFIG_CONTIG;
};

// Sets the output's orientation to one of five accepted values, or to a replacement with a
// message. Only the tag changes, the pixels are never turned: bottom-right and right-bottom become
// bottom-left, and the remaining values, including unknown ones, become top-left. An input without
// the tag counts as top-left.
bool setOrientation(TIFF* in, TIFF* out, const char* name)
{
    std::uint16_t o = ORIENTATION_TOPLEFT;
    TIFFGetField(in, TIFFTAG_ORIENTATION, &o);
    switch (o) {
    case ORIENTATION_TOPLEFT: case ORIENTATION_BOTLEFT: case ORIENTATION_LEFTTOP: case ORIENTATION_LEFTBOT:
        break;
    case ORIENTATION_BOTRIGHT: case ORIENTATION_RIGHTBOT:
        std::fprintf(stderr, "tiffcp: %s: using bottom-left orientation\n", name);
        o = ORIENTATION_BOTLEFT;
        break;
    default:
        std::fprintf(stderr, "tiffcp: %s: using top-left orientation\n", name);
        o = ORIENTATION_TOPLEFT;
    }
    return TIFFSetField(out, TIFFTAG_ORIENTATION, o);
}

// ---- pixel routines ------------------------------------------------------

bool copyRows(TIFF* in, TIFF* out, const Layout& l, const char* inName, const char* outName)
{
    // The extra byte keeps the vector non-empty, so data() points at real storage even for a
    // reported row size of zero.
    std::vector<std::uint8_t> row(std::size_t(TIFFScanlineSize64(in)) + 1);
    // Separate planes are stored one after another, so all rows of one plane are copied before the
    // next. Contiguous data holds every sample in the same row and needs a single pass. Within a
    // plane the rows go in ascending order, as compressed strips can only be decoded and encoded
    // sequentially.
    const int planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    for (int s = 0; s < planes; ++s) {
        for (std::uint32_t r = 0; r < l.length; ++r) {
            if (TIFFReadScanline(in, row.data(), r, std::uint16_t(s)) < 0) {
                report(inName, "Error, can't read scanline %lu", (unsigned long)r);
                return false;
            }
            if (TIFFWriteScanline(out, row.data(), r, std::uint16_t(s)) < 0) {
                report(outName, "Error, can't write scanline %lu", (unsigned long)r);
                return false;
            }
        }
    }
    return true;
}

// Decodes each strip and encodes it again under the same index, so the compression may differ
// between the files. This relies on both having the same rows per strip and contiguous samples,
// which copyDirectory checks before choosing this routine.
bool copyStrips(TIFF* in, TIFF* out, const char* inName, const char* outName)
{
    const std::uint64_t size = TIFFStripSize64(in);
    if (size == 0 || !bounds::fitsDecoded(std::int64_t(size))) {
        report(inName, "Error, can't allocate memory buffer of size %lu to read strips", (unsigned long)size);
        return false;
    }
    std::vector<std::uint8_t> buf(size);
    const std::uint32_t strips = TIFFNumberOfStrips(in);
    for (std::uint32_t s = 0; s < strips; ++s) {
        // The result is the number of bytes decoded, and exactly that many are written. With 100
        // rows in strips of 32, the fourth strip holds 4 rows, and its shorter count keeps stale
        // bytes of the third out of the output.
        const tmsize_t n = TIFFReadEncodedStrip(in, s, buf.data(), tmsize_t(size));
        if (n < 0) {
            report(inName, "Error, can't read strip %lu", (unsigned long)s);
            return false;
        }
        if (TIFFWriteEncodedStrip(out, s, buf.data(), n) < 0) {
            report(outName, "Error, can't write strip %lu", (unsigned long)s);
            return false;
        }
    }
    return true;
}

// Whole-image routines (any road with tiles): the image in one contiguous
// buffer of `rowBytes` per row.
bool readStripsIntoBuffer(TIFF* in, std::uint8_t* buf, std::uint64_t rowBytes, const Layout& l, const char* name)
{
    // Rows are packed without gaps: row r starts at r * rowBytes, the same addressing the tile
    // routines and writeBufferToStrips use.
    for (std::uint32_t r = 0; r < l.length; ++r) {
        if (TIFFReadScanline(in, buf + r * rowBytes, r, 0) < 0) {
            report(name, "Error, can't read scanline %lu", (unsigned long)r);
            return false;
        }
    }
    return true;
}

// Walks the tiles of an image; for each, `move` copies between the tile
// buffer and the image buffer (clipped at the right and bottom edges).
template <typename Move>
bool walkTiles(TIFF* tif, const Layout& l, std::uint64_t rowBytes, Move move)
{
    std::uint32_t tw = 0, tl = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tl);
    const std::uint64_t tileRow = TIFFTileRowSize64(tif);
    const std::uint64_t tileSize = TIFFTileSize64(tif);
    // A zero tile width or length would keep the loops below from advancing, and the tile size is
    // checked before it is used for the allocation.
    if (tw == 0 || tl == 0 || tileRow == 0 || !bounds::fitsDecoded(std::int64_t(tileSize))) return false;
    std::vector<std::uint8_t> tile(tileSize);
    const std::uint64_t pixelBits = std::uint64_t(l.bitsPerSample) * l.samples;
    for (std::uint32_t row = 0; row < l.length; row += tl) {
        for (std::uint32_t col = 0; col < l.width; col += tw) {
            // Byte offset of the tile's left edge within an image row. With three 8-bit samples
            // and tiles 256 wide, column 256 starts at 256 * 24 / 8 = 768. TIFF tile widths are
            // multiples of 16, so the division is exact even for one-bit pixels.
            const std::uint64_t at = col * pixelBits / 8;
            // Clips the right edge: an image 300 pixels wide at 24 bits has rows of 900 bytes, so
            // the second tile contributes min(768, 900 - 768) = 132 bytes per row. The bottom is
            // clipped likewise: with 300 rows and tiles 256 long, the second tile row copies 44.
            const std::uint64_t bytes = std::min<std::uint64_t>(tileRow, rowBytes - at);
            const std::uint32_t rows = std::min(tl, l.length - row);
            if (!move(tile.data(), tileSize, col, row, at, bytes, rows, tileRow)) return false;
        }
    }
    return true;
}

// Decodes each tile and spreads its rows over the image buffer. Source rows are tileRow bytes
// apart and target rows rowBytes apart; the padding of edge tiles is decoded but not copied.
bool readTilesIntoBuffer(TIFF* in, std::uint8_t* buf, std::uint64_t rowBytes, const Layout& l, const char* name)
{
    return walkTiles(in, l, rowBytes, [&](std::uint8_t* tile, std::uint64_t, std::uint32_t col, std::uint32_t row,
                                          std::uint64_t at, std::uint64_t bytes, std::uint32_t rows,
                                          std::uint64_t tileRow) {
        if (TIFFReadTile(in, tile, col, row, 0, 0) < 0) {
            report(name, "Error, can't read tile at %lu %lu", (unsigned long)col, (unsigned long)row);
            return false;
        }
        for (std::uint32_t k = 0; k < rows; ++k)
            std::memcpy(buf + (row + k) * rowBytes + at, tile + k * tileRow, bytes);
        return true;
    });
}

bool writeBufferToTiles(TIFF* out, const std::uint8_t* buf, std::uint64_t rowBytes, const Layout& l,
                        const char* name)
{
    return walkTiles(out, l, rowBytes, [&](std::uint8_t* tile, std::uint64_t tileSize, std::uint32_t col,
                                           std::uint32_t row, std::uint64_t at, std::uint64_t bytes,
                                           std::uint32_t rows, std::uint64_t tileRow) {
        // One tile buffer serves the whole image, and an edge tile fills only part of it. Without
        // clearing, the padding would carry pixels of the tile written before.
        std::memset(tile, 0, tileSize);
        for (std::uint32_t k = 0; k < rows; ++k)
            std::memcpy(tile + k * tileRow, buf + (row + k) * rowBytes + at, bytes);
        if (TIFFWriteTile(out, tile, col, row, 0, 0) < 0) {
            report(name, "Error, can't write tile at %lu %lu", (unsigned long)col, (unsigned long)row);
            return false;
        }
        return true;
    });
}

// Cuts the image buffer into the strips already declared on the output. The strip number rises
// with each step, and the last strip takes the remaining rows: 100 rows at 32 per strip give 32,
// 32, 32 and 4.
bool writeBufferToStrips(TIFF* out, const std::uint8_t* buf, std::uint64_t rowBytes, const Layout& l)
{
    std::uint32_t rps = l.length;
    TIFFGetField(out, TIFFTAG_ROWSPERSTRIP, &rps);
    if (rps == 0) rps = l.length;
    std::uint32_t strip = 0;
    for (std::uint32_t row = 0; row < l.length; row += rps, ++strip) {
        const std::uint32_t rows = std::min(rps, l.length - row);
        // libtiff takes a non-const pointer here. Removing const is legal because the bytes belong
        // to the non-const vector in copyThroughBuffer.
        if (TIFFWriteEncodedStrip(out, strip, const_cast<std::uint8_t*>(buf + row * rowBytes),
                                  tmsize_t(rows * rowBytes)) < 0)
            return false;
    }
    return true;
}

// Used whenever the input or the output is tiled: the whole image is decoded into memory, then
// encoded in the other layout. It needs room for the full uncompressed image, unlike the strip and
// row routines, which hold one strip or one row.
bool copyThroughBuffer(TIFF* in, TIFF* out, bool outTiled, const Layout& l, const char* inName,
                       const char* outName)
{
    // The tile and strip helpers address sample 0 only and compute offsets from whole pixels, so
    // separate planes can't pass through them.
    if (l.planar != PLANARCONFIG_CONTIG) {
        report(inName, "Don't know how to copy/convert image.");
        return false;
    }
    const std::uint64_t rowBytes = TIFFScanlineSize64(in);
    std::int64_t total = 0;
    if (rowBytes == 0 || !bounds::mulFits(std::int64_t(rowBytes), l.length, &total) || !bounds::fitsDecoded(total)) {
        report(inName, "Error, no space for image buffer");
        return false;
    }
    std::vector<std::uint8_t> buf;
    // Turns a failed allocation into a message and a false result, so no exception leaves through
    // tiffcp with the input still open.
    try {
        buf.resize(std::size_t(total));
    } catch (...) {
        report(inName, "Error, can't allocate space for image buffer");
        return false;
    }
    const bool read = TIFFIsTiled(in) ? readTilesIntoBuffer(in, buf.data(), rowBytes, l, inName)
                                      : readStripsIntoBuffer(in, buf.data(), rowBytes, l, inName);
    if (!read) return false;
    return outTiled ? writeBufferToTiles(out, buf.data(), rowBytes, l, outName)
                    : writeBufferToStrips(out, buf.data(), rowBytes, l);
}

// ---- one directory -------------------------------------------------------

bool copyDirectory(TiffOutput& o, TIFF* in, const char* inName)
{
    // Order matters from here on. The compression is set before the codec's own tags, which
    // libtiff knows only once the codec is chosen, and all tags are set before the first pixel,
    // since libtiff refuses most changes after writing has begun.
    TIFF* out = o.tif;
    Layout l;
    if (!TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(in, TIFFTAG_IMAGELENGTH, &l.length)) {
        report(inName, "Error, no image size");
        return false;
    }
    TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(in, TIFFTAG_PLANARCONFIG, &l.planar);
    std::uint16_t inCompression = COMPRESSION_NONE;
    TIFFGetField(in, TIFFTAG_COMPRESSION, &inCompression);
    // 65535 stands for keeping the input's compression, so pages of one output may then differ.
    const std::uint16_t compression = o.compression < 65535 ? o.compression : inCompression;

    bool ok = TIFFSetField(out, TIFFTAG_IMAGEWIDTH, l.width) && TIFFSetField(out, TIFFTAG_IMAGELENGTH, l.length)
        && TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, l.bitsPerSample)
        && TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, l.samples)
        && TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
    std::uint16_t photometric = 0;
    if (ok && TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &photometric)) {
        // A JPEG input is asked to deliver RGB before any row or strip size is computed, because
        // the colour mode affects those sizes. RGB pixels are declared YCbCr on the output, as the
        // codec converts them while encoding.
        if (compression == COMPRESSION_JPEG) {
            if (inCompression == COMPRESSION_JPEG)
                TIFFSetField(in, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            if (photometric == PHOTOMETRIC_RGB)
                photometric = PHOTOMETRIC_YCBCR;
        } else if (compression == COMPRESSION_SGILOG || compression == COMPRESSION_SGILOG24) {
            photometric = l.samples == 1 ? PHOTOMETRIC_LOGL : PHOTOMETRIC_LOGLUV;
        }
        ok = TIFFSetField(out, TIFFTAG_PHOTOMETRIC, photometric);
    }
    std::uint16_t fillOrder = 0;
    if (ok && TIFFGetField(in, TIFFTAG_FILLORDER, &fillOrder))
        ok = TIFFSetField(out, TIFFTAG_FILLORDER, fillOrder);
    ok = ok && setOrientation(in, out, inName);

    // Decided by the first directory copied and kept for the whole join; later inputs are
    // converted to that layout. tiffOpenOutput resets it to undecided.
    if (o.tiling < 0)
        o.tiling = TIFFIsTiled(in) ? 1 : 0;
    if (ok && o.tiling == 1) {
        // Sizes stay zero when the input has strips, and TIFFDefaultTileSize then picks values;
        // sizes taken from a tiled input are adjusted only as the codec demands.
        std::uint32_t tw = 0, tl = 0;
        TIFFGetField(in, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(in, TIFFTAG_TILELENGTH, &tl);
        TIFFDefaultTileSize(out, &tw, &tl);
        ok = TIFFSetField(out, TIFFTAG_TILEWIDTH, tw) && TIFFSetField(out, TIFFTAG_TILELENGTH, tl);
    } else if (ok) {
        std::uint32_t rps = 0;
        if (TIFFIsTiled(in) || !TIFFGetField(in, TIFFTAG_ROWSPERSTRIP, &rps) || rps == 0)
            rps = TIFFDefaultStripSize(out, 0);
        // JPEG strips hold whole MCU rows (16 rows with chroma subsampling).
        if (compression == COMPRESSION_JPEG)
            rps = (rps + 15) / 16 * 16;
        // No strip is declared longer than the image. A JPEG page of 50 rows in one strip is
        // rounded up to 64 above and comes back to 50 here.
        rps = std::min(rps, l.length);
        ok = TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rps);
    }
    ok = ok && TIFFSetField(out, TIFFTAG_PLANARCONFIG, l.planar);
    if (ok && l.samples <= 4) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (TIFFGetField(in, TIFFTAG_TRANSFERFUNCTION, &r, &g, &b)) TIFFSetField(out, TIFFTAG_TRANSFERFUNCTION, r, g, b);
    }
    // A refused colour map fails the directory, since palette pixels mean nothing without it; a
    // refused transfer function above is ignored.
    if (ok) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (TIFFGetField(in, TIFFTAG_COLORMAP, &r, &g, &b)) ok = TIFFSetField(out, TIFFTAG_COLORMAP, r, g, b);
    }
    if (ok) {
        std::uint16_t predictor = 0;
        std::uint32_t options = 0;
        switch (compression) {
        case COMPRESSION_JPEG:
            ok = TIFFSetField(out, TIFFTAG_JPEGQUALITY, o.jpegQuality)
                && TIFFSetField(out, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            break;
        // The predictor can be read only if the input's codec has one. Otherwise, for instance
        // with uncompressed input, the output keeps the codec's default.
        case COMPRESSION_LZW: case COMPRESSION_ADOBE_DEFLATE: case COMPRESSION_DEFLATE:
            if (TIFFGetField(in, TIFFTAG_PREDICTOR, &predictor)) ok = TIFFSetField(out, TIFFTAG_PREDICTOR, predictor);
            break;
        case COMPRESSION_CCITTFAX3: case COMPRESSION_CCITTFAX4: {
            const ttag_t tag = compression == COMPRESSION_CCITTFAX3 ? TIFFTAG_GROUP3OPTIONS : TIFFTAG_GROUP4OPTIONS;
            if (TIFFGetField(in, tag, &options)) ok = TIFFSetField(out, tag, options);
            for (const TagCopy& t : kFaxTags) cpTag(in, out, t);
            break;
        }
        default:
            break;
        }
    }
    if (ok) {
        std::uint32_t length = 0;
        void* profile = nullptr;
        if (TIFFGetField(in, TIFFTAG_ICCPROFILE, &length, &profile) && profile)
            TIFFSetField(out, TIFFTAG_ICCPROFILE, length, profile);
        std::uint16_t inks = 0;
        if (TIFFGetField(in, TIFFTAG_NUMBEROFINKS, &inks)) {
            TIFFSetField(out, TIFFTAG_NUMBEROFINKS, inks);
            char* names = nullptr;
            if (TIFFGetField(in, TIFFTAG_INKNAMES, &names) && names) {
                std::size_t len = 0;
                // Ink names are stored back to back, each with its terminating zero, so len is
                // both the running size and the offset of the next name. For "Cyan" and "Magenta"
                // it goes from 0 to 5 to 13.
                for (int k = 0; k < inks; ++k) len += std::strlen(names + len) + 1;
                TIFFSetField(out, TIFFTAG_INKNAMES, std::uint16_t(std::min<std::size_t>(len, 65535)), names);
            }
        }
        // PageNumber counts from 0 across all inputs of the join. The counter advances here,
        // before the pixels are copied.
        ok = TIFFSetField(out, TIFFTAG_PAGENUMBER, std::uint16_t(o.pageCounter), std::uint16_t(o.pageTotal));
        ++o.pageCounter;
    }
    for (const TagCopy& t : kFurtherTags)
        if (ok) cpTag(in, out, t);
    if (!ok) {
        report(inName, "Error, can't set the tags of the output");
        return false;
    }

    const char* outName = o.path.c_str();
    // Strips can be copied whole only if both files cut the image alike. A JPEG output may have
    // had its rows per strip rounded, say from 20 to 32, and then copyRows regroups the rows.
    std::uint32_t inRps = 0xFFFFFFFFu, outRps = 0;
    TIFFGetField(in, TIFFTAG_ROWSPERSTRIP, &inRps);
    TIFFGetField(out, TIFFTAG_ROWSPERSTRIP, &outRps);
    bool copied;
    if (!TIFFIsTiled(in) && o.tiling == 0)
        copied = l.planar == PLANARCONFIG_CONTIG && inRps == outRps ? copyStrips(in, out, inName, outName)
                                                                    : copyRows(in, out, l, inName, outName);
    else
        copied = copyThroughBuffer(in, out, o.tiling == 1, l, inName, outName);
    // Writing the directory finishes this page and leaves the handle ready for the tags of the
    // next one.
    return copied && TIFFWriteDirectory(out);
}

} // namespace

// Closes a join still open on this object, then starts from fresh state, so the page counter and
// the strip or tile choice don't carry over. If the file can't be opened, tif stays null and later
// tiffcp calls return kTiffNoOutput.
int tiffOpenOutput(TiffOutput& out, const char* path, unsigned short compression, int pageTotal, int jpegQuality)
{
    if (out.tif) tiffCloseOutput(out);
    out = TiffOutput();
    out.compression = compression;
    out.pageTotal = pageTotal;
    out.jpegQuality = jpegQuality;
    out.path = path;
    out.tif = TIFFOpen(path, "w");
    return out.tif ? kTiffJoinOk : kTiffNoOutput;
}

int tiffcp(TiffOutput& out, const char* path)
{
    if (!out.tif) return kTiffNoOutput;
    TIFF* in = TIFFOpen(path, "r");
    if (!in) return kTiffCannotOpenInput;
    int result = kTiffJoinOk;
    // TIFFOpen has already read the first directory, so it is copied before TIFFReadDirectory
    // moves on; testing first would skip page one. A failed directory ends the loop, but pages
    // written earlier stay in the output, and the input is closed either way.
    do {
        if (!copyDirectory(out, in, path)) {
            result = kTiffCopyFailed;
            break;
        }
    } while (TIFFReadDirectory(in));
    TIFFClose(in);
    return result;
}

int tiffCloseOutput(TiffOutput& out)
{
    if (!out.tif) return kTiffNoOutput;
    // TIFFClose returns nothing, so flushing first is the way to learn whether the remaining data
    // reached the file. The handle is closed and cleared even when the flush fails, and a second
    // call then returns kTiffNoOutput.
    const bool flushed = TIFFFlush(out.tif) == 1;
    TIFFClose(out.tif);
    out.tif = nullptr;
    return flushed ? kTiffJoinOk : kTiffCloseFailed;
}
