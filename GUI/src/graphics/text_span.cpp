/*
 * Keeps runs of positioned glyphs that share a font and a text matrix. A span starts empty, grows
 * as glyphs are added, and can be measured on the device or cloned. Each span holds one font
 * reference and its own item array, so a clone and its source are released independently.
 */
#include "text_span.h"

#include "graphics_log.h"
#include "input_bounds.h"
#include "memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

text_span* text_span_create(font* f, matrix text_matrix, int writing_mode)
{
    text_span* span = static_cast<text_span*>(mem_alloc(sizeof(text_span)));
    if (!span)
        return nullptr;
    span->font = font_retain(f);
    span->text_matrix = text_matrix;
    span->writing_mode = writing_mode;
    span->len = 0;
    span->cap = 0;
    span->items = nullptr;
    span->type3_mark = 0;
    return span;
}

void text_span_add_glyph(text_span* span, int glyph_id, int unicode, float x, float y, float advance)
{
    if (!span)
        return;
    // Grow only when the new item would not fit.
    if (span->len + 1 > span->cap) {
        // Computed in 64 bits so that the sum cannot overflow.
        const std::int64_t cap = std::int64_t(span->cap) + TEXT_SPAN_GROWTH_ITEMS;
        if (span->len + 1 > bounds::kMaxTextSpanItems) {
            graphics_log("graphics: text run too long, glyph dropped");
            graphics_note_cut();
            return;
        }
        void* grown = mem_realloc_array(span->items, cap, sizeof(text_item));
        if (!grown)
            return;
        // Stored only on success; when growing fails, the glyph is dropped and the span keeps its
        // earlier items and capacity.
        span->items = static_cast<text_item*>(grown);
        span->cap = static_cast<std::int32_t>(cap);
    }
    text_item& item = span->items[span->len++];
    item.x = x;
    item.y = y;
    item.advance = advance;
    item.glyph_id = glyph_id;
    item.unicode = unicode;
}

rect text_span_bounds(const text_span* span, matrix ctm)
{
    if (!span || span->len == 0)
        return rect_empty;

    // P: the glyph origins on the device.
    rect origins = {span->items[0].x, span->items[0].y, span->items[0].x, span->items[0].y};
    for (int i = 1; i < span->len; ++i) {
        origins.x0 = std::min(origins.x0, span->items[i].x);
        origins.y0 = std::min(origins.y0, span->items[i].y);
        origins.x1 = std::max(origins.x1, span->items[i].x);
        origins.y1 = std::max(origins.y1, span->items[i].y);
    }
    const rect p = rect_transform(ctm, origins);

    // F: the font box in ems under the text matrix and ctm, without their
    // translation. A side that comes out exactly 0 (no box, or a box that
    // touches the origin) is taken as five units either way.
    matrix m = matrix_multiply(span->text_matrix, ctm);
    // The glyph origins already carry the position, so a translation left in here would be counted
    // twice.
    m.e = 0;
    m.f = 0;
    rect box = span->font ? span->font->bbox : rect_empty;
    // The font box is in thousandths of an em: 750 becomes 0.75.
    box = {box.x0 * 0.001f, box.y0 * 0.001f, box.x1 * 0.001f, box.y1 * 0.001f};
    rect f = rect_transform_plain(m, box);
    if (f.x0 == 0) f.x0 = -5;
    if (f.y0 == 0) f.y0 = -5;
    if (f.x1 == 0) f.x1 = 5;
    if (f.y1 == 0) f.y1 = 5;

    rect r;
    r.x0 = p.x0 + f.x0 - 2;
    r.x1 = p.x1 + f.x1 + 3;
    if (ctm.d > 0) {
        // Widens both ends by the full height of the box. With f.y0 = -2 and f.y1 = 8, the top
        // moves by -12 and the bottom by 13, margins included.
        r.y0 = p.y0 + f.y0 - f.y1 - 2;
        r.y1 = p.y1 + f.y1 - f.y0 + 3;
    } else {
        r.y0 = p.y0 + 2 * f.y0 - 2;
        r.y1 = p.y1 + 2 * f.y1 + 3;
    }
    return r;
}

text_span* text_span_clone(const text_span* span)
{
    if (!span)
        return nullptr;
    text_span* copy = static_cast<text_span*>(mem_alloc(sizeof(text_span)));
    if (!copy)
        return nullptr;
    *copy = *span;
    // The copied array has no spare room, so the first glyph added to a clone makes it grow.
    copy->cap = span->len;
    copy->items = nullptr;
    if (span->len > 0) {
        copy->items = static_cast<text_item*>(mem_alloc_array(span->len, sizeof(text_item)));
        if (!copy->items) {
            std::free(copy);
            return nullptr;
        }
        std::memcpy(copy->items, span->items, sizeof(text_item) * span->len);
    }
    // Taken last, so the failure path above can free the record without giving back a font
    // reference.
    font_retain(copy->font);
    return copy;
}

void text_span_release(text_span* span)
{
    if (!span)
        return;
    font_release(span->font);
    std::free(span->items);
    std::free(span);
}
