#pragma once
// SHA-256 message digest (FIPS 180-2) over a plain context record. The digest
// is written as big-endian words, as the standard does.

#include <cstddef>
#include <cstdint>

struct Sha256Context {
    std::uint32_t state[8];
    std::uint32_t bytes[2];     // message length in bytes, low word first
    std::uint8_t buffer[64];    // the block being filled
};

// Sets the initial hash values and a length of 0.
void sha256_init(Sha256Context* ctx);
// Adds `length` bytes of the message.
void sha256_update(Sha256Context* ctx, const std::uint8_t* data, std::size_t length);
// Pads the message, writes the 32-byte digest and zeroes the context.
void sha256_final(Sha256Context* ctx, std::uint8_t digest[32]);
