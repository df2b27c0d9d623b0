/*
 * Resamples a pixmap to a new size, mirrored where the width or height is negative, in two passes
 * that are interleaved to save memory. build_weights first works out, for columns and rows apart,
 * which source positions feed each destination position and how strongly. pixmap_scale then scales
 * source rows across on demand into a small ring of rows, and adds up the held rows for each
 * output row. The grid-fitting entry point only widens the box to whole pixels before calling it.
 */
#include "raster/pixmap_scale.h"

#include "graphics_log.h"
#include "input_bounds.h"
#include "memory.h"
#include "pixmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Falls smoothly from 1 at distance 0 through 0.5 at 0.5 to 0 at 1. d must not be negative, which
// the fabs at the call ensures.
double filter(double d)
{
    return d < 1 ? (2 * d - 3) * d * d + 1 : 0;
}

// Weights of one direction: for each destination position, the first source
// position used, how many follow, and that many weights (256 is 1.0) in a
// slot of max_len values.
struct Weights {
    int count = 0;
    int max_len = 0;
    int* mins = nullptr;
    int* lens = nullptr;
    int* values = nullptr; // count x max_len

    // The pointers start as null, so this also cleans up when only some of the arrays were
    // allocated.
    ~Weights()
    {
        std::free(mins);
        std::free(lens);
        std::free(values);
    }
    // Only the first lens[j] values of the slot are set; the rest must not be read.
    const int* at(int j) const { return values + std::int64_t(j) * max_len; }
};

// S source positions onto a destination of size D (float) in N whole
// positions, the image starting o into the first of them.
bool build_weights(Weights& wt, int S, double D, int N, double o)
{
    // F scales the weights down when many source positions share one destination pixel; G turns
    // distances into source pixels when enlarging. From 100 to 25, F is 0.25, the window reaches 4
    // positions each way and max_len is 8. From 10 to 40, G is 0.25 and two neighbours are enough.
    double F, G, window;
    int max_len;
    if (D < S) {
        F = D / S;
        G = 1;
        window = 1 / F;
        max_len = int(std::min<double>(std::ceil(2.0 * S / D), S));
    } else {
        F = 1;
        G = S / D;
        window = 1;
        max_len = 2;
    }
    // The + 2 counts the entries of mins and lens, so one limit covers all three arrays before
    // anything is allocated.
    std::int64_t total = 0;
    if (!bounds::mulFits(N, std::int64_t(max_len) + 2, &total) || total > bounds::kMaxResampleWeights) {
        graphics_log("raster: resampling weights too large");
        return false;
    }
    wt.count = N;
    wt.max_len = max_len;
    wt.mins = static_cast<int*>(mem_alloc_array(N, sizeof(int)));
    wt.lens = static_cast<int*>(mem_alloc_array(N, sizeof(int)));
    wt.values = static_cast<int*>(mem_alloc_array(std::int64_t(N) * max_len, sizeof(int)));
    if (!wt.mins || !wt.lens || !wt.values)
        return false;

    for (int j = 0; j < N; ++j) {
        int* w = wt.values + std::int64_t(j) * max_len;
        int min = 0, len = 0;
        // The source position under the destination pixel's centre. Halving 4 positions, pixel 0
        // has its centre at 0.5 and takes positions 0 to 2 with weights 108, 108 and 20.
        const double centre = (j - o + 0.5) * S / D - 0.5;
        const double lo = std::max(std::ceil(centre - window), 0.0);
        const double hi = std::min(std::floor(centre + window), double(S - 1));
        for (double fi = lo; fi <= hi; ++fi) {
            const int i = int(fi);
            const double dist = std::fabs((j - o + 0.5 - (i + 0.5) * D / S) * G);
            const int weight = int(filter(dist) * F * 256 + 0.5);
            // Leading zeros are dropped so that min is the first position that counts.
            if (weight == 0)
                continue;
            if (len == 0) {
                min = i;
                len = 1;
                w[0] = weight;
                continue;
            }
            if (i - min >= max_len)
                break; // rounding never lets a position use more than max_len
            // Weights are stored without their positions, so a gap must be filled with zeros to
            // keep w[t] belonging to min + t.
            while (len < i - min)
                w[len++] = 0;
            w[len++] = weight;
        }
        if (len > 0) {
            int sum = 0, big = 0;
            for (int t = 0; t < len; ++t) {
                sum += w[t];
                if (w[t] > w[big])
                    big = t;
            }
            // Inner pixels must sum to exactly 256 or flat areas would change tone; the largest
            // weight takes the difference, so 108, 108, 20 becomes 128, 108, 20. An end pixel the
            // image covers only partly may stay below 256, which lets that edge fade.
            const bool first = j == 0, last = j == N - 1;
            if ((!first && !last) || sum > 256 || (first && sum != 256 && o < 0.0001) ||
                (last && sum != 256 && N - D < 0.0001))
                w[big] += 256 - sum;
        }
        wt.mins[j] = min;
        wt.lens[j] = len;
    }
    return true;
}

} // namespace

pixmap* pixmap_scale(const pixmap* src, float x, float y, float w, float h)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || w == 0 || h == 0 ||
        src->w <= 0 || src->h <= 0) {
        return nullptr;
    }
    const double side = double(bounds::kMaxImageSide);
    // Summing in double cannot overflow, and the limit keeps the later conversions to int in
    // range.
    if (std::fabs(double(x)) + std::fabs(double(w)) > side * 4 || std::fabs(double(y)) + std::fabs(double(h)) > side * 4 ||
        std::fabs(double(w)) > side || std::fabs(double(h)) > side) {
        graphics_log("raster: resampled image too large");
        return nullptr;
    }

    double dw = w, dh = h;
    double x0, y0, ox, oy;
    int W, H;
    const bool flip_x = dw < 0, flip_y = dh < 0;
    // A box from 2.3 with width 5 starts at pixel 2 with an offset of 0.3 and needs 6 columns.
    // Mirrored, the offset is measured from the right end, because the columns are written in
    // reverse order.
    if (!flip_x) {
        x0 = std::floor(double(x));
        ox = x - x0;
        W = int(std::ceil(dw + ox));
    } else {
        dw = -dw;
        x0 = std::floor(x - dw);
        W = int(std::ceil(double(x)) - x0);
        ox = std::ceil(double(x)) - x;
    }
    if (!flip_y) {
        y0 = std::floor(double(y));
        const double bottom = y + dh;
        H = int(std::ceil(bottom) - y0);
        oy = std::ceil(bottom) - bottom;
    } else {
        dh = -dh;
        y0 = std::floor(y - dh);
        H = int(std::ceil(double(y)) - y0);
        oy = std::ceil(double(y)) - y;
    }

    const int n = src->n;
    Weights cols, rows;
    if (!build_weights(cols, src->w, dw, W, ox) || !build_weights(rows, src->h, dh, H, oy))
        return nullptr;

    pixmap* out = pixmap_create(src->colorspace, W, H);
    if (!out)
        return nullptr;
    out->x = int(x0);
    out->y = int(y0);
    const std::int64_t row_values = std::int64_t(W) * n;
    if (row_values == 0 || H == 0)
        return out;
    // One output row needs at most max_len consecutive source rows, so taking the row number
    // modulo this size never puts two of them in the same slot.
    const int ring_rows = rows.max_len;
    std::int64_t ring_bytes = 0;
    if (!bounds::mulFits(row_values * ring_rows, 4, &ring_bytes) || ring_bytes > bounds::kMaxResampleRingBytes) {
        graphics_log("raster: resampling row ring too large");
        pixmap_release(out);
        return nullptr;
    }
    auto* ring = static_cast<std::int32_t*>(mem_alloc_array(row_values * ring_rows, 4));
    auto* held = static_cast<int*>(mem_alloc_array(ring_rows, sizeof(int)));
    auto* acc = static_cast<std::int64_t*>(mem_alloc_array(row_values, sizeof(std::int64_t)));
    if (!ring || !held || !acc) {
        // Freeing a null pointer does nothing, so whichever of the three were obtained are
        // released.
        std::free(ring);
        std::free(held);
        std::free(acc);
        pixmap_release(out);
        return nullptr;
    }
    // -1 matches no row number, so the first use of each slot scales its row.
    std::fill(held, held + ring_rows, -1);

    // Scales fed row r (the source's row S - 1 - r when mirrored) across.
    auto scale_row = [&](int r) {
        std::int32_t* dst = ring + std::int64_t(r % ring_rows) * row_values;
        const int sr = flip_y ? src->h - 1 - r : r;
        const unsigned char* s = src->samples + std::int64_t(sr) * src->w * n;
        for (int c = 0; c < W; ++c) {
            const int* wv = cols.at(c);
            const int len = cols.lens[c];
            const unsigned char* p = s + std::int64_t(cols.mins[c]) * n;
            std::int32_t* o = dst + std::int64_t(flip_x ? W - 1 - c : c) * n;
            for (int k = 0; k < n; ++k) {
                // A column's weights sum to at most 256, so v is at most 256 * 255 = 65280. The
                // values stay unrounded here; rounding happens once, after the second pass.
                std::int32_t v = 0;
                for (int t = 0; t < len; ++t)
                    v += wv[t] * p[t * n + k];
                o[k] = v;
            }
        }
        held[r % ring_rows] = r;
    };

    for (int j = 0; j < H; ++j) {
        unsigned char* o = out->samples + std::int64_t(j) * row_values;
        const int len = rows.lens[j];
        const int min = rows.mins[j];
        // No source row reaches this position, so it is left blank.
        if (len == 0) {
            std::memset(o, 0, size_t(row_values));
            continue;
        }
        // Rows still held from earlier output rows are reused, which matters when enlarging, where
        // neighbouring output rows share their sources.
        for (int t = 0; t < len; ++t)
            if (held[(min + t) % ring_rows] != min + t)
                scale_row(min + t);
        const int* wv = rows.at(j);
        std::fill(acc, acc + row_values, std::int64_t(0));
        for (int t = 0; t < len; ++t) {
            const std::int64_t k = wv[t];
            if (k == 0)
                continue;
            const std::int32_t* r = ring + std::int64_t((min + t) % ring_rows) * row_values;
            for (std::int64_t p = 0; p < row_values; ++p)
                acc[p] += k * r[p];
        }
        // Both passes carry a factor of 256, together 65536, and 32768 is half of that for
        // rounding. An even area of 100 with full weights adds up to 100 * 65536 and comes back as
        // 100.
        for (std::int64_t p = 0; p < row_values; ++p)
            o[p] = (unsigned char)std::clamp<std::int64_t>((acc[p] + 32768) >> 16, 0, 255);
    }
    std::free(ring);
    std::free(held);
    std::free(acc);
    return out;
}

// With gridfit set, the box has no fractional offsets left, so its edge pixels get full weights
// instead of fading.
pixmap* pixmap_scale_gridfit(const pixmap* src, float x, float y, float w, float h, int gridfit)
{
    if (gridfit) {
        // Position and size change together so that the new box covers the old one. 2.3 with size
        // 5.2 becomes 2 with size 6; mirrored, 7.5 with size -5.2 becomes 8 with size -6, ending
        // at 2.
        auto fit = [](float& pos, float& size) {
            if (size > 0) {
                const float p = std::floor(pos);
                size = std::ceil(size + (pos - p));
                pos = p;
            } else {
                const float p = std::ceil(pos);
                size = std::floor(size - (p - pos));
                pos = p;
            }
        };
        fit(x, w);
        fit(y, h);
    }
    return pixmap_scale(src, x, y, w, h);
}
