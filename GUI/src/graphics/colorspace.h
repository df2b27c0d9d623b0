#pragma once
// Colour spaces: how many components a colour has and how it converts to
// and from RGB. Colour values are floats in the space's own range: 0 to 1 for
// the device spaces, L 0 to 100 and a, b -128 to 127 for Lab.
//
// Four static spaces live for the whole run and are never counted:
// DeviceGray, DeviceRGB, DeviceCMYK and Lab. Others are made with
// colorspace_create and reference counted.

#include <cstdint>

struct colorspace;

using colorspace_to_rgb_fn = void (*)(const colorspace* cs, const float* src, float* rgb);
using colorspace_from_rgb_fn = void (*)(const colorspace* cs, const float* rgb, float* dst);
using colorspace_free_fn = void (*)(colorspace* cs);

inline constexpr int COLORSPACE_NAME_SIZE = 16;
// Most components of one colour (a DeviceN space with 32 colorants).
inline constexpr int COLORSPACE_MAX_COMPONENTS = 32;

struct colorspace {
    std::int32_t refs;                  // negative for the static spaces
    char name[COLORSPACE_NAME_SIZE];    // at most 15 characters
    std::int32_t n;                     // colour components
    colorspace_to_rgb_fn to_rgb;
    colorspace_from_rgb_fn from_rgb;
    colorspace_free_fn free_data;       // called at the final release with data set
    void* data;                         // the creator's private data
};

extern colorspace* const colorspace_device_gray;
extern colorspace* const colorspace_device_rgb;
extern colorspace* const colorspace_device_cmyk;
extern colorspace* const colorspace_lab;
// The four static spaces in this order: DeviceGray, DeviceRGB, DeviceCMYK, Lab.
extern colorspace* const colorspace_static[4];

// New space: refs 1, name cut to 15 characters, n components, callbacks and
// data null for the creator to fill. Null only when memory is out.
colorspace* colorspace_create(const char* name, int n);
// Adds one unless the count is negative (static); returns cs.
colorspace* colorspace_retain(colorspace* cs);
// Null and static spaces: nothing. At zero: free_data (when it and data are
// set), then the record.
void colorspace_release(colorspace* cs);
// The static DeviceGray, DeviceRGB or DeviceCMYK for exactly that name;
// otherwise null (Lab is not found by name).
colorspace* colorspace_find_device(const char* name);

// Converts one colour. Between device spaces and within one space the exact
// rules apply without clamping; any other pair goes through RGB with the
// spaces' callbacks and each result is clamped to 0..1.
void color_convert(const colorspace* src_cs, const float* src, const colorspace* dst_cs, float* dst);
// The CMYK polynomial (the to_rgb of DeviceCMYK): rgb clamped to 0..1.
void cmyk_to_rgb(const float* cmyk, float* rgb);
