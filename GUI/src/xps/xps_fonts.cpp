/*
 * Turns the fonts and glyph runs of XPS pages into core fonts and text spans. xps_load_font looks
 * in the document's cache, or else reads the part, unmasks it where its name asks for that, opens
 * it, picks a character map and caches the result. xps_layout_glyphs walks the characters and the
 * Indices entries side by side and falls back on the character map and the font's own metrics for
 * what an entry leaves out. The current charmap and size belong to the shared FreeType face, so
 * the calls here change them for other users of that font.
 */
#include "xps_fonts.h"

#include "byte_classes.h"
#include "graphics_log.h"
#include "input_bounds.h"
#include "memory.h"
#include "part_name.h"
#include "string_util.h"
#include "xps_package.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Signs and exponent letters count, so this also tells whether a field of an Indices entry holds a
// value or is empty.
bool is_number_char(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

const char* skip_blanks(const char* s)
{
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n')
        ++s;
    return s;
}

// A decimal integer at s (no sign); *out keeps its value when none is there.
const char* parse_int(const char* s, int* out)
{
    if (*s < '0' || *s > '9')
        return s;
    long v = 0;
    while (*s >= '0' && *s <= '9') {
        // Caps the value at nine digits, 999999999 at most, which fits an int. Further digits are
        // still stepped over, so "12345678901" reads as 123456789 and the position ends after the
        // whole number.
        if (v < 100000000)
            v = v * 10 + (*s - '0');
        ++s;
    }
    *out = int(v);
    return s;
}

} // namespace

font* xps_lookup_font(XpsDocument* doc, const char* name)
{
    // A null document counts as a miss.
    for (XpsFontCacheEntry* e = doc ? doc->font_cache : nullptr; e; e = e->next)
        if (str_compare_nocase(e->name, name) == 0)
            return font_retain(e->face);
    return nullptr;
}

// Puts the entry at the head of the list without looking for an older one of that name, so the
// caller looks up first. When the allocation fails the font just stays uncached, and the caller's
// reference is as good as before.
void xps_insert_font(XpsDocument* doc, const char* name, font* f)
{
    auto* e = static_cast<XpsFontCacheEntry*>(mem_alloc(sizeof(XpsFontCacheEntry)));
    if (!e)
        return;
    // xps_load_font passes a buffer on its stack as the name, so keeping that pointer itself would
    // leave it dangling.
    e->name = str_duplicate(name);
    e->face = font_retain(f);
    e->next = doc->font_cache;
    doc->font_cache = e;
}

font* xps_load_font(XpsContext* ctx, XpsDocument* doc, const char* name, int face_index)
{
    // The faces of one collection file are different fonts: face n > 0 is
    // cached (and named in the document) as "part#n".
    char key[FONT_RESOURCE_NAME_SIZE];
    if (face_index > 0)
        std::snprintf(key, sizeof key, "%s#%d", name, face_index);
    else
        str_copy_bounded(key, name, sizeof key);
    if (font* cached = xps_lookup_font(doc, key))
        return cached;
    part_buffer* part = xps_read_part(ctx, name);
    if (!part)
        return nullptr;
    // Has to happen before the font is opened: the masked bytes are the first 32, where the font's
    // header lies.
    if (std::strstr(part->name, ".odttf") || std::strstr(part->name, ".ODTTF"))
        xps_deobfuscate_font(part);
    font* f = nullptr;
    if (font_create_from_memory(&f, reinterpret_cast<const unsigned char*>(part->data), part->size,
                                face_index) != 0) {
        part_buffer_release(part);
        return nullptr;
    }
    str_copy_bounded(f->resource_name, key, sizeof f->resource_name);
    // Done before the font enters the cache, so that a later hit returns it with its character map
    // already chosen.
    xps_select_charmap(f);
    // The font owns the bytes from here on.
    f->ft_data = reinterpret_cast<unsigned char*>(part->data);
    f->ft_size = part->size;
    // FreeType goes on reading a font opened from memory, so the part has to let go of the bytes
    // before it is released.
    part->data = nullptr;
    part_buffer_release(part);
    // From here there are two references: the cache's own and the one from creation, which goes to
    // the caller.
    xps_insert_font(doc, key, f);
    return f;
}

void xps_deobfuscate_font(part_buffer* part)
{
    if (!part || !part->data || part->size < 32)
        return;
    // Only the file name is searched, because hex letters in folder names would otherwise enter
    // the key. Dashes and braces are passed over, and a name with its 32 digits is complete before
    // the "d" and "f" of the extension come up.
    const char* file = std::strrchr(part->name, '/');
    file = file ? file + 1 : part->name;
    int digits[32];
    int n = 0;
    for (const char* p = file; *p && n < 32; ++p) {
        const int v = hexDigitValue(*p);
        if (v >= 0)
            digits[n++] = v;
    }
    if (n < 32)
        return;
    unsigned char key[16];
    for (int k = 0; k < 16; ++k)
        key[k] = static_cast<unsigned char>(digits[2 * k] * 16 + digits[2 * k + 1]);
    auto* data = reinterpret_cast<unsigned char*>(part->data);
    for (int i = 0; i < 16; ++i) {
        // The key is applied back to front, once to each 16-byte half: a name that begins with
        // "0A" gives key[0] = 10, which goes over bytes 15 and 31. XOR undoes itself, so a second
        // pass over the same data would mask it again.
        data[i] ^= key[15 - i];
        data[i + 16] ^= key[15 - i];
    }
}

// Returns -1 for an index outside the face's list, otherwise FreeType's own code, which is 0 on
// success.
int xps_set_charmap(font* f, int index)
{
    FT_Face face = f->ft_face;
    if (index < 0 || index >= face->num_charmaps)
        return -1;
    return FT_Set_Charmap(face, face->charmaps[index]);
}

void xps_select_charmap(font* f)
{
    static const int pairs[][2] = {{3, 10}, {3, 1}, {3, 5}, {3, 4}, {3, 3}, {3, 2}, {3, 0}, {1, 0}};
    FT_Face face = f->ft_face;
    // The preference list is the outer loop, so its order decides and not the order in the font:
    // with (1, 0) at index 0 and (3, 1) at index 2, index 2 is taken.
    for (const auto& pair : pairs) {
        for (int i = 0; i < face->num_charmaps; ++i) {
            const FT_CharMap cm = face->charmaps[i];
            if (cm->platform_id == pair[0] && cm->encoding_id == pair[1]) {
                xps_set_charmap(f, i);
                return;
            }
        }
    }
}

int xps_encode_font_char(font* f, int code)
{
    FT_Face face = f->ft_face;
    int gid = int(FT_Get_Char_Index(face, FT_ULong(code)));
    // Glyph 0 means "not found". Symbol fonts often keep their characters in a private range, so
    // 0x41 is tried again as 0xF041.
    if (gid == 0 && face->charmap && face->charmap->platform_id == 3 && face->charmap->encoding_id == 0)
        gid = int(FT_Get_Char_Index(face, FT_ULong(code | 0xF000)));
    return gid;
}

void xps_glyph_metrics(font* f, int glyph_id, XpsGlyphMetrics* out)
{
    FT_Face face = f->ft_face;
    out->h_advance = 0;
    out->v_advance = 0;
    out->v_origin = 0;
    // 64 units of 1/64 point at 72 dpi make one em one pixel, so the 16.16 advances below come out
    // in ems: 32768 / 65536 is half an em. This changes the face's current size, so code that
    // needs another size has to set it again.
    FT_Set_Char_Size(face, 64, 64, 72, 72);
    // Hinting could round an advance to whole pixels, which at this size means whole ems.
    const FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
    FT_Fixed adv = 0;
    if (FT_Get_Advance(face, FT_UInt(glyph_id), flags, &adv) == 0)
        out->h_advance = float(adv) / 65536.0f;
    if (FT_Get_Advance(face, FT_UInt(glyph_id), flags | FT_LOAD_VERTICAL_LAYOUT, &adv) == 0)
        out->v_advance = float(adv) / 65536.0f;
    if (face->units_per_EM != 0)
        out->v_origin = float(face->ascender) / float(face->units_per_EM);
}

const char* xps_parse_glyph_number(const char* s, float* number)
{
    char buf[64];
    int n = 0;
    while (is_number_char(*s)) {
        // Characters past the buffer's 63 are dropped but still stepped over, so the caller goes
        // on after the whole number.
        if (n < int(sizeof buf) - 1)
            buf[n++] = *s;
        ++s;
    }
    buf[n] = 0;
    *number = parse_float(buf);
    return s;
}

const char* xps_parse_cluster_mapping(const char* s, int* code_count, int* glyph_count)
{
    // "(2:1)" sets both counts and "(2)" only the first; a count that is not given keeps the
    // caller's value.
    if (*s == '(') {
        s = parse_int(s + 1, code_count);
        if (*s == ':')
            s = parse_int(s + 1, glyph_count);
        if (*s == ')')
            ++s;
    }
    return s;
}

const char* xps_parse_glyph_index(const char* s, int* glyph_index)
{
    // Without a digit the index keeps the caller's value; xps_layout_glyphs starts it at -1 and
    // then looks the glyph up by character.
    return parse_int(s, glyph_index);
}

const char* xps_parse_glyph_metrics(const char* s, float* advance, float* uofs, float* vofs)
{
    float* fields[3] = {advance, uofs, vofs};
    // Each field has its own comma, and an empty one keeps its default: ",55,,10" sets the advance
    // to 55 and vofs to 10 and leaves uofs alone.
    for (float* field : fields) {
        if (*s != ',')
            break;
        ++s;
        if (is_number_char(*s))
            s = xps_parse_glyph_number(s, field);
    }
    return s;
}

text_span* xps_layout_glyphs(font* f, float size, float origin_x, float origin_y, int sideways, int bidi_level,
                             const char* indices, const char* unicode)
{
    // The minus sign turns the glyph over: font outlines have y going up, the page has it going
    // down.
    const matrix tm = sideways ? matrix_multiply(matrix_scaling(-size, size), matrix_rotation(90))
                               : matrix_scaling(size, -size);
    text_span* span = text_span_create(f, tm, sideways ? 1 : 0);
    if (!span)
        return nullptr;

    const char* us = unicode ? unicode : "";
    // A leading "{}" is the XAML escape for text that starts with a brace; it is not part of the
    // text.
    if (us[0] == '{' && us[1] == '}')
        us += 2;
    const char* is = indices ? skip_blanks(indices) : "";
    float x = origin_x;
    const float y = origin_y;
    bool cut = false;
    // Every item goes through here, so one test bounds the whole run. Once cut is set the loops
    // wind down, and the span is returned with what it holds.
    auto add = [&](int gid, int ch, float gx, float gy) {
        if (span->len >= bounds::kMaxXpsGlyphsPerRun) {
            graphics_log("xps: glyph run longer than the bound, the rest dropped");
            cut = true;
            return false;
        }
        text_span_add_glyph(span, gid, ch, gx, gy, 0);
        return true;
    };
    std::vector<int> chars;   // the characters of one cluster

    // Either text may run out first: characters without entries use the character map and the
    // font's metrics, entries without characters get '?' as their character.
    while ((*us || *is) && !cut) {
        const char* us_before = us;
        const char* is_before = is;
        int code_count = 1, glyph_count = 1;
        if (*is) {
            is = xps_parse_cluster_mapping(is, &code_count, &glyph_count);
            if (code_count < 1) code_count = 1;
            if (glyph_count < 1) glyph_count = 1;
            if (glyph_count > bounds::kMaxXpsGlyphsPerCluster) {
                graphics_log("xps: glyph cluster asks for too many glyphs, cut to the bound");
                glyph_count = bounds::kMaxXpsGlyphsPerCluster;
            }
        }
        // The cluster's code units are UTF-16 ones: a character past U+FFFF
        // counts two.
        chars.clear();
        for (int units = 0; units < code_count && *us;) {
            int ch = 0;
            us += utf8_decode(&ch, us);
            chars.push_back(ch);
            // With "(2:1)", a single character such as U+1F600 fills the cluster by itself.
            units += ch > 0xFFFF ? 2 : 1;
        }
        // Blanks that open a cluster of more characters than glyphs are word
        // spaces that no glyph draws: items of their own where the first
        // glyph stands, as the PDF loader gives the gaps between words.
        std::size_t spaces = 0;
        if (chars.size() > std::size_t(glyph_count)) {
            // Each glyph keeps a character of its own, so at most the surplus can become spaces.
            // For "(3:1)" over " fi" the surplus is 2, but the walk stops at "f": one space, then
            // the glyph with "f", and "i" is left over.
            const std::size_t most = chars.size() - std::size_t(glyph_count);
            while (spaces < most && text_is_blank(std::uint32_t(chars[spaces])))
                ++spaces;
        }
        // Glyph g draws the character after the spaces at g; glyphs past the
        // characters repeat the last one.
        auto char_of = [&](std::size_t k) { return chars.empty() ? int('?') : chars[std::min(k, chars.size() - 1)]; };

        float gx = x, gy = y;
        for (int g = 0; g < glyph_count && !cut; ++g) {
            const int ch = char_of(spaces + std::size_t(g));
            int gid = -1;
            float u = 0, v = 0;
            if (*is)
                is = xps_parse_glyph_index(is, &gid);
            if (gid == -1)
                gid = xps_encode_font_char(f, ch);
            XpsGlyphMetrics mtx;
            xps_glyph_metrics(f, gid, &mtx);
            // Indices give metrics in hundredths of an em, so the defaults are brought to that
            // unit and a value in the entry can simply replace them. At size 12, an advance of 55
            // moves the pen by 6.6.
            float advance = sideways ? mtx.v_advance * 100 : mtx.h_advance * 100;
            if (!sideways && (bidi_level & 1))
                advance = -advance;
            if (*is) {
                is = xps_parse_glyph_metrics(is, &advance, &u, &v);
                // What no rule took ends at the entry's ';'.
                while (*is && *is != ';')
                    ++is;
                if (*is == ';')
                    ++is;
            }
            float offset = u;
            // At an odd level the glyph is set to the left of the pen by its own width: a glyph
            // half an em wide with no offset gives -50.
            if (bidi_level & 1)
                offset = -mtx.h_advance * 100 - u;
            gx = x + offset * 0.01f * size;
            // A positive v offset raises the glyph, hence the minus with y going down.
            gy = y - v * 0.01f * size;
            // A sideways glyph is turned about its origin, so the origin moves by the ascender
            // along the line and by half the glyph's width across it, which centres the glyph on
            // the line.
            if (sideways) {
                gx += size * mtx.v_origin;
                gy += 0.5f * mtx.h_advance * size;
            }
            if (g == 0)
                for (std::size_t k = 0; k < spaces && !cut; ++k)
                    add(TEXT_WORD_SPACE_GLYPH, chars[k], gx, gy);
            if (cut || !add(gid, ch, gx, gy))
                break;
            x += advance * 0.01f * size;
        }
        // Characters left over after the cluster's glyphs (the "i" of an
        // "fi" ligature) go with its last glyph.
        for (std::size_t k = spaces + std::size_t(glyph_count); k < chars.size() && !cut; ++k)
            add(-1, chars[k], gx, gy);
        // A character no rule takes would stall the walk: skip it.
        if (us == us_before && is == is_before) {
            if (*is)
                ++is;
            else if (*us)
                ++us;
        }
        if (*is)
            is = skip_blanks(is);
    }
    return span;
}
