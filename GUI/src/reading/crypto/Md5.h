#pragma once
// MD5 message digest (RFC 1321) over a plain context record. The digest is
// written in the standard's byte order (little-endian words).

#include <cstddef>
#include <cstdint>

struct Md5Context {
    std::uint32_t state[4];
    std::uint32_t bits[2];      // message length in bits, low word first
    std::uint8_t buffer[64];    // the block being filled
};

// Sets the initial state and a length of 0.
void md5_init(Md5Context* ctx);
// Adds `length` bytes of the message.
void md5_update(Md5Context* ctx, const std::uint8_t* data, std::size_t length);
// Pads the message, writes the 16-byte digest and zeroes the context.
void md5_final(Md5Context* ctx, std::uint8_t digest[16]);

// One-shot digest of a single buffer.
void md5(const std::uint8_t* data, std::size_t length, std::uint8_t digest[16]);
