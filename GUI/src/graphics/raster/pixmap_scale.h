#pragma once
// Image resampling: a separable two-pass scaler with one smooth cubic filter
// (2d^3 - 3d^2 + 1 below distance 1) and 8-bit weights. The result covers
// the destination rectangle x .. x + w, y .. y + h in whole device pixels
// (its x and y are the first pixel's), mirrored when w or h is negative,
// with edge pixels weighted by how much of them the image covers.
//
// Returns null when the rectangle is degenerate (no width or height, not
// finite, beyond the image bounds) or the work areas would pass
// bounds::kMaxResampleWeights or bounds::kMaxResampleRingBytes. The caller
// owns the result.

struct pixmap;

pixmap* pixmap_scale(const pixmap* src, float x, float y, float w, float h);

// With gridfit set the rectangle is first snapped outward to whole pixels,
// so that no edge column or row is partial.
pixmap* pixmap_scale_gridfit(const pixmap* src, float x, float y, float w, float h, int gridfit);
