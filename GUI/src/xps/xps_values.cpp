/*
 * Turns attribute strings into colour samples, matrices, rectangles and cap numbers. The colour,
 * matrix and rectangle parsers put their defaults in place first and then overwrite what the text
 * supplies, so a partial or missing text still yields a complete result. The matrix, rectangle and
 * "sc#" forms share one comma-separated number reader, while ContextColor has its own loop, whose
 * value count also picks the colour space.
 */
#include "xps_values.h"

#include "string_util.h"
#include "xml.h"

#include <cstring>

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Two hexadecimal digits at text[at], past the end counting as 0.
float hex_pair(const char* text, std::size_t length, std::size_t at)
{
    const int hi = at < length ? hex_digit(text[at]) : 0;
    const int lo = at + 1 < length ? hex_digit(text[at + 1]) : 0;
    return float(hi * 16 + lo) / 255.0f;
}

float unit_clamp(float v)
{
    if (!(v >= 0)) return 0;   // NaN too
    return v > 1 ? 1 : v;
}

// Up to `count` numbers, each followed by skipping past the next comma.
void read_comma_numbers(const char* s, float* values, int count)
{
    // Stops where the text ends, so "1,0" leaves values[2] onward untouched, while an empty field
    // as in "1,,3" is still parsed and overwrites its default.
    for (int i = 0; i < count && s && *s; ++i) {
        values[i] = parse_float(s);
        s = std::strchr(s, ',');
        if (s) ++s;
    }
}

int count_char(const char* s, char c)
{
    int n = 0;
    for (; *s; ++s) n += *s == c;
    return n;
}

} // namespace

void xps_parse_color(const char* text, colorspace** cs, float* samples)
{
    *cs = colorspace_device_rgb;
    for (int i = 0; i < XPS_COLOR_SAMPLES; ++i)
        samples[i] = 0;
    // With the zeros above this is opaque black, which the early returns below rely on.
    samples[0] = 1;
    if (!text)
        return;

    if (text[0] == '#') {
        const std::size_t length = std::strlen(text);
        // Nine characters are "#" and four pairs with alpha first: "#80FF0000" gives 128/255, 1,
        // 0, 0.
        if (length == 9) {
            for (int i = 0; i < 4; ++i)
                samples[i] = hex_pair(text, length, 1 + 2 * std::size_t(i));
        } else {
            samples[0] = 1;
            for (int i = 0; i < 3; ++i)
                samples[1 + i] = hex_pair(text, length, 1 + 2 * std::size_t(i));
        }
        return;
    }

    if (std::strncmp(text, "sc#", 3) == 0) {
        // Two commas mean three components, and alpha stays 1; three commas mean that alpha comes
        // first. Any other count leaves opaque black.
        const int commas = count_char(text + 3, ',');
        float v[4] = {0, 0, 0, 0};
        if (commas == 2) {
            read_comma_numbers(text + 3, v, 3);
            for (int i = 0; i < 3; ++i)
                samples[1 + i] = unit_clamp(v[i]);
        } else if (commas == 3) {
            read_comma_numbers(text + 3, v, 4);
            for (int i = 0; i < 4; ++i)
                samples[i] = unit_clamp(v[i]);
        }
        return;
    }

    if (std::strncmp(text, "ContextColor ", 13) == 0) {
        char buffer[1024];
        str_copy_bounded(buffer, text, sizeof buffer);
        // The profile's part name lies between the first and second blank.
        const char* values = std::strchr(buffer + 13, ' ');
        if (!values)
            return;
        ++values;
        // The alpha is counted too, so "1,0,0,0,1" has 5 values and selects CMYK. Values beyond
        // the sample array are not stored but still count here.
        const int count = count_char(values, ',') + 1;
        const char* s = values;
        for (int i = 0; i < count && i < XPS_COLOR_SAMPLES; ++i) {
            samples[i] = s ? parse_float(s) : 0;
            if (s) {
                s = std::strchr(s, ',');
                if (s) {
                    ++s;
                    if (*s == ' ') ++s;
                }
            }
        }
        *cs = count == 4 ? colorspace_device_rgb : count == 5 ? colorspace_device_cmyk : colorspace_device_gray;
    }
}

void xps_parse_render_transform(const char* text, matrix* m)
{
    float v[6] = {1, 0, 0, 1, 0, 0};
    read_comma_numbers(text, v, 6);
    *m = {v[0], v[1], v[2], v[3], v[4], v[5]};
}

void xps_parse_matrix_transform(const xml_node* node, matrix* m)
{
    *m = matrix_identity;
    if (!node || std::strcmp(node->name, "MatrixTransform") != 0)
        return;
    if (const char* text = xml_attribute_get(node, "Matrix"))
        xps_parse_render_transform(text, m);
}

void xps_parse_rectangle(const char* text, rect* r)
{
    // "10,20,30,40" becomes the corners 10, 20 and 40, 60.
    float v[4] = {0, 0, 1, 1};
    read_comma_numbers(text, v, 4);
    *r = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
}

int xps_line_cap(const char* name)
{
    if (!name) return 0;
    if (std::strcmp(name, "Round") == 0) return 1;
    if (std::strcmp(name, "Square") == 0) return 2;
    if (std::strcmp(name, "Triangle") == 0) return 3;
    return 0;
}
