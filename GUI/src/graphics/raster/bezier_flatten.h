#pragma once
// Subdivision of a cubic Bezier into straight pieces, shared by filling and
// stroking. A curve is split at t = 0.5 until its control polygon lies
// within the flatness of its ends, at most 8 times (256 pieces).

#include "geometry.h"

#include <algorithm>
#include <cmath>

namespace raster {

inline constexpr int kBezierMaxDepth = 8;

// Calls emit(point end) for every flat piece in order; the first piece
// starts at a.
template <typename Emit>
void bezier_flatten(point a, point b, point c, point d, float flatness, int depth, Emit& emit)
{
    float dmax = std::abs(a.x - b.x);
    dmax = std::max(dmax, std::abs(a.y - b.y));
    dmax = std::max(dmax, std::abs(d.x - c.x));
    dmax = std::max(dmax, std::abs(d.y - c.y));
    if (dmax < flatness || depth >= kBezierMaxDepth) {
        emit(d);
        return;
    }
    const point ab{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    const point bc{(b.x + c.x) * 0.5f, (b.y + c.y) * 0.5f};
    const point cd{(c.x + d.x) * 0.5f, (c.y + d.y) * 0.5f};
    const point abc{(ab.x + bc.x) * 0.5f, (ab.y + bc.y) * 0.5f};
    const point bcd{(bc.x + cd.x) * 0.5f, (bc.y + cd.y) * 0.5f};
    const point abcd{(abc.x + bcd.x) * 0.5f, (abc.y + bcd.y) * 0.5f};
    bezier_flatten(a, ab, abc, abcd, flatness, depth + 1, emit);
    bezier_flatten(abcd, bcd, cd, d, flatness, depth + 1, emit);
}

} // namespace raster
