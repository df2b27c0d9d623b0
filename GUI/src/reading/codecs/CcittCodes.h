#pragma once
// The code tables of ITU-T T.4 and T.6 used by the CCITT fax decoder, as
// lookup tables indexed by the next 13 input bits (most significant first).

#include <cstdint>

namespace ccitt {

// Number of bits every run-length lookup takes: the longest run code
// (black make-up codes 512-1728) is 13 bits long.
inline constexpr int kRunLookupBits = 13;

// One entry of a run-length lookup: `bits` is the code's length (0 for a bit
// pattern that starts no valid code) and `run` its run length. Make-up codes
// have run >= 64 and are a multiple of 64; terminating codes have run < 64.
struct RunCode {
    std::uint16_t run;
    std::uint8_t bits;
};

// Lookup tables of 1 << kRunLookupBits entries. The white table holds the
// white terminating and make-up codes, the black table the black ones; both
// hold the extended make-up codes 1792-2560 shared by the two colours.
const RunCode* whiteRunTable();
const RunCode* blackRunTable();

} // namespace ccitt
