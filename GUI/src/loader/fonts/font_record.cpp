/*
 * Creates, counts and frees font records and answers which glyph a CID draws and how wide it is. A
 * loader appends metric ranges and must sort them before the first width is asked, because they
 * are found by halving. Glyph queries turn the CID into a glyph number with font_cid_to_gid and
 * then load that glyph through FreeType, overwriting the face's glyph slot. Widths read from the
 * face are kept in the record, so even a query may change it.
 */
#include "font_record.h"

#include "input_bounds.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The items are moved by realloc as raw bytes, so T must be trivially copyable. If realloc fails,
// the old array stays with the record and is still freed by it.
template <typename T>
void appendMetric(T*& items, std::int32_t& count, std::int32_t& capacity, const T& m)
{
    if (count >= bounds::kMaxFontMetricRanges)
        return;
    if (count + 1 >= capacity) {
        // Geometric growth: a /W array of many single entries costs
        // logarithmically many reallocations.
        const int next = capacity < 16 ? 16 : capacity * 2;
        void* p = std::realloc(items, size_t(next) * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        items = static_cast<T*>(p);
        capacity = next;
    }
    items[count++] = m;
}

// Needs ranges sorted by lo. Where ranges overlap, the one returned depends on where the halving
// lands, not on which was added first.
template <typename T>
const T* findMetric(const T* items, int count, int cid)
{
    int l = 0, r = count - 1;
    while (l <= r) {
        const int m = (l + r) / 2;
        if (cid < items[m].lo) r = m - 1;
        else if (cid > items[m].hi) l = m + 1;
        else return &items[m];
    }
    return nullptr;
}

// Clamping stops large numbers from wrapping: 65536 would otherwise turn into CID 0.
std::uint16_t clampCid(int v)
{
    return std::uint16_t(std::clamp(v, 0, 0xFFFF));
}

std::int16_t clamp16(int v)
{
    return std::int16_t(std::clamp(v, -32768, 32767));
}

} // namespace

font_record* font_record_create()
{
    auto* f = static_cast<font_record*>(std::calloc(1, sizeof(font_record)));
    if (!f)
        throw std::bad_alloc();
    f->refs = 1;
    // These are the PDF defaults, covering every CID: one em wide, and for vertical writing an
    // origin 880 above the baseline with an advance of 1000 downwards.
    f->default_hmetric = {0, 0xFFFF, 1000};
    f->default_vmetric = {0, 0xFFFF, 0, 880, -1000};
    return f;
}

font_record* font_record_retain(font_record* f)
{
    if (f)
        ++f->refs;
    return f;
}

void font_record_release(font_record* f)
{
    if (!f || --f->refs > 0)
        return;
    font_release(f->font);
    drop_cmap(f->encoding);
    drop_cmap(f->glyph_cmap);
    drop_cmap(f->to_unicode);
    std::free(f->cid_to_gid);
    std::free(f->cid_to_ucs);
    std::free(f->face_widths);
    std::free(f->hmetrics);
    std::free(f->vmetrics);
    type3_font_release(f->type3);
    std::free(f);
}

namespace {

std::int64_t cmapBytes(const cmap_table* c)
{
    if (!c || c->refs < 0)
        return 0;
    // Capacities are used rather than counts, since they are what was allocated.
    return std::int64_t(sizeof(cmap_table)) + std::int64_t(c->range_capacity) * std::int64_t(sizeof(cmap_range))
           + std::int64_t(c->table_capacity) * std::int64_t(sizeof(std::uint16_t));
}

} // namespace

std::int64_t font_record_bytes(const font_record* f)
{
    if (!f)
        return 0;
    std::int64_t n = sizeof(font_record);
    if (f->font)
        n += std::int64_t(sizeof(font)) + f->font->ft_size;
    n += cmapBytes(f->encoding) + cmapBytes(f->glyph_cmap) + cmapBytes(f->to_unicode);
    n += std::int64_t(f->cid_to_gid_len + f->cid_to_ucs_len + f->face_widths_len)
         * std::int64_t(sizeof(std::uint16_t));
    n += std::int64_t(f->hmetric_capacity) * std::int64_t(sizeof(hmetric));
    n += std::int64_t(f->vmetric_capacity) * std::int64_t(sizeof(vmetric));
    return n;
}

// The kind follows the outline format, not the container: an OpenType font with CFF outlines
// reports "CFF" and so counts as Type 1.
FontKind font_kind_from_face(FT_Face face)
{
    if (!face)
        return FontKindUnknown;
    const char* format = FT_Get_Font_Format(face);
    if (!format)
        return FontKindUnknown;
    if (std::strcmp(format, "TrueType") == 0)
        return FontKindTrueType;
    if (std::strcmp(format, "Type 1") == 0 || std::strcmp(format, "CFF") == 0
        || std::strcmp(format, "CID Type 1") == 0)
        return FontKindType1;
    return FontKindUnknown;
}

unsigned face_char_index(FT_Face face, unsigned code)
{
    if (!face)
        return 0;
    unsigned g = FT_Get_Char_Index(face, code);
    // Symbolic TrueType fonts often place their glyphs from U+F000 on, so code 0x41 is tried again
    // as 0xF041.
    if (g == 0)
        g = FT_Get_Char_Index(face, code + 0xF000);
    // U+22EF is the midline ellipsis; the ordinary ellipsis stands in for it.
    if (g == 0 && code == 0x22EF)
        g = FT_Get_Char_Index(face, 0x2026);
    return g;
}

unsigned font_cid_to_gid(const font_record* f, int cid)
{
    if (!f->font || !f->font->ft_face)
        return unsigned(cid);
    // The glyph CMap takes precedence over cid_to_gid. A CID it does not map gives glyph 0 and
    // does not fall through to the table or to the identity below.
    if (f->glyph_cmap) {
        const int u = cmap_lookup(f->glyph_cmap, unsigned(cid));
        return u < 0 ? 0u : face_char_index(f->font->ft_face, unsigned(u));
    }
    if (f->cid_to_gid) {
        // A CID past a short table has no entry: the missing glyph.
        return cid >= 0 && cid < f->cid_to_gid_len ? f->cid_to_gid[cid] : 0u;
    }
    return unsigned(cid);
}

int glyph_advance(font_record* f, int code)
{
    if (!f->font || !f->font->ft_face)
        return 0;
    const unsigned gid = font_cid_to_gid(f, code);
    // Without hinting the advance is not rounded to whole pixels. The transform is ignored so that
    // it cannot alter the measure.
    if (FT_Load_Glyph(f->font->ft_face, gid, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM))
        return 0;
    // Scaled advances count 64ths of a pixel. With the em set to 1000 of these units the number is
    // already in thousandths; at another face size it would not be.
    return int(f->font->ft_face->glyph->advance.x);
}

int font_face_width(font_record* f, int cid)
{
    FT_Face face = f->font ? f->font->ft_face : nullptr;
    if (!face || face->units_per_EM == 0 || cid < 0)
        return -1;
    if (cid > 0xFFFF)
        return -1;
    if (cid >= f->face_widths_len) {
        // Grown in steps of 256 CIDs as they are first shown.
        const int length = std::min(0x10000, (cid / 256 + 1) * 256);
        auto* grown = static_cast<std::uint16_t*>(std::realloc(f->face_widths, size_t(length) * sizeof(std::uint16_t)));
        if (!grown)
            return -1;
        // Zero marks a width not read yet, and realloc leaves the new part undefined. CID 300
        // makes the array 512 entries long.
        std::memset(grown + f->face_widths_len, 0, size_t(length - f->face_widths_len) * sizeof(std::uint16_t));
        f->face_widths = grown;
        f->face_widths_len = length;
    }
    std::uint16_t& known = f->face_widths[cid];
    if (known == 0) {
        // Unscaled, so that the size the face is set to plays no part.
        const unsigned gid = font_cid_to_gid(f, cid);
        int width = 0xFFFF;
        if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP
                                         | FT_LOAD_IGNORE_TRANSFORM) == 0) {
            const double w = double(face->glyph->advance.x) * 1000.0 / face->units_per_EM;
            // One is added so that a width of 0 differs from an unread entry: an advance of 1229
            // at 2048 units per em is 600.1 and is kept as 601. The clamp to 65533 holds the
            // largest stored width at 65534, below the failure mark 0xFFFF.
            width = std::isfinite(w) ? int(std::lround(std::clamp(w, 0.0, 65533.0))) + 1 : 0xFFFF;
        }
        known = std::uint16_t(width);
    }
    // Failure is kept like a width, so a glyph that does not load is not tried again.
    return known == 0xFFFF ? -1 : int(known) - 1;
}

int font_document_width(font_record* f, int cid)
{
    const int width = font_hmetric(f, cid).width;
    const int own = font_face_width(f, cid);
    // A document width of 600 against 601 in the face gives 0, against 550 it gives 600. A face
    // width of -1 leaves nothing to compare with and gives 0.
    return own >= 0 && std::abs(width - own) > 1 ? width : 0;
}

void font_add_hmetric(font_record* f, int lo, int hi, int width)
{
    appendMetric(f->hmetrics, f->hmetric_count, f->hmetric_capacity, hmetric{clampCid(lo), clampCid(hi), width});
}

void font_add_vmetric(font_record* f, int lo, int hi, int x, int y, int width)
{
    appendMetric(f->vmetrics, f->vmetric_count, f->vmetric_capacity,
                 vmetric{clampCid(lo), clampCid(hi), clamp16(x), clamp16(y), clamp16(width)});
}

void font_sort_hmetrics(font_record* f)
{
    // Being stable, the sort leaves ranges with the same lo in the order they were added. A font
    // without such metrics has a null array and is skipped.
    if (f->hmetrics)
        std::stable_sort(f->hmetrics, f->hmetrics + f->hmetric_count,
                         [](const hmetric& a, const hmetric& b) { return a.lo < b.lo; });
}

void font_sort_vmetrics(font_record* f)
{
    if (f->vmetrics)
        std::stable_sort(f->vmetrics, f->vmetrics + f->vmetric_count,
                         [](const vmetric& a, const vmetric& b) { return a.lo < b.lo; });
}

hmetric font_hmetric(const font_record* f, int cid)
{
    const hmetric* m = findMetric(f->hmetrics, f->hmetric_count, cid);
    return m ? *m : f->default_hmetric;
}

vmetric font_vmetric(const font_record* f, int cid)
{
    const vmetric* m = findMetric(f->vmetrics, f->vmetric_count, cid);
    if (m)
        return *m;
    vmetric v = f->default_vmetric;
    // A CID without a vertical entry has its origin centred over its horizontal width: width 600
    // gives x = 300.
    v.x = clamp16(font_hmetric(f, cid).width / 2);
    return v;
}
