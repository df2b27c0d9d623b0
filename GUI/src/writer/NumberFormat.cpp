#include "NumberFormat.h"

#include <cstdio>

#include "input_bounds.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

double clampMagnitude(double x)
{
    if (x > bounds::kMaxWrittenRealMagnitude) return bounds::kMaxWrittenRealMagnitude;
    if (x < -bounds::kMaxWrittenRealMagnitude) return -bounds::kMaxWrittenRealMagnitude;
    return x;
}

// printf("%f") of a finite, clamped value into buffer; returns the length.
int printFixed(double x, char* buffer, int precision)
{
    const auto r = std::to_chars(buffer, buffer + kNumberBufferSize - 1, x, std::chars_format::fixed, precision);
    *r.ptr = '\0';
    return int(r.ptr - buffer);
}

char* zero(char* buffer)
{
    buffer[0] = '0';
    buffer[1] = ' ';
    buffer[2] = '\0';
    return buffer;
}

// The six-decimal rounding of d with its sixth digit dropped, written from
// integers, when that rounding is certain: the product's error (well under
// 1e-9 for |d| below 2^32) cannot move the value across a rounding midpoint.
// Returns the length written, or 0 when the value lies too near a midpoint
// and must go through the exact decimal conversion.
int fiveDecimalsFast(double d, char* buffer)
{
    const double a = std::fabs(d);
    const double whole = std::floor(a);
    const double millionths = (a - whole) * 1e6;  // a - whole is exact
    const double below = std::floor(millionths);
    const double rest = millionths - below;
    if (rest > 0.5 - 1e-7 && rest < 0.5 + 1e-7) return 0;
    auto integer = static_cast<std::uint64_t>(whole);
    auto fraction = static_cast<std::uint32_t>(below) + (rest > 0.5 ? 1u : 0u);
    if (fraction >= 1000000u) {
        fraction -= 1000000u;
        ++integer;
    }
    char* p = buffer;
    if (d < 0) *p++ = '-';
    p = std::to_chars(p, buffer + kNumberBufferSize - 8, integer).ptr;
    *p++ = '.';
    std::uint32_t five = fraction / 10;  // drop the sixth digit
    for (int k = 4; k >= 0; --k) {
        p[k] = char('0' + five % 10);
        five /= 10;
    }
    return int(p + 5 - buffer);
}

} // namespace

char* formatReal(double x, char* buffer)
{
    if (!std::isfinite(x)) return zero(buffer);
    const long double v = static_cast<long double>(clampMagnitude(x)) + 0.000001L;
    if (v > -0.00001L && v < 0.00001L) return zero(buffer);
    int n = fiveDecimalsFast(double(v), buffer);
    if (n == 0) {
        n = printFixed(double(v), buffer, 6);
        // Cut after the fifth decimal: drop the sixth digit.
        if (n > 0 && std::memchr(buffer, '.', size_t(n))) --n;
    }
    buffer[n] = ' ';
    buffer[n + 1] = '\0';
    return buffer;
}

char* realToString(double x, char* buffer)
{
    char* p = buffer;
    if (std::isnan(x)) return zero(buffer);
    x = clampMagnitude(x);
    if (x < 0) {
        x = -x;
        *p++ = '-';  // a value that truncates to zero is written as "0 " below
    }
    std::uint32_t i = static_cast<std::uint32_t>(x);
    int f = static_cast<int>((x - double(i)) * 1e9);
    if (f >= 1000000000) {
        ++i;
        f = 0;
    }
    if (i == 0 && f == 0) return zero(buffer);
    char digits[16];
    int nd = 0;
    std::uint32_t t = i;
    do {
        digits[nd++] = char('0' + t % 10);
        t /= 10;
    } while (t);
    // Integer and fraction digits together stay within nine significant
    // digits; a zero integer part takes none of them.
    int d = 100000000;
    if (i == 0) {
        *p++ = '0';
    } else {
        while (nd) {
            *p++ = digits[--nd];
            d /= 10;
            f /= 10;
        }
    }
    if (f != 0) {
        *p++ = '.';
        while (d != 0) {
            *p++ = char('0' + (f / d) % 10);
            d /= 10;
        }
    }
    *p++ = ' ';
    *p = '\0';
    return buffer;
}

char* intToString(int x, char* buffer)
{
    const auto r = std::to_chars(buffer, buffer + kNumberBufferSize - 2, x);
    r.ptr[0] = ' ';
    r.ptr[1] = '\0';
    return buffer;
}

char* toHexDigits(std::uint16_t value, char* buffer)
{
    static const char hex[] = "0123456789ABCDEF";
    buffer[0] = hex[(value >> 12) & 15];
    buffer[1] = hex[(value >> 8) & 15];
    buffer[2] = hex[(value >> 4) & 15];
    buffer[3] = hex[value & 15];
    buffer[4] = '\0';
    return buffer;
}

QByteArray fixedSix(double x)
{
    char buffer[kNumberBufferSize];
    if (!std::isfinite(x)) x = 0;
    const int n = printFixed(clampMagnitude(x), buffer, 6);
    return QByteArray(buffer, n);
}

QByteArray colourFraction(int component)
{
    const int c = component < 0 ? 0 : component > 255 ? 255 : component;
    // Whole millionths, rounded up; the integer work keeps the digits exact.
    const long long millionths = (static_cast<long long>(c) * 1000000 + 254) / 255;
    char buffer[kNumberBufferSize];
    std::snprintf(buffer, sizeof buffer, "%lld.%06lld", millionths / 1000000, millionths % 1000000);
    return QByteArray(buffer);
}

QByteArray formatMatrix(const float m[6])
{
    QByteArray out;
    char buffer[kNumberBufferSize];
    for (int k = 0; k < 6; ++k)
        out += realToString(m[k], buffer);
    out += "cm\n";
    return out;
}
