/*
 * Computes MD5 digests incrementally. md5_update gathers bytes in the context's 64-byte buffer and
 * hands each full block to transform, which folds it into the state; md5_final sends its padding
 * and length through md5_update too, then writes the state out. A context must pass through
 * md5_init first, and again after md5_final, which zeroes it.
 */
#include "Md5.h"

#include "SecureZero.h"

#include <algorithm>
#include <cstring>

namespace {

// Needs n in 1..31, since n = 0 would shift by 32, which is undefined; kShift holds 4 to 23.
inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Per-step shift amounts and the sine-derived constants of RFC 1321.
const int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};
const std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

void transform(std::uint32_t state[4], const std::uint8_t block[64])
{
    std::uint32_t m[16];
    // Words are built byte by byte, so the host's byte order does not matter: 01 02 03 04 gives
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        m[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8
             | std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        // Each 16-step round visits all 16 words in its own order, with & 15 as modulo 16: i = 17
        // gives 86 & 15 = 6.
        if (i < 16) { f = (b & c) | (~b & d); g = i; }
        else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) & 15; }
        else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) & 15; }
        else { f = c ^ (b | ~d); g = (7 * i) & 15; }
        const std::uint32_t next = b + rotl(a + f + kSine[i] + m[g], kShift[i]);
        a = d; d = c; c = b; b = next;
    }
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    secureZero(m, sizeof m);
}

} // namespace

void md5_init(Md5Context* ctx)
{
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    ctx->bits[0] = ctx->bits[1] = 0;
    std::memset(ctx->buffer, 0, sizeof ctx->buffer);
}

void md5_update(Md5Context* ctx, const std::uint8_t* data, std::size_t length)
{
    if (length == 0) return;
    // The fill level is derived from the bit count, not stored: after 70 bytes it is 70 & 63 = 6.
    std::size_t used = (ctx->bits[0] >> 3) & 63;
    // Added in 64 bits so that a carry out of the low word reaches the high one.
    const std::uint64_t total = (std::uint64_t(ctx->bits[1]) << 32 | ctx->bits[0]) + (std::uint64_t(length) << 3);
    ctx->bits[0] = std::uint32_t(total);
    ctx->bits[1] = std::uint32_t(total >> 32);

    while (length > 0) {
        const std::size_t take = std::min<std::size_t>(64 - used, length);
        std::memcpy(ctx->buffer + used, data, take);
        used += take;
        data += take;
        length -= take;
        // A full block is consumed at once, so at most 63 bytes are left waiting between calls.
        if (used == 64) {
            transform(ctx->state, ctx->buffer);
            used = 0;
        }
    }
}

void md5_final(Md5Context* ctx, std::uint8_t digest[16])
{
    std::uint8_t length[8];
    // The length is saved before padding, because md5_update counts the padding bytes into bits as
    // well.
    for (int i = 0; i < 4; ++i) {
        length[i] = std::uint8_t(ctx->bits[0] >> (8 * i));
        length[4 + i] = std::uint8_t(ctx->bits[1] >> (8 * i));
    }
    const std::size_t used = (ctx->bits[0] >> 3) & 63;
    static const std::uint8_t pad[64] = {0x80};
    // Pads to 56 modulo 64, leaving 8 bytes for the length. With 55 bytes used this adds 1 byte,
    // with 56 it adds 64, the whole pad array.
    md5_update(ctx, pad, used < 56 ? 56 - used : 120 - used);
    md5_update(ctx, length, 8);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            digest[4 * i + k] = std::uint8_t(ctx->state[i] >> (8 * k));
    secureZero(ctx, sizeof *ctx);
}

void md5(const std::uint8_t* data, std::size_t length, std::uint8_t digest[16])
{
    Md5Context ctx;
    md5_init(&ctx);
    md5_update(&ctx, data, length);
    md5_final(&ctx, digest);
}
