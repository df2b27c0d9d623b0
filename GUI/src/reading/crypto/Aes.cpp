/*
 * Runs AES by 32-bit table lookups, with the tables computed at run time. Key setup expands the
 * key into round keys inside the context; for decryption they are also reversed and transformed,
 * which lets cryptBlock run the same rounds in both directions with different tables and row step.
 * The ECB and CBC calls then choose the direction by mode and do no work on a context whose round
 * count is zero.
 */
#include "Aes.h"

#include "SecureZero.h"

#include <cstring>

namespace {

// Shared tables: forward and reverse S-boxes, round constants, and the four
// rotations of the combined SubBytes + MixColumns (and inverse) tables.
struct AesTables {
    std::uint8_t sbox[256];
    std::uint8_t inverse[256];
    std::uint32_t rcon[10];
    // Table k serves the byte in row k of a column: it is table 0 rotated right by 8k bits.
    std::uint32_t fwd[4][256];
    std::uint32_t rev[4][256];
};


// Doubles in AES's byte field: a bit shifted out at the top is folded back as 0x1b, so 0x40 gives
// 0x80 and 0x80 gives 0x1b.
inline std::uint8_t xtime(std::uint8_t x) { return std::uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

// Adds up the doublings of `a` that the bits of `b` select. For 0x57 times 0x13 these are 0x57,
// 0xae and 0x07, which XOR to 0xfe.
std::uint8_t gmul(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

inline std::uint32_t ror8(std::uint32_t x) { return (x >> 8) | (x << 24); }

AesTables makeTables()
{
    AesTables t;

    // Powers and logarithms of the generator 3 give the multiplicative inverse.
    std::uint8_t pow[256], log[256];
    std::uint8_t x = 1;
    // The powers of 3 repeat after 255 steps, so the last pass stores log[1] a second time, as
    // 255.
    for (int i = 0; i < 256; ++i) {
        pow[i] = x;
        log[x] = std::uint8_t(i);
        x ^= xtime(x);
    }
    for (int i = 0; i < 256; ++i) {
        // The inverse of 3^n is 3^(255-n): 3 has logarithm 1 and gives pow[254], 0xf6. Zero has no
        // logarithm and log[0] is never set, hence the separate case.
        std::uint8_t inv = i == 0 ? 0 : pow[255 - log[i]];
        // XORs the inverse with its four left rotations, then with 0x63. For 1 that is 0x1f ^ 0x63
        // = 0x7c.
        std::uint8_t s = inv;
        for (int r = 1; r <= 4; ++r)
            s ^= std::uint8_t((inv << r) | (inv >> (8 - r)));
        s ^= 0x63;
        t.sbox[i] = s;
        t.inverse[s] = std::uint8_t(i);
    }

    std::uint8_t rc = 1;
    // Ten constants suffice: a 128-bit key uses the most, its last being i = 40, index 9.
    for (int i = 0; i < 10; ++i) {
        t.rcon[i] = std::uint32_t(rc) << 24;
        rc = xtime(rc);
    }

    for (int i = 0; i < 256; ++i) {
        const std::uint8_t s = t.sbox[i];
        // One byte's share of a mixed column, factors 2, 1, 1, 3 from the top. Entry 0 has s =
        // 0x63 and becomes 0xc66363a5.
        const std::uint32_t f = std::uint32_t(gmul(s, 2)) << 24 | std::uint32_t(s) << 16
                              | std::uint32_t(s) << 8 | gmul(s, 3);
        const std::uint8_t v = t.inverse[i];
        const std::uint32_t r = std::uint32_t(gmul(v, 14)) << 24 | std::uint32_t(gmul(v, 9)) << 16
                              | std::uint32_t(gmul(v, 13)) << 8 | gmul(v, 11);
        t.fwd[0][i] = f;
        t.rev[0][i] = r;
        for (int k = 1; k < 4; ++k) {
            t.fwd[k][i] = ror8(t.fwd[k - 1][i]);
            t.rev[k][i] = ror8(t.rev[k - 1][i]);
        }
    }
    return t;
}

// Built once, by the first thread that keys AES; a function-local static
// makes the others wait for it.
const AesTables& tables()
{
    static const AesTables built = makeTables();
    return built;
}

inline std::uint32_t load32(const std::uint8_t* p)
{
    // Puts the first byte on top on any machine, as the table indexing expects.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline void store32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24); p[1] = std::uint8_t(v >> 16); p[2] = std::uint8_t(v >> 8); p[3] = std::uint8_t(v);
}

inline std::uint32_t subWord(std::uint32_t w)
{
    const std::uint8_t* s = tables().sbox;
    return std::uint32_t(s[w >> 24]) << 24 | std::uint32_t(s[(w >> 16) & 255]) << 16
         | std::uint32_t(s[(w >> 8) & 255]) << 8 | s[w & 255];
}

int roundsFor(int keyBits)
{
    switch (keyBits) {
    case 128: return 10;
    case 192: return 12;
    case 256: return 14;
    default: return 0;
    }
}

// FIPS-197 key expansion into `w` (4 x (rounds + 1) words).
void expandKey(std::uint32_t* w, const std::uint8_t* key, int keyBits, int rounds)
{
    // 128 bits give 4 key words and 44 in total, 256 bits give 8 and 60, which fits the context's
    // buffer.
    const int nk = keyBits / 32;
    const int total = 4 * (rounds + 1);
    for (int i = 0; i < nk; ++i) w[i] = load32(key + 4 * i);
    for (int i = nk; i < total; ++i) {
        // The first word of each key-length group is rotated, substituted and given a round
        // constant; 256-bit keys also substitute the word halfway through the group.
        std::uint32_t temp = w[i - 1];
        if (i % nk == 0)
            temp = subWord((temp << 8) | (temp >> 24)) ^ tables().rcon[i / nk - 1];
        else if (nk > 6 && i % nk == 4)
            temp = subWord(temp);
        w[i] = w[i - nk] ^ temp;
    }
}

// The cipher rounds shared by both directions. `mix` and `box` are the
// forward or the inverse tables; `step` is the column step of the row shift,
// 1 to encrypt (rows shift left) and 3 to decrypt (rows shift right).
void cryptBlock(const AesContext* ctx, const std::uint32_t (&mix)[4][256], const std::uint8_t (&box)[256],
                int step, const std::uint8_t in[16], std::uint8_t out[16])
{
    const std::uint32_t* rk = ctx->rk;
    // Each new column reads all four old ones, so results gather in `n` until the round is
    // complete.
    std::uint32_t s[4], n[4];
    for (int c = 0; c < 4; ++c) s[c] = load32(in + 4 * c) ^ rk[c];
    for (int r = 1; r < ctx->rounds; ++r) {
        rk += 4;
        // Row 2 moves by two columns either way. With step 3, row 1 reads column c+3 and row 3
        // column c+9, which is c+1 modulo 4.
        for (int c = 0; c < 4; ++c)
            n[c] = mix[0][s[c] >> 24] ^ mix[1][(s[(c + step) & 3] >> 16) & 255]
                 ^ mix[2][(s[(c + 2) & 3] >> 8) & 255] ^ mix[3][s[(c + 3 * step) & 3] & 255] ^ rk[c];
        std::memcpy(s, n, sizeof s);
    }
    rk += 4;
    // The last round has no column mixing, so it uses the plain box.
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t v = std::uint32_t(box[s[c] >> 24]) << 24
                              | std::uint32_t(box[(s[(c + step) & 3] >> 16) & 255]) << 16
                              | std::uint32_t(box[(s[(c + 2) & 3] >> 8) & 255]) << 8
                              | box[s[(c + 3 * step) & 3] & 255];
        store32(out + 4 * c, v ^ rk[c]);
    }
}

void encryptBlock(const AesContext* ctx, const std::uint8_t in[16], std::uint8_t out[16])
{
    cryptBlock(ctx, tables().fwd, tables().sbox, 1, in, out);
}

void decryptBlock(const AesContext* ctx, const std::uint8_t in[16], std::uint8_t out[16])
{
    cryptBlock(ctx, tables().rev, tables().inverse, 3, in, out);
}

} // namespace

void aes_clear(AesContext* ctx)
{
    secureZero(ctx, sizeof *ctx);
    // The wipe also cleared this pointer. It refers to the context's own buffer, so a plain copy
    // of the struct would still use the original's keys.
    ctx->rk = ctx->buffer;
}

bool aes_set_encrypt_key(AesContext* ctx, const std::uint8_t* key, int keyBits)
{
    const int rounds = roundsFor(keyBits);
    if (rounds == 0 || !key) return false;
    ctx->rounds = rounds;
    ctx->rk = ctx->buffer;
    expandKey(ctx->buffer, key, keyBits, rounds);
    return true;
}

bool aes_set_decrypt_key(AesContext* ctx, const std::uint8_t* key, int keyBits)
{
    const int rounds = roundsFor(keyBits);
    if (rounds == 0 || !key) return false;
    // Room for the longest schedule, 4 x (14 + 1) words.
    std::uint32_t w[60];
    expandKey(w, key, keyBits, rounds);

    // Equivalent inverse cipher: round keys in reverse order, the inner ones
    // passed through InvMixColumns.
    const AesTables& t = tables();
    ctx->rounds = rounds;
    ctx->rk = ctx->buffer;
    std::uint32_t* dk = ctx->buffer;
    for (int r = 0; r <= rounds; ++r) {
        const std::uint32_t* src = w + 4 * (rounds - r);
        for (int c = 0; c < 4; ++c) {
            // The reverse tables begin with the inverse S-box; looking the byte up in `sbox` first
            // cancels that and leaves only the column mixing.
            const std::uint32_t v = src[c];
            if (r == 0 || r == rounds)
                dk[4 * r + c] = v;
            else
                dk[4 * r + c] = t.rev[0][t.sbox[v >> 24]] ^ t.rev[1][t.sbox[(v >> 16) & 255]]
                              ^ t.rev[2][t.sbox[(v >> 8) & 255]] ^ t.rev[3][t.sbox[v & 255]];
        }
    }
    // The expanded words contain the key itself, so they are wiped from the stack.
    secureZero(w, sizeof w);
    return true;
}

void aes_crypt_ecb(AesContext* ctx, int mode, const std::uint8_t input[16], std::uint8_t output[16])
{
    // Without a key the output is left as it was.
    if (ctx->rounds == 0) return;
    if (mode == kAesEncrypt)
        encryptBlock(ctx, input, output);
    else
        decryptBlock(ctx, input, output);
}

bool aes_crypt_cbc(AesContext* ctx, int mode, std::size_t length, std::uint8_t iv[16],
                   const std::uint8_t* input, std::uint8_t* output)
{
    // A length of zero passes and leaves `iv` unchanged.
    if (length % 16 != 0 || ctx->rounds == 0) return false;
    std::uint8_t block[16];
    for (std::size_t off = 0; off < length; off += 16) {
        if (mode == kAesEncrypt) {
            for (int k = 0; k < 16; ++k) block[k] = input[off + k] ^ iv[k];
            encryptBlock(ctx, block, output + off);
            std::memcpy(iv, output + off, 16);
        } else {
            std::uint8_t saved[16];
            std::memcpy(saved, input + off, 16);
            decryptBlock(ctx, saved, block);
            // `iv` still holds the previous ciphertext block here, so it may be replaced only
            // after this XOR.
            for (int k = 0; k < 16; ++k) output[off + k] = block[k] ^ iv[k];
            std::memcpy(iv, saved, 16);
        }
    }
    // After decryption this holds the last block before its XOR with the chaining value.
    secureZero(block, sizeof block);
    return true;
}
