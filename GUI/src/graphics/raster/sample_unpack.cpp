/*
 * Turns rows of packed image samples into 8-bit pixels, adding an opaque alpha byte where the
 * pixmap has room for one. The entry point checks component count, row length and depth before it
 * reads a sample, then picks a path per row: a lookup table for 1-bit single-component rows, a
 * plain copy or an alpha-inserting copy for 8-bit rows, and a sample-by-sample reader for the
 * rest. Source rows are found by stride and may have padding at the end; output rows are tightly
 * packed.
 */
#include "raster/sample_unpack.h"

#include "graphics_log.h"
#include "pixmap.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Expansion of one 1-bit byte into 8 pixels: values 0/1 or 0/255, without
// or with an opaque alpha byte after each. Built once, on first use; the
// initialisation of a function-local static is thread-safe.
struct BitTables {
    unsigned char one[256][8];
    unsigned char full[256][8];
    unsigned char one_alpha[256][16];
    unsigned char full_alpha[256][16];

    BitTables()
    {
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k) {
                // The most significant bit is the leftmost pixel: byte 0x80 sets only pixel 0.
                const int bit = (b >> (7 - k)) & 1;
                one[b][k] = (unsigned char)bit;
                full[b][k] = (unsigned char)(bit * 255);
                one_alpha[b][2 * k] = (unsigned char)bit;
                one_alpha[b][2 * k + 1] = 255;
                full_alpha[b][2 * k] = (unsigned char)(bit * 255);
                full_alpha[b][2 * k + 1] = 255;
            }
    }
};

const BitTables& bit_tables()
{
    static const BitTables tables;
    return tables;
}

// Sample number `index` of a row packed at `bits` bits per sample.
inline int read_sample(const unsigned char* row, std::int64_t index, int bits)
{
    switch (bits) {
    case 1: return (row[index >> 3] >> (7 - (index & 7))) & 1;
    // The upper bits of index choose the byte, the lower ones the position from the top. At 2
    // bits, sample 5 lies in byte 1 and is shifted down by (3 - 1) * 2 = 4.
    case 2: return (row[index >> 2] >> ((3 - (index & 3)) * 2)) & 3;
    case 4: return (row[index >> 1] >> ((1 - (index & 1)) * 4)) & 15;
    case 8: return row[index];
    case 16: return row[index * 2];
    default: return 0;
    }
}

} // namespace

namespace {

// Whole bytes, an opaque alpha after each pixel's components. Four pixels
// are read and stored at once, made in small arrays; the row's last pixels
// one at a time.
template <int C>
void copy_adding_alpha(const unsigned char* row, unsigned char* out, int w)
{
    int x = 0;
    // The word shifts rely on the first byte in memory being the lowest of the word, hence the
    // endian test; other machines use the byte loop below.
    if constexpr (C == 3 && std::endian::native == std::endian::little) {
        // Three words hold four RGB pixels; shifted into four RGBA words.
        for (; x + 4 <= w; x += 4, row += 12, out += 16) {
            std::uint32_t in[3];
            // memcpy is used because a row may start at any address, and reading words through a
            // cast pointer would need alignment.
            std::memcpy(in, row, sizeof in);
            // in[0] holds R0 G0 B0 R1. The OR with 0xff000000 turns the foreign top byte into
            // alpha 255, and R1 is fetched again by in[0] >> 24 for the second pixel. The other
            // two words are split in the same way.
            const std::uint32_t px[4] = {in[0] | 0xff000000u, (in[0] >> 24) | (in[1] << 8) | 0xff000000u,
                                         (in[1] >> 16) | (in[2] << 16) | 0xff000000u, (in[2] >> 8) | 0xff000000u};
            std::memcpy(out, px, sizeof px);
        }
    }
    // After the word loop has run for C = 3, fewer than four pixels are left and this loop is
    // passed over.
    for (; x + 4 <= w; x += 4, row += 4 * C, out += 4 * (C + 1)) {
        unsigned char in[4 * C], px[4 * (C + 1)];
        std::memcpy(in, row, sizeof in);
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < C; ++k)
                px[i * (C + 1) + k] = in[i * C + k];
            px[i * (C + 1) + C] = 255;
        }
        std::memcpy(out, px, sizeof px);
    }
    for (; x < w; ++x, row += C, out += C + 1) {
        for (int k = 0; k < C; ++k)
            out[k] = row[k];
        out[C] = 255;
    }
}

// The same expansion for component counts without a template instance, such as four.
void copy_adding_alpha(const unsigned char* row, unsigned char* out, int w, int components)
{
    for (int x = 0; x < w; ++x, row += components, out += components + 1) {
        for (int k = 0; k < components; ++k)
            out[k] = row[k];
        out[components] = 255;
    }
}

} // namespace

bool pixmap_unpack_samples(pixmap* dst, const unsigned char* src, int components, int bits, int stride, int scale)
{
    // The pixmap alone decides whether alpha is written: one component more than the stream has
    // means yes.
    const bool add_alpha = dst->n == components + 1;
    if (components < 1 || (dst->n != components && !add_alpha)) {
        graphics_log("raster: image samples do not fit the pixmap's components");
        return false;
    }
    const int w = dst->w, h = dst->h, n = dst->n;
    const std::int64_t row_bits = std::int64_t(w) * components * bits;
    // Compared in bits and in 64-bit arithmetic, so wide images do not overflow. Ten 1-bit pixels
    // need a stride of at least 2, since 8 < 10 <= 16. Depths outside 1 to 16 skip the length test
    // because no source byte is read for them.
    if (stride < 0 || (bits > 0 && bits <= 16 && std::int64_t(stride) * 8 < row_bits)) {
        graphics_log("raster: image stream rows too short");
        return false;
    }
    // An empty pixmap is a success with nothing to do, not an error.
    if (w <= 0 || h <= 0)
        return true;
    const bool known = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
    if (!known) {
        graphics_log("raster: unsupported bits per component, image left black");
        for (std::int64_t i = 0; i < std::int64_t(w) * h; ++i) {
            std::memset(dst->samples + i * n, 0, size_t(components));
            if (add_alpha)
                dst->samples[i * n + components] = 255;
        }
        return true;
    }
    // The defaults stretch the largest sample to 255: 3 * 85 and 15 * 17.
    if (scale == 0)
        scale = bits == 1 ? 255 : bits == 2 ? 85 : bits == 4 ? 17 : 1;
    // These depths already yield a full byte, so a caller's scale is ignored.
    if (bits >= 8)
        scale = 1;

    for (int y = 0; y < h; ++y) {
        const unsigned char* row = src + std::int64_t(y) * stride;
        unsigned char* out = dst->samples + std::int64_t(y) * w * n;
        // Only scales 1 and 255 have tables; a 1-bit row with another scale goes through
        // read_sample below.
        if (bits == 1 && components == 1 && (scale == 1 || scale == 255)) {
            const BitTables& t = bit_tables();
            const int step = add_alpha ? 2 : 1;
            for (int x = 0; x < w; x += 8) {
                const int b = row[x >> 3];
                const unsigned char* e = add_alpha ? (scale == 255 ? t.full_alpha[b] : t.one_alpha[b])
                                                   : (scale == 255 ? t.full[b] : t.one[b]);
                // The last byte may be used in part: with w = 10 the second round copies 2 pixels,
                // and the padding bits never reach the next row.
                const int count = w - x < 8 ? w - x : 8;
                std::memcpy(out + std::int64_t(x) * step, e, size_t(count * step));
            }
            continue;
        }
        if (bits == 8 && !add_alpha) {
            std::memcpy(out, row, size_t(std::int64_t(w) * components));
            continue;
        }
        if (bits == 8) {
            if (components == 3)
                copy_adding_alpha<3>(row, out, w);
            else if (components == 1)
                copy_adding_alpha<1>(row, out, w);
            else
                copy_adding_alpha(row, out, w, components);
            continue;
        }
        // Counts samples, not pixels, and restarts with each row because rows begin on a byte
        // boundary.
        std::int64_t index = 0;
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < components; ++k)
                *out++ = (unsigned char)(read_sample(row, index++, bits) * scale);
            if (add_alpha)
                *out++ = 255;
        }
    }
    return true;
}
