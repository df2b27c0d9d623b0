#pragma once
// JPEG 2000 decoding over OpenJPEG 2: a raw codestream (data beginning
// FF 4F) or a JP2 file in, the decoded components out as 32-bit samples.
// Plain data so that the reader needs nothing of the graphics core; the
// image loader turns the result into a pixmap.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// One component's samples, held where the decoder left them (not copied)
// and freed with the plane.
class J2kPlane {
public:
    J2kPlane() = default;
    J2kPlane(std::int32_t* samples, std::size_t count) : m_samples(samples), m_count(count) {}
    J2kPlane(J2kPlane&& other) noexcept : m_samples(other.m_samples), m_count(other.m_count)
    {
        other.m_samples = nullptr;
        other.m_count = 0;
    }
    J2kPlane& operator=(J2kPlane&& other) noexcept
    {
        std::swap(m_samples, other.m_samples);
        std::swap(m_count, other.m_count);
        return *this;
    }
    J2kPlane(const J2kPlane&) = delete;
    J2kPlane& operator=(const J2kPlane&) = delete;
    ~J2kPlane();

    const std::int32_t* data() const { return m_samples; }
    std::size_t size() const { return m_count; }
    std::int32_t operator[](std::size_t i) const { return m_samples[i]; }
    std::int32_t back() const { return m_samples[m_count - 1]; }

private:
    std::int32_t* m_samples = nullptr;
    std::size_t m_count = 0;
};

struct J2kImage {
    enum ColorSpace { Unknown = 0, SRGB = 1, Gray = 2, SYCC = 3, CMYK = 4, Other = 5 };
    int width = 0;
    int height = 0;
    int precision = 0;       // bits per sample of every component, 1..31
    bool isSigned = false;
    ColorSpace colorSpace = Unknown;
    // 1, or the divisor the picture was decoded at (width and height are
    // then the codestream's size divided by it, rounded up).
    int reduction = 1;
    // One plane of width x height samples per component, rows top first.
    std::vector<J2kPlane> components;
};

// False (nothing logged: the caller reports) for data shorter than two
// bytes, data OpenJPEG cannot decode, components whose size or precision
// differ from the first's, sizes past bounds::fitsSamples or a precision
// outside 1..31. A picture of more than bounds::kMaxFullImagePixels pixels
// is decoded from a lower resolution level of the codestream (each level
// halves both sides), as low as needed to fit when the codestream has the
// levels, otherwise its lowest; the full-size planes are never made.
bool decodeJ2k(const unsigned char* data, std::size_t length, J2kImage* out);
