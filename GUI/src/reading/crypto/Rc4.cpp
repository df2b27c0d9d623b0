/*
 * Generates an RC4 keystream and XORs it over data. rc4_init must run first to shuffle the
 * permutation by the key; rc4_crypt then advances that same state, so successive calls continue
 * one stream, and decrypting needs a state freshly set up with the same key.
 */
#include "Rc4.h"

#include <utility>

void rc4_init(Rc4State* state, const std::uint8_t* key, std::size_t keyLength)
{
    static const std::uint8_t zero = 0;
    if (keyLength == 0) { key = &zero; keyLength = 1; }
    for (int k = 0; k < 256; ++k) state->s[k] = std::uint8_t(k);
    std::uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        j = std::uint8_t(j + state->s[k] + key[k % keyLength]);
        std::swap(state->s[k], state->s[j]);
    }
    state->i = 0;
    state->j = 0;
}

void rc4_crypt(Rc4State* state, std::uint8_t* output, const std::uint8_t* input, std::size_t length)
{
    std::uint8_t i = std::uint8_t(state->i), j = std::uint8_t(state->j);
    std::uint8_t* s = state->s;
    for (std::size_t n = 0; n < length; ++n) {
        i = std::uint8_t(i + 1);
        j = std::uint8_t(j + s[i]);
        std::swap(s[i], s[j]);
        output[n] = input[n] ^ s[std::uint8_t(s[i] + s[j])];
    }
    state->i = i;
    state->j = j;
}
