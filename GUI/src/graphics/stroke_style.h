#pragma once
// How a path is stroked: caps, join, width, miter limit and dash pattern.
//
// Cap codes: 0 butt, 1 round, 2 square (projecting), 3 triangle.
// Join codes: 0 miter, 1 round, 2 bevel.
// Any other code is stored as given; the stroker then adds no cap or join.

#include <cstdint>

enum {
    STROKE_CAP_BUTT = 0,
    STROKE_CAP_ROUND = 1,
    STROKE_CAP_SQUARE = 2,
    STROKE_CAP_TRIANGLE = 3,
};

enum {
    STROKE_JOIN_MITER = 0,
    STROKE_JOIN_ROUND = 1,
    STROKE_JOIN_BEVEL = 2,
};

inline constexpr int STROKE_MAX_DASHES = 32;

struct StrokeStyle {
    std::int32_t start_cap = 0;   // start of each subpath
    std::int32_t dash_cap = 0;    // both ends of each dash inside a subpath
    std::int32_t end_cap = 0;     // end of each subpath
    std::int32_t line_join = 0;
    float line_width = 0;         // user units
    float miter_limit = 10;
    float dash_phase = 0;         // distance into the pattern where a subpath starts
    std::int32_t dash_count = 0;  // 0: solid, whatever dashes holds; at most 32
    // Alternating on and off lengths; the pattern repeats, and an odd count
    // swaps on and off on its second pass.
    float dashes[STROKE_MAX_DASHES] = {};
};
