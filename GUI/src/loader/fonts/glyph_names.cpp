/*
 * Maps glyph names to Unicode values, Unicode values to alternative names or ligature letters, and
 * encoding names to their tables. A glyph name is looked for in a list first and only then read as
 * a number spelled out in it; 0 means no value. The halving searches depend on the order of the
 * constant tables: the name lists by strcmp, the others by Unicode value.
 */
#include "glyph_names.h"

#include <cstdlib>
#include <cstring>

namespace {

// The number after a prefix, as far as its digits go (0 without any).
std::uint32_t digits(const char* p, int base)
{
    std::uint32_t v = 0;
    for (; *p; ++p) {
        int d;
        if (*p >= '0' && *p <= '9') d = *p - '0';
        else if (base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
        else if (base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
        else break;
        if (v > 0x10FFFF)   // far past any Unicode value: stop growing
            break;
        v = v * std::uint32_t(base) + std::uint32_t(d);
    }
    return v;
}

// The value of `name` in a list sorted by the names' bytes, 0 when absent.
std::uint32_t listed(const char* name, const glyph_list_entry* list, int size)
{
    int l = 0, r = size - 1;
    while (l <= r) {
        const int m = (l + r) / 2;
        const int c = std::strcmp(name, list[m].name);
        if (c == 0)
            return list[m].unicode;
        if (c < 0) r = m - 1;
        else l = m + 1;
    }
    return 0;
}

} // namespace

std::uint32_t agl_lookup(const char* name)
{
    if (!name)
        return 0;
    char copy[64];
    // strncpy adds no terminator when the name fills the buffer, hence the zero written after it;
    // longer names are cut to 63 bytes.
    std::strncpy(copy, name, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    // Only the base of a name counts: "a.sc" is looked up as "a" and "f_i" as "f".
    if (char* dot = std::strchr(copy, '.')) *dot = 0;
    if (char* us = std::strchr(copy, '_')) *us = 0;
    // The list goes first so that a listed word starting with u or a is not taken for a number.
    if (const std::uint32_t u = listed(copy, kGlyphList, kGlyphListSize))
        return u;
    // "uni0041" gives 0x41. This test must precede the one for a plain u, where the digits would
    // stop at the n and give 0.
    if (std::strncmp(copy, "uni", 3) == 0)
        return digits(copy + 3, 16);
    if (copy[0] == 'u')
        return digits(copy + 1, 16);
    // These numbers are decimal: "a65" gives 65. An unlisted word such as "abc" has no digits
    // after the a and gives 0.
    if (copy[0] == 'a' && std::strlen(copy) >= 3)
        return digits(copy + 1, 10);
    return 0;
}

std::uint32_t dingbats_lookup(const char* name)
{
    if (!name)
        return 0;
    // Names such as "a10" must be tried here first, because agl_lookup could read them as the
    // number 10.
    if (const std::uint32_t u = listed(name, kDingbatsList, kDingbatsListSize))
        return u;
    return agl_lookup(name);
}

int agl_duplicates(std::uint32_t u, const char* const** names)
{
    int l = 0, r = kDuplicateListSize - 1;
    while (l <= r) {
        const int m = (l + r) / 2;
        if (kDuplicateList[m].unicode == u) {
            *names = kDuplicateNamePool + kDuplicateList[m].first;
            // The names lie in the constant pool, so the caller must not free them.
            return kDuplicateList[m].count;
        }
        if (u < kDuplicateList[m].unicode) r = m - 1;
        else l = m + 1;
    }
    *names = nullptr;
    return 0;
}

int ligature_letters(std::uint32_t u, std::uint32_t out[3])
{
    // Nearly every character lies outside the table's short range.
    if (kLigatureListSize == 0 || u < kLigatureList[0].unicode
        || u > kLigatureList[kLigatureListSize - 1].unicode)
        return 0;
    int l = 0, r = kLigatureListSize - 1;
    while (l <= r) {
        const int m = (l + r) / 2;
        if (kLigatureList[m].unicode == u) {
            int n = 0;
            // Letters end at a 0 or after three; entries of out past the returned count are left
            // unset.
            while (n < 3 && kLigatureList[m].letters[n]) {
                out[n] = kLigatureList[m].letters[n];
                ++n;
            }
            return n;
        }
        if (u < kLigatureList[m].unicode) r = m - 1;
        else l = m + 1;
    }
    return 0;
}

int mac_roman_code(const char* name)
{
    // Codes without a name are null and skipped; a name listed twice gives its lowest code.
    for (int i = 0; i < 256; ++i)
        if (kMacRomanEncoding[i] && std::strcmp(kMacRomanEncoding[i], name) == 0)
            return i;
    return -1;
}

const char* const* builtin_encoding(const char* name)
{
    if (std::strcmp(name, "StandardEncoding") == 0) return kStandardEncoding;
    if (std::strcmp(name, "MacRomanEncoding") == 0) return kMacRomanEncoding;
    if (std::strcmp(name, "MacExpertEncoding") == 0) return kMacExpertEncoding;
    if (std::strcmp(name, "WinAnsiEncoding") == 0) return kWinAnsiEncoding;
    return nullptr;
}
