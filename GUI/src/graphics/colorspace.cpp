/*
 * Converts colours and manages the lifetime of colour spaces. color_convert applies a direct rule
 * to a pair of device spaces and otherwise goes through RGB with the callbacks of the two spaces.
 * The static records carry a negative count, which retain and release test first, so they are
 * neither counted nor freed. A created space starts with one reference, and its last release runs
 * the creator's clean-up before the record itself is freed.
 */
#include "colorspace.h"

#include "memory.h"
#include "string_util.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

float clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

void gray_to_rgb(const colorspace*, const float* src, float* rgb)
{
    rgb[0] = rgb[1] = rgb[2] = src[0];
}

void rgb_to_gray(const colorspace*, const float* rgb, float* dst)
{
    dst[0] = 0.3f * rgb[0] + 0.59f * rgb[1] + 0.11f * rgb[2];
}

void copy_three(const colorspace*, const float* src, float* dst)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

// The part common to all three inks moves into black, so at least one of c, m and y ends at 0. RGB
// 0.2, 0.5, 0.6 gives inks 0.8, 0.5, 0.4, so k is 0.4 and the result 0.4, 0.1, 0, 0.4.
void rgb_to_cmyk(const colorspace*, const float* rgb, float* cmyk)
{
    const float c = 1 - rgb[0], m = 1 - rgb[1], y = 1 - rgb[2];
    const float k = std::min({c, m, y});
    cmyk[0] = c - k;
    cmyk[1] = m - k;
    cmyk[2] = y - k;
    cmyk[3] = k;
}

void cmyk_to_rgb_cb(const colorspace*, const float* cmyk, float* rgb)
{
    cmyk_to_rgb(cmyk, rgb);
}

// The inverse of the Lab companding curve: a cube from 6/29 upwards and a straight line below it.
// Both branches give about 0.00886 where they meet, so there is no step.
float lab_g(float t)
{
    if (t >= 0.20689656f)
        return t * t * t;
    return (t - 0.13793103f) * 0.12841855f;
}

void lab_to_rgb(const colorspace*, const float* lab, float* rgb)
{
    const float fy = (lab[0] + 16) / 116;
    const float fx = fy + lab[1] / 500;
    const float fz = fy - lab[2] / 200;
    const float x = lab_g(fx), y = lab_g(fy), z = lab_g(fz);
    // The last factor of each row scales its channel so that x = y = z = 1, which is L 100 with a
    // and b 0, comes out as 1, 1, 1.
    const float r = (3.240449f * x - 1.537136f * y - 0.498531f * z) * 0.830026f;
    const float g = (-0.969265f * x + 1.876011f * y + 0.041556f * z) * 1.05452f;
    const float b = (0.055643f * x - 0.204026f * y + 1.057229f * z) * 1.1003f;
    // The square root serves as the gamma curve. Clamping comes first because colours outside the
    // RGB gamut give negative values, whose root is NaN.
    rgb[0] = std::sqrt(clamp01(r));
    rgb[1] = std::sqrt(clamp01(g));
    rgb[2] = std::sqrt(clamp01(b));
}

colorspace k_gray = {-1, "DeviceGray", 1, gray_to_rgb, rgb_to_gray, nullptr, nullptr};
colorspace k_rgb = {-1, "DeviceRGB", 3, copy_three, copy_three, nullptr, nullptr};
colorspace k_cmyk = {-1, "DeviceCMYK", 4, cmyk_to_rgb_cb, rgb_to_cmyk, nullptr, nullptr};
colorspace k_lab = {-1, "Lab", 3, lab_to_rgb, copy_three, nullptr, nullptr};

// RGB of the sixteen corners of the CMYK cube, indexed by the bits c m y k
// (c the highest).
const float k_cmyk_corners[16][3] = {
    {1, 1, 1},                  // 0 0 0 0
    {0.1373f, 0.1216f, 0.1255f},// 0 0 0 1
    {1, 0.949f, 0},             // 0 0 1 0
    {0.1098f, 0.102f, 0},       // 0 0 1 1
    {0.9255f, 0, 0.549f},       // 0 1 0 0
    {0.1412f, 0, 0},            // 0 1 0 1
    {0.9294f, 0.1098f, 0.1412f},// 0 1 1 0
    {0.1333f, 0, 0},            // 0 1 1 1
    {0, 0.6784f, 0.9373f},      // 1 0 0 0
    {0, 0.0588f, 0.1412f},      // 1 0 0 1
    {0, 0.651f, 0.3137f},       // 1 0 1 0
    {0, 0.0745f, 0},            // 1 0 1 1
    {0.1804f, 0.1922f, 0.5725f},// 1 1 0 0
    {0, 0, 0.0078f},            // 1 1 0 1
    {0.2118f, 0.2119f, 0.2235f},// 1 1 1 0
    {0, 0, 0},                  // 1 1 1 1
};

} // namespace

colorspace* const colorspace_device_gray = &k_gray;
colorspace* const colorspace_device_rgb = &k_rgb;
colorspace* const colorspace_device_cmyk = &k_cmyk;
colorspace* const colorspace_lab = &k_lab;
colorspace* const colorspace_static[4] = {&k_gray, &k_rgb, &k_cmyk, &k_lab};

// Interpolates linearly in all four inks between the corner colours. Each corner weighs the
// product of the ink amounts where its bit is set and of their complements where it is not; pure
// cyan (1, 0, 0, 0) gives corner 8 the whole weight, hence 0, 0.6784, 0.9373.
void cmyk_to_rgb(const float* cmyk, float* rgb)
{
    float r = 0, g = 0, b = 0;
    for (int corner = 0; corner < 16; ++corner) {
        float weight = 1;
        for (int i = 0; i < 4; ++i) {
            const bool one = corner & (8 >> i);
            weight *= one ? cmyk[i] : 1 - cmyk[i];
        }
        r += weight * k_cmyk_corners[corner][0];
        g += weight * k_cmyk_corners[corner][1];
        b += weight * k_cmyk_corners[corner][2];
    }
    // Inks outside 0 to 1 make some weights negative, so the sums can leave the range.
    rgb[0] = clamp01(r);
    rgb[1] = clamp01(g);
    rgb[2] = clamp01(b);
}

colorspace* colorspace_create(const char* name, int n)
{
    colorspace* cs = static_cast<colorspace*>(mem_alloc(sizeof(colorspace)));
    if (!cs)
        return nullptr;
    cs->refs = 1;
    str_copy_bounded(cs->name, name ? name : "", sizeof cs->name);
    cs->n = n;
    cs->to_rgb = nullptr;
    cs->from_rgb = nullptr;
    cs->free_data = nullptr;
    cs->data = nullptr;
    return cs;
}

// Counted atomically: a space may be held by objects on the GUI thread (a
// shading drawn again there) and by the loader thread at once.
colorspace* colorspace_retain(colorspace* cs)
{
    if (cs && std::atomic_ref<std::int32_t>(cs->refs).load() >= 0)
        std::atomic_ref<std::int32_t>(cs->refs).fetch_add(1);
    return cs;
}

void colorspace_release(colorspace* cs)
{
    if (!cs || std::atomic_ref<std::int32_t>(cs->refs).load() < 0)
        return;
    // fetch_sub returns the count before the subtraction: above 1 means another holder remains,
    // and exactly one thread sees the 1 that frees the record.
    if (std::atomic_ref<std::int32_t>(cs->refs).fetch_sub(1) > 1)
        return;
    // The callback frees only what data refers to; the record is still needed here and is freed
    // below.
    if (cs->free_data && cs->data)
        cs->free_data(cs);
    std::free(cs);
}

colorspace* colorspace_find_device(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "DeviceGray") == 0)
        return &k_gray;
    if (std::strcmp(name, "DeviceRGB") == 0)
        return &k_rgb;
    if (std::strcmp(name, "DeviceCMYK") == 0)
        return &k_cmyk;
    return nullptr;
}

void color_convert(const colorspace* src_cs, const float* src, const colorspace* dst_cs, float* dst)
{
    if (!src_cs || !dst_cs)
        return;
    if (src_cs == &k_gray && dst_cs == &k_rgb) {
        dst[0] = dst[1] = dst[2] = src[0];
    } else if (src_cs == &k_gray && dst_cs == &k_cmyk) {
        // The source and destination must be different arrays: dst[0] is cleared before src[0] is
        // read. Gray 0.25 becomes black ink 0.75 alone.
        dst[0] = dst[1] = dst[2] = 0;
        dst[3] = 1 - src[0];
    } else if (src_cs == &k_rgb && dst_cs == &k_gray) {
        dst[0] = 0.3f * src[0] + 0.59f * src[1] + 0.11f * src[2];
    } else if (src_cs == &k_rgb && dst_cs == &k_cmyk) {
        rgb_to_cmyk(nullptr, src, dst);
    } else if (src_cs == &k_cmyk && dst_cs == &k_gray) {
        // Works on the inks directly, not through the corner table: the weighted c, m, y plus k is
        // the darkness, so full cyan alone gives 1 - 0.3 = 0.7.
        const float v = 0.3f * src[0] + 0.59f * src[1] + 0.11f * src[2] + src[3];
        dst[0] = v < 1 ? 1 - v : 0;
    } else if (src_cs == &k_cmyk && dst_cs == &k_rgb) {
        cmyk_to_rgb(src, dst);
    } else if (src_cs == dst_cs) {
        // A negative count would turn into a huge size without the max.
        std::memcpy(dst, src, sizeof(float) * std::max(0, src_cs->n));
    } else {
        // Through RGB; a space its creator left without a callback converts
        // as black rather than reading a null pointer.
        float rgb[3] = {0, 0, 0};
        if (src_cs->to_rgb)
            src_cs->to_rgb(src_cs, src, rgb);
        for (int i = 0; i < dst_cs->n; ++i)
            dst[i] = 0;
        if (dst_cs->from_rgb)
            dst_cs->from_rgb(dst_cs, rgb, dst);
        for (int i = 0; i < dst_cs->n; ++i)
            dst[i] = clamp01(dst[i]);
    }
}
