#include "string_util.h"

#include "memory.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

std::size_t str_copy_bounded(char* dest, const char* src, std::size_t size)
{
    const std::size_t len = std::strlen(src);
    if (size > 0) {
        const std::size_t n = len < size - 1 ? len : size - 1;
        std::memcpy(dest, src, n);
        dest[n] = 0;
    }
    return len;
}

std::size_t str_append_bounded(char* dest, const char* src, std::size_t size)
{
    // Length of dest, looked for only within the buffer.
    const void* end = std::memchr(dest, 0, size);
    const std::size_t used = end ? static_cast<std::size_t>(static_cast<const char*>(end) - dest) : size;
    const std::size_t len = std::strlen(src);
    if (used < size) {
        const std::size_t room = size - used - 1;
        const std::size_t n = len < room ? len : room;
        std::memcpy(dest + used, src, n);
        dest[used + n] = 0;
    }
    return used + len;
}

char* str_duplicate(const char* src)
{
    const std::size_t len = std::strlen(src);
    char* copy = static_cast<char*>(mem_alloc(static_cast<std::int64_t>(len) + 1));
    if (copy)
        std::memcpy(copy, src, len + 1);
    return copy;
}

int utf8_decode(int* code_point, const char* bytes)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned b0 = s[0];
    *code_point = 0xFFFD;
    if (b0 < 0x80) {
        *code_point = static_cast<int>(b0);
        return 1;
    }
    int extra;
    unsigned minimum, value_mask;
    if (b0 >= 0xC0 && b0 <= 0xDF) {
        extra = 1; minimum = 0x80; value_mask = 0x7FF;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2; minimum = 0x800; value_mask = 0xFFFF;
    } else if (b0 >= 0xF0 && b0 <= 0xF7) {
        extra = 3; minimum = 0x10000; value_mask = 0x1FFFFF;
    } else {
        return 1;
    }
    unsigned value = b0;
    for (int i = 1; i <= extra; ++i) {
        // A terminator is not a continuation byte, so this never reads past
        // the end of the string.
        const unsigned c = static_cast<unsigned>(s[i]) - 0x80;
        if (c >= 0x40)
            return 1;
        value = (value << 6) | c;
    }
    value &= value_mask;
    if (value < minimum)
        return 1;
    *code_point = static_cast<int>(value);
    return extra + 1;
}

int utf8_encode(char* out, int code_point)
{
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    const unsigned cp = static_cast<unsigned>(code_point);
    if (cp < 0x80) {
        o[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp <= 0x10FFFF) {
        o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 4;
    }
    o[0] = 0xEF;
    o[1] = 0xBF;
    o[2] = 0xBD;
    return 3;
}

float parse_float(const char* text)
{
    const char* end = nullptr;
    return parse_float_end(text, &end);
}

namespace {

// Exact powers of ten of a double.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A plain decimal at p ("-12.5", "3.", ".25"; no sign '+', no exponent) of
// at most 15 digits: its value by one division of two exact doubles, which
// is the nearest double, as from_chars gives it, and *end past it. False,
// with nothing set, for anything else.
bool parsePlainDecimal(const char* p, double* value, const char** end)
{
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    for (;; ++p) {
        const char ch = *p;
        if (ch >= '0' && ch <= '9') {
            if (++count > 15)
                return false;
            digits = digits * 10 + std::uint64_t(ch - '0');
            fraction += point ? 1 : 0;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count == 0 || *p == 'e' || *p == 'E')
        return false;
    double v = double(digits);
    if (fraction > 0)
        v /= kPowersOfTen[fraction];
    *value = negative ? -v : v;
    *end = p;
    return true;
}

} // namespace

float parse_float_end(const char* text, const char** end)
{
    // from_chars reads a point whatever the process locale says (strtod
    // follows LC_NUMERIC, which the application object sets from the user's
    // locale); it takes no '+' sign, so one is skipped here.
    *end = text;
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r' || *begin == '\f'
           || *begin == '\v')
        ++begin;
    if (*begin == '+')
        ++begin;
    double v = 0.0;
    // Content streams are mostly short plain decimals.
    if (parsePlainDecimal(begin, &v, end))
        return static_cast<float>(v);
    const auto [stop, error] = std::from_chars(begin, begin + std::strlen(begin), v);
    if (error == std::errc::invalid_argument)
        return 0.0f;
    *end = stop;
    // It also reads "nan"; like a value beyond single precision it becomes
    // the harmless 1.0 rather than poisoning later arithmetic.
    if (error == std::errc::result_out_of_range || v > 3.4028235e38 || v < -3.4028235e38 || v != v)
        return 1.0f;
    return static_cast<float>(v);
}
