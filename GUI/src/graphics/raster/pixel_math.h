#pragma once
// The conversion of unit values to bytes, and the two byte roundings of the
// rasteriser. They are never mixed inside one
// painter:
//  - span painters weight with scale_up (0..255 -> 0..256) and divide by >> 8;
//  - image painters and blend functions divide by 255 with div255.

namespace raster {

// A value from 0 to 1 (an alpha or a colour component) as a byte, truncated:
// 0 at or below 0 and for NaN, 255 at or above 1.
inline int unit_byte(float v)
{
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return int(v * 255.0f);
}

// Maps a byte 0..255 onto a weight 0..256 (255 becomes exactly 256).
inline constexpr int scale_up(int v) { return v + (v >> 7); }

// Moves d towards s by the weight t (0..256); >> 8 is an arithmetic shift.
inline constexpr int lerp(int d, int s, int t) { return (d * 256 + (s - d) * t) >> 8; }

// x / 255 rounded, for 0 <= x <= 255 * 255.
inline constexpr int div255(int x) { return ((x + 128) + ((x + 128) >> 8)) >> 8; }

// Un-premultiplies component c of a pixel whose alpha is a (0 when a is 0).
inline constexpr int unpremultiply(int c, int a) { return a ? ((65280 / a) * c) >> 8 : 0; }

} // namespace raster
