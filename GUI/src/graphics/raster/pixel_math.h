#pragma once
// The two byte roundings of the rasteriser. They are never mixed inside one
// painter:
//  - span painters weight with scale_up (0..255 -> 0..256) and divide by >> 8;
//  - image painters and blend functions divide by 255 with div255.

namespace raster {

// Maps a byte 0..255 onto a weight 0..256 (255 becomes exactly 256).
inline constexpr int scale_up(int v) { return v + (v >> 7); }

// Moves d towards s by the weight t (0..256); >> 8 is an arithmetic shift.
inline constexpr int lerp(int d, int s, int t) { return (d * 256 + (s - d) * t) >> 8; }

// x / 255 rounded, for 0 <= x <= 255 * 255.
inline constexpr int div255(int x) { return ((x + 128) + ((x + 128) >> 8)) >> 8; }

// Un-premultiplies component c of a pixel whose alpha is a (0 when a is 0).
inline constexpr int unpremultiply(int c, int a) { return a ? ((65280 / a) * c) >> 8 : 0; }

} // namespace raster
