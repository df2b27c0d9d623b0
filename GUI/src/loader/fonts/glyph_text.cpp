/*
 * Turns a glyph id into the characters it reads as, asking the font's ToUnicode map first and its
 * cid_to_ucs table second. Both sources pass through glyph_text_from_values, which joins surrogate
 * pairs, drops what is no character and spells out ligatures through append.
 * glyph_text_or_stand_in runs that lookup and, when it yields nothing, stores one substitute, so
 * its count is at least 1 even where the stored value is 0.
 */
#include "glyph_text.h"

#include "font_record.h"
#include "glyph_names.h"

namespace {

bool isHigh(int v) { return v >= 0xD800 && v <= 0xDBFF; }
bool isLow(int v) { return v >= 0xDC00 && v <= 0xDFFF; }

// Appends c (a ligature as its letters); false when out is full.
bool append(std::uint32_t c, std::uint32_t* out, int* n)
{
    std::uint32_t letters[3];
    const int k = ligature_letters(c, letters);
    if (k == 0) {
        letters[0] = c;
    }
    const int count = k == 0 ? 1 : k;
    // Checked for the whole ligature before the first letter is stored, so one is never cut in
    // half.
    if (*n + count > GLYPH_TEXT_MAX)
        return false;
    for (int i = 0; i < count; ++i)
        out[(*n)++] = letters[i];
    return true;
}

} // namespace

int glyph_text_from_values(const int* values, int count, std::uint32_t out[GLYPH_TEXT_MAX])
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int v = values[i];
        std::uint32_t c = 0;
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHigh(v) && i + 1 < count && isLow(values[i + 1])) {
            c = 0x10000u + (std::uint32_t(v - 0xD800) << 10) + std::uint32_t(values[i + 1] - 0xDC00);
            ++i;
        } else if (v > 0 && v <= 0x10FFFF && !isHigh(v) && !isLow(v)) {
            c = std::uint32_t(v);
        }
        if (c != 0 && !append(c, out, &n))
            break;
    }
    return n;
}

int glyph_text(const font_record* f, int cid, std::uint32_t out[GLYPH_TEXT_MAX])
{
    if (f->to_unicode) {
        int values[CMAP_MAX_MULTI];
        const int count = cmap_lookup_full(f->to_unicode, unsigned(cid), values);
        // The map has the last word once it lists the glyph: if all its values are dropped the
        // result is 0, and cid_to_ucs is not asked.
        if (count > 0)
            return glyph_text_from_values(values, count, out);
    }
    if (cid >= 0 && cid < f->cid_to_ucs_len && f->cid_to_ucs[cid]) {
        const int v = int(f->cid_to_ucs[cid] <= 0x10FFFF ? f->cid_to_ucs[cid] : 0);
        return glyph_text_from_values(&v, 1, out);
    }
    return 0;
}

namespace {

bool printable(std::uint32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF)
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    // Noncharacters: U+FDD0..U+FDEF and the last two of every plane.
    return !(c >= 0xFDD0 && c <= 0xFDEF) && (c & 0xFFFE) != 0xFFFE;
}

std::uint32_t standIn(const font_record* f, int cid)
{
    constexpr std::uint32_t kQuestion = 0x3F;
    if (f->to_unicode) {
        int values[CMAP_MAX_MULTI];
        // Reached only after glyph_text found nothing, so values here are ones it dropped.
        if (cmap_lookup_full(f->to_unicode, unsigned(cid), values) > 0)
            return kQuestion;
    }
    // A ToUnicode map that leaves the glyph out gives it no text: other
    // readers read nothing for it, not its number.
    if (f->code_text == CodeTextUnicode && f->to_unicode)
        return 0;
    std::uint32_t c = 0;
    if (f->code_text == CodeTextUnicode && cid >= 0) {
        c = std::uint32_t(cid);
    } else if (f->code_text == CodeTextWinAnsi && cid >= 0 && cid < 256 && kWinAnsiEncoding[cid]) {
        c = agl_lookup(kWinAnsiEncoding[cid]);
    }
    // A c still 0 fails printable and so becomes "?" too.
    return printable(c) ? c : kQuestion;
}

} // namespace

int glyph_text_or_stand_in(const font_record* f, int cid, std::uint32_t out[GLYPH_TEXT_MAX])
{
    const int count = glyph_text(f, cid, out);
    if (count > 0)
        return count;
    out[0] = standIn(f, cid);
    return 1;
}
