/*
 * Derives and checks PDF keys with functions that keep no state between calls and work on buffers
 * owned by the caller. For revisions 2 to 4, a padded password is hashed with /O, /P and the
 * identifier into the file key, which then yields /U and the key of each object. The owner
 * functions hide the padded user password in /O and bring it back, both with the RC4 key from
 * ownerRc4Key. Revision 5 takes a separate path: one salted hash verifies the password, and a
 * second one unwraps the stored file key.
 */
#include "StandardSecurity.h"

#include "crypto/Aes.h"
#include "crypto/Md5.h"
#include "crypto/Rc4.h"
#include "crypto/SecureZero.h"
#include "crypto/Sha256.h"

#include <algorithm>
#include <cstring>

namespace stdsec {

// Also the known plaintext behind /U, so changing a byte would break both password padding and the
// checks of existing files.
const std::uint8_t kPadding[32] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A,
};

namespace {

// RC4 XORs a keystream onto the data, so the same call encrypts and decrypts.
void rc4Once(const std::uint8_t* key, std::size_t keyLength, std::uint8_t* data, std::size_t length)
{
    Rc4State state;
    rc4_init(&state, key, keyLength);
    rc4_crypt(&state, data, data, length);
    secureZero(&state, sizeof state);
}

// 20 RC4 passes, under the key XORed with each pass number in the order given.
void rc4Passes(const std::uint8_t* key, int keyLength, std::uint8_t* data, std::size_t length, bool descending)
{
    // Holds at most 16 bytes; the callers clamp keyLength before they get here.
    std::uint8_t passKey[16];
    for (int n = 0; n < 20; ++n) {
        // Pass 0 uses the key itself; in pass 3 a key byte 0x5A becomes 0x59. Applying the same 20
        // passes a second time cancels them and restores the data.
        const int x = descending ? 19 - n : n;
        for (int k = 0; k < keyLength; ++k) passKey[k] = std::uint8_t(key[k] ^ x);
        rc4Once(passKey, std::size_t(keyLength), data, length);
    }
    secureZero(passKey, sizeof passKey);
}

// MD5 of the padded owner password, stretched for revision 3 and up; the
// first keyLength bytes are the RC4 key that hides the user password in /O.
void ownerRc4Key(int revision, const std::uint8_t* ownerPassword, std::size_t ownerLength,
                 std::uint8_t digest[16])
{
    std::uint8_t padded[32];
    padPassword(ownerPassword, ownerLength, padded);
    md5(padded, 32, digest);
    // The stretching hashes the whole digest each time, whatever the key length.
    if (revision >= 3)
        for (int n = 0; n < 50; ++n) md5(digest, 16, digest);
    secureZero(padded, sizeof padded);
}

// SHA-256 over the password (at most 127 bytes), an 8-byte salt and an
// optional extra run (the 48 bytes of /U for owner checks).
void hashR5(const std::uint8_t* password, std::size_t length, const std::uint8_t* salt,
            const std::uint8_t* extra, std::size_t extraLength, std::uint8_t out[32])
{
    Sha256Context ctx;
    sha256_init(&ctx);
    // The cut is made here, so user and owner checks treat long passwords alike.
    sha256_update(&ctx, password, std::min(length, kMaxPasswordR5));
    sha256_update(&ctx, salt, 8);
    if (extra) sha256_update(&ctx, extra, extraLength);
    sha256_final(&ctx, out);
}

// The file key of revision 5: `encrypted` (32 bytes, /UE or /OE) under
// AES-256-CBC with a zero IV and no padding.
void unwrapKeyR5(const std::uint8_t key[32], const std::uint8_t encrypted[32], std::uint8_t fileKey[32])
{
    AesContext ctx;
    aes_clear(&ctx);
    aes_set_decrypt_key(&ctx, key, 256);
    std::uint8_t iv[16] = {0};
    // 32 bytes are exactly two AES blocks, which is why no padding has to be removed.
    aes_crypt_cbc(&ctx, kAesDecrypt, 32, iv, encrypted, fileKey);
    secureZero(&ctx, sizeof ctx);
}

} // namespace

void padPassword(const std::uint8_t* password, std::size_t length, std::uint8_t out[32])
{
    // Example: length 3 takes 3 password bytes and the first 29 of kPadding; length 40 takes 32
    // and no padding. The test below keeps memcpy from being given a null pointer for an empty
    // password.
    const std::size_t take = std::min<std::size_t>(length, 32);
    if (take) std::memcpy(out, password, take);
    std::memcpy(out + take, kPadding, 32 - take);
}

void computeFileKey(const KeyParams& params, const std::uint8_t* password, std::size_t length,
                    std::uint8_t* fileKey)
{
    // The digest has 16 bytes, so the clamp keeps the reads below inside it. fileKey needs room
    // for the clamped length.
    const int keyLength = std::clamp(params.keyLength, 1, 16);
    std::uint8_t padded[32];
    padPassword(password, length, padded);

    Md5Context ctx;
    // The order of the updates is part of the algorithm: password, /O, /P, identifier, then the
    // metadata marker. Any other order gives a different key.
    md5_init(&ctx);
    md5_update(&ctx, padded, 32);
    md5_update(&ctx, params.o, 32);
    // The low byte goes first whatever the host's byte order: -4 is hashed as FC FF FF FF.
    const std::uint8_t p[4] = {std::uint8_t(params.p), std::uint8_t(params.p >> 8),
                               std::uint8_t(params.p >> 16), std::uint8_t(params.p >> 24)};
    md5_update(&ctx, p, 4);
    if (params.idLength) md5_update(&ctx, params.id, params.idLength);
    // Revision 3 never adds the marker, whatever the flag says.
    if (params.revision >= 4 && !params.encryptMetadata) {
        static const std::uint8_t ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        md5_update(&ctx, ff, 4);
    }
    std::uint8_t digest[16];
    md5_final(&ctx, digest);
    // Unlike ownerRc4Key, each round hashes only the first keyLength bytes, 5 of them for a 40-bit
    // key. The buffer is input and output at once, so md5 must have read its input before it
    // writes.
    if (params.revision >= 3)
        for (int n = 0; n < 50; ++n) md5(digest, std::size_t(keyLength), digest);
    std::memcpy(fileKey, digest, std::size_t(keyLength));
    secureZero(digest, sizeof digest);
    secureZero(padded, sizeof padded);
}

void computeUserValue(const KeyParams& params, const std::uint8_t* fileKey, std::uint8_t u[32])
{
    const int keyLength = std::clamp(params.keyLength, 1, 16);
    if (params.revision == 2) {
        std::memcpy(u, kPadding, 32);
        rc4Once(fileKey, std::size_t(keyLength), u, 32);
        return;
    }
    Md5Context ctx;
    md5_init(&ctx);
    md5_update(&ctx, kPadding, 32);
    if (params.idLength) md5_update(&ctx, params.id, params.idLength);
    // The MD5 of padding and identifier fills the first 16 bytes of u, which the RC4 passes then
    // encrypt in place.
    md5_final(&ctx, u);
    rc4Passes(fileKey, keyLength, u, 16, false);
    // Filler that gives u a defined value throughout; comparisons for these revisions stop after
    // byte 16.
    std::memcpy(u + 16, kPadding + 16, 16);
}

int userValueSignificantBytes(int revision)
{
    // In revision 5 the first 32 bytes are a SHA-256 hash, and the salts follow them.
    return revision == 2 || revision == 5 ? 32 : 16;
}

void computeOwnerValue(int revision, int keyLength,
                       const std::uint8_t* ownerPassword, std::size_t ownerLength,
                       const std::uint8_t* userPassword, std::size_t userLength,
                       std::uint8_t o[32])
{
    keyLength = std::clamp(keyLength, 1, 16);
    std::uint8_t key[16];
    ownerRc4Key(revision, ownerPassword, ownerLength, key);
    // o first holds the padded user password as plaintext and is then encrypted in place.
    padPassword(userPassword, userLength, o);
    if (revision == 2)
        rc4Once(key, std::size_t(keyLength), o, 32);
    else
        rc4Passes(key, keyLength, o, 32, false);
    secureZero(key, sizeof key);
}

// Any owner password produces 32 bytes and a wrong one is not reported, so the caller has to test
// the result against /U, as ProtectionRecord::checkOwner does.
void recoverUserPassword(int revision, int keyLength,
                         const std::uint8_t* ownerPassword, std::size_t ownerLength,
                         const std::uint8_t o[32], std::uint8_t userPadded[32])
{
    keyLength = std::clamp(keyLength, 1, 16);
    std::uint8_t key[16];
    ownerRc4Key(revision, ownerPassword, ownerLength, key);
    std::memcpy(userPadded, o, 32);
    if (revision == 2)
        rc4Once(key, std::size_t(keyLength), userPadded, 32);
    else
        rc4Passes(key, keyLength, userPadded, 32, true);
    secureZero(key, sizeof key);
}

bool checkUserPasswordR5(const std::uint8_t* password, std::size_t length,
                         const std::uint8_t u[48], const std::uint8_t ue[32], std::uint8_t fileKey[32])
{
    std::uint8_t hash[32];
    // Layout of u: bytes 0 to 31 hash, 32 to 39 salt for this check, 40 to 47 salt for the key.
    hashR5(password, length, u + 32, nullptr, 0, hash);
    const bool match = equalBytes(hash, u, 32);
    if (match) {
        // The other salt gives a different hash, so the AES key cannot be read off the hash stored
        // in /U. Without a match fileKey stays untouched.
        hashR5(password, length, u + 40, nullptr, 0, hash);
        unwrapKeyR5(hash, ue, fileKey);
    }
    secureZero(hash, sizeof hash);
    return match;
}

bool checkOwnerPasswordR5(const std::uint8_t* password, std::size_t length,
                          const std::uint8_t o[48], const std::uint8_t u[48], const std::uint8_t oe[32],
                          std::uint8_t fileKey[32])
{
    std::uint8_t hash[32];
    // All 48 bytes of /U enter both owner hashes, so an /O value is valid only together with the
    // /U it was made with.
    hashR5(password, length, o + 32, u, 48, hash);
    const bool match = equalBytes(hash, o, 32);
    if (match) {
        hashR5(password, length, o + 40, u, 48, hash);
        unwrapKeyR5(hash, oe, fileKey);
    }
    secureZero(hash, sizeof hash);
    return match;
}

int computeObjectKey(const std::uint8_t* fileKey, int keyLength, int objectNumber, int generation,
                     bool aes, std::uint8_t key[16])
{
    keyLength = std::clamp(keyLength, 1, 16);
    // Low bytes first: object 300 (0x12C), generation 0, becomes 2C 01 00 00 00.
    std::uint8_t numbers[5] = {std::uint8_t(objectNumber), std::uint8_t(objectNumber >> 8),
                               std::uint8_t(objectNumber >> 16), std::uint8_t(generation),
                               std::uint8_t(generation >> 8)};
    Md5Context ctx;
    md5_init(&ctx);
    md5_update(&ctx, fileKey, std::size_t(keyLength));
    md5_update(&ctx, numbers, 5);
    if (aes) {
        static const std::uint8_t salt[4] = {'s', 'A', 'l', 'T'};
        md5_update(&ctx, salt, 4);
    }
    md5_final(&ctx, key);
    // MD5 has filled all 16 bytes of key, but only the returned count may be used: 10 for a 5-byte
    // file key, 16 for any of 11 bytes or more.
    return std::min(keyLength + 5, 16);
}

bool equalBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t length)
{
    // Gathers every differing bit, so the running time does not show where the first mismatch
    // lies. A length of 0 compares as equal.
    std::uint8_t diff = 0;
    for (std::size_t k = 0; k < length; ++k) diff |= std::uint8_t(a[k] ^ b[k]);
    return diff == 0;
}

} // namespace stdsec
