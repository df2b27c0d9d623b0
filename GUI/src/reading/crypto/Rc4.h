#pragma once
// RC4 stream cipher over a plain state record.

#include <cstddef>
#include <cstdint>

struct Rc4State {
    std::uint32_t i;
    std::uint32_t j;
    std::uint8_t s[256];    // the permutation
};

// Key schedule: the key bytes repeat over the 256 steps; i = j = 0.
// A key length of 0 is treated as the single byte 0.
void rc4_init(Rc4State* state, const std::uint8_t* key, std::size_t keyLength);
// XORs `length` bytes of keystream over `input` into `output` (they may be
// the same buffer); i and j carry over to the next call.
void rc4_crypt(Rc4State* state, std::uint8_t* output, const std::uint8_t* input, std::size_t length);
