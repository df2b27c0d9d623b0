#pragma once
// The reader and the three entropy decoders one JBIG2 decode shares, with
// the work budget that keeps a hostile stream from running without end.

#include <cstdint>

class JBIG2BitReader;
class ArithmeticDecoder;
class HuffmanDecoder;
class MMRDecoder;

struct JBIG2Decoders {
    JBIG2BitReader* reader = nullptr;
    ArithmeticDecoder* arithmetic = nullptr;
    HuffmanDecoder* huffman = nullptr;
    MMRDecoder* mmr = nullptr;

    // Pixel operations spent so far (decoding, clearing, combining).
    std::int64_t work = 0;
    // Set once the budget is spent; every later operation does nothing and
    // the segment loop stops.
    bool overBudget = false;
    // Bitmaps refused for their size; only the first is reported (a
    // dictionary may declare a million symbols of impossible sizes).
    std::int64_t refusedBitmaps = 0;

    // Charges `pixels` operations; false (with one message) once the total
    // passes the bound.
    bool Spend(std::int64_t pixels);
};
