#pragma once
// AES block cipher (FIPS-197) with 128-, 192- and 256-bit keys, one block at a
// time (ECB) or chained (CBC), over a plain context record. The shared tables
// are built at the first key setup.

#include <cstddef>
#include <cstdint>

inline constexpr int kAesEncrypt = 1;
inline constexpr int kAesDecrypt = 0;

struct AesContext {
    int rounds;             // 10, 12 or 14; 0 until a key was set
    std::uint32_t* rk;      // round keys, pointing into `buffer`
    std::uint32_t buffer[68];
};

// Zeroes a context: no key set.
void aes_clear(AesContext* ctx);

// Sets the encryption round keys. `keyBits` is 128, 192 or 256; any other
// length leaves the context untouched and returns false.
bool aes_set_encrypt_key(AesContext* ctx, const std::uint8_t* key, int keyBits);
// Sets the decryption round keys; lengths as above.
bool aes_set_decrypt_key(AesContext* ctx, const std::uint8_t* key, int keyBits);

// One 16-byte block; `mode` is kAesEncrypt or kAesDecrypt and must match the
// key setup. `input` and `output` may be the same buffer.
void aes_crypt_ecb(AesContext* ctx, int mode, const std::uint8_t input[16], std::uint8_t output[16]);

// CBC over `length` bytes, which must be a multiple of 16 (otherwise nothing
// is done and false is returned). `iv` is updated in place to the last
// ciphertext block. When decrypting, `output` may equal `input` or overlap it
// at a lower address (each input block is saved before its output is written).
bool aes_crypt_cbc(AesContext* ctx, int mode, std::size_t length, std::uint8_t iv[16],
                   const std::uint8_t* input, std::uint8_t* output);
