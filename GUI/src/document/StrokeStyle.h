#pragma once
// How a path is stroked: caps, join, width, miter limit and dash pattern.
// The record belongs to the graphics core (its stroker and the content
// interpreter use it); every page object carries one for its outline. When
// the graphics core is built with the document library its header is the
// one definition; the copy below serves a build without it and must keep
// the same fields in the same order.
//
// Cap codes: 0 butt, 1 round, 2 square, 3 triangle, others add no cap.
// Join codes: 0 miter, 1 round, 2 bevel, others add no join.

#if __has_include(<stroke_style.h>)
#include <stroke_style.h>
#else
#include <cstdint>

struct StrokeStyle {
    std::int32_t start_cap = 0;   // cap at the start of each subpath
    std::int32_t dash_cap = 0;    // cap at both ends of a dash inside a subpath
    std::int32_t end_cap = 0;     // cap at the end of each subpath
    std::int32_t line_join = 0;
    float line_width = 0.0f;      // user units
    float miter_limit = 10.0f;
    float dash_phase = 0.0f;      // distance into the pattern where a subpath starts
    std::int32_t dash_count = 0;  // entries used in dashes, 0 = solid, at most 32
    float dashes[32] = {};        // alternating on and off lengths, user units
};
#endif
