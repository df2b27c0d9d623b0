#include "part_name.h"

#include "string_util.h"

#include <cstring>

namespace {

// Cleans a zero-terminated name in place (see url_resolve). Every output
// segment is copied from at or after where it is written, so writing over
// the text ahead of the reader is safe.
void clean_name(char* name)
{
    const bool rooted = name[0] == '/';
    char* out = name;
    if (rooted)
        ++out;
    char* const first = out;   // where the first segment of the result goes
    const char* in = name;
    // Segments written so far that a later ".." may remove (kept ".." are
    // not removable).
    int removable = 0;
    while (*in) {
        while (*in == '/') ++in;
        if (!*in) break;
        const char* seg = in;
        while (*in && *in != '/') ++in;
        const std::size_t n = std::size_t(in - seg);
        if (n == 1 && seg[0] == '.')
            continue;
        if (n == 2 && seg[0] == '.' && seg[1] == '.') {
            if (removable > 0) {
                // Back over the last segment and the '/' before it.
                while (out > first && out[-1] != '/') --out;
                if (out > first) --out;
                --removable;
                continue;
            }
            if (rooted)
                continue;
            if (out > first) *out++ = '/';
            *out++ = '.';
            *out++ = '.';
            continue;
        }
        if (out > first) *out++ = '/';
        std::memmove(out, seg, n);
        out += n;
        ++removable;
    }
    *out = 0;
    if (out == first && !rooted) {
        name[0] = '.';
        name[1] = 0;
    }
}

} // namespace

void url_resolve(char* out, const char* base, const char* name, std::size_t size)
{
    if (size == 0)
        return;
    if (name[0] == '/') {
        str_copy_bounded(out, name, size);
    } else {
        str_copy_bounded(out, base, size);
        str_append_bounded(out, "/", size);
        str_append_bounded(out, name, size);
    }
    // "." needs two bytes; a one-byte buffer can hold only the terminator.
    if (size < 2) {
        out[0] = 0;
        return;
    }
    clean_name(out);
}

int str_compare_nocase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        signed char ca = static_cast<signed char>(*a);
        signed char cb = static_cast<signed char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<signed char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<signed char>(cb - 'A' + 'a');
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}
