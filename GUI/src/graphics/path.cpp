#include "path.h"

#include "graphics_log.h"
#include "input_bounds.h"
#include "memory.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Grows the array for k more cells that do not fit (len + k > cap): to 36
// cells first, then by doubling (eightfold once large), cut to the bound.
bool path_grow(path* p, int k)
{
    const std::int64_t need = std::int64_t(p->len) + k;
    if (need > bounds::kMaxPathCells) {
        if (!p->overflowed) {
            graphics_log("graphics: path too long, its further operations dropped");
            graphics_note_cut();
        }
        p->overflowed = true;
        return false;
    }
    std::int64_t cap = p->cap < PATH_GROWTH_CELLS ? PATH_GROWTH_CELLS
                       : std::int64_t(p->cap) * (p->cap < PATH_LARGE_CELLS ? 2 : 8);
    if (cap < need)
        cap = need;
    if (cap > bounds::kMaxPathCells)
        cap = bounds::kMaxPathCells;
    void* grown = mem_realloc_array(p->items, cap, sizeof(path_item));
    if (!grown)
        return false;
    p->items = static_cast<path_item*>(grown);
    p->cap = static_cast<std::int32_t>(cap);
    return true;
}

// Makes room for k more cells and returns where they go, or null when the
// operation is dropped. A page of millions of segments comes through here
// once per segment: the cells are written through the one pointer, the count
// moved once per operation, not once per cell.
inline path_item* path_room(path* p, int k)
{
    if (p->len > p->cap - k && !path_grow(p, k))
        return nullptr;
    return p->items + p->len;
}

} // namespace

path* path_create()
{
    path* p = static_cast<path*>(mem_alloc(sizeof(path)));
    if (!p)
        return nullptr;
    p->len = 0;
    p->cap = 0;
    p->items = nullptr;
    p->current = {0, 0};
    p->subpath_start = {0, 0};
    p->overflowed = false;
    return p;
}

void path_move_to(path* p, float x, float y)
{
    path_item* c = p ? path_room(p, 3) : nullptr;
    if (!c)
        return;
    c[0].op = PATH_MOVE;
    c[1].v = x;
    c[2].v = y;
    p->len += 3;
    p->current = {x, y};
    p->subpath_start = {x, y};
}

void path_line_to(path* p, float x, float y)
{
    path_item* c = p && p->len != 0 ? path_room(p, 3) : nullptr;
    if (!c)
        return;
    c[0].op = PATH_LINE;
    c[1].v = x;
    c[2].v = y;
    p->len += 3;
    p->current = {x, y};
}

void path_curve_to(path* p, float x1, float y1, float x2, float y2, float x3, float y3)
{
    path_item* c = p && p->len != 0 ? path_room(p, 7) : nullptr;
    if (!c)
        return;
    c[0].op = PATH_CURVE;
    c[1].v = x1;
    c[2].v = y1;
    c[3].v = x2;
    c[4].v = y2;
    c[5].v = x3;
    c[6].v = y3;
    p->len += 7;
    p->current = {x3, y3};
}

void path_curve_to_start_control(path* p, float x2, float y2, float x3, float y3)
{
    if (!p || p->len == 0)
        return;
    path_curve_to(p, p->current.x, p->current.y, x2, y2, x3, y3);
}

void path_curve_to_end_control(path* p, float x1, float y1, float x3, float y3)
{
    path_curve_to(p, x1, y1, x3, y3, x3, y3);
}

void path_close(path* p)
{
    path_item* c = p && p->len != 0 ? path_room(p, 1) : nullptr;
    if (!c)
        return;
    c[0].op = PATH_CLOSE;
    ++p->len;
    p->current = p->subpath_start;
}

void path_rect(path* p, float x0, float y0, float x1, float y1)
{
    path_move_to(p, x0, y0);
    path_line_to(p, x1, y0);
    path_line_to(p, x1, y1);
    path_line_to(p, x0, y1);
    path_close(p);
}

namespace {

// Number of points that follow an operation code, or -1 for an unknown code.
int points_after(int op)
{
    switch (op) {
    case PATH_MOVE:
    case PATH_LINE:
        return 1;
    case PATH_CURVE:
        return 3;
    case PATH_CLOSE:
        return 0;
    default:
        return -1;
    }
}

// Calls visit(i) for each point of the path, `i` being the index of its x in
// the item list (y follows). Stops at an unknown code or a cut-off point list.
template <typename Visit>
void for_each_point(const path* p, Visit visit)
{
    int i = 0;
    while (i < p->len) {
        const int points = points_after(p->items[i].op);
        if (points < 0 || i + 1 + 2 * points > p->len)
            return;
        ++i;
        for (int k = 0; k < points; ++k, i += 2)
            visit(i);
    }
}

} // namespace

void path_transform(path* p, matrix m)
{
    if (!p)
        return;
    for_each_point(p, [&](int i) {
        const point q = point_transform(m, {p->items[i].v, p->items[i + 1].v});
        p->items[i].v = q.x;
        p->items[i + 1].v = q.y;
    });
    p->current = point_transform(m, p->current);
    p->subpath_start = point_transform(m, p->subpath_start);
}

rect path_bounds(const path* p, const StrokeStyle* stroke, matrix m)
{
    rect r = rect_empty;
    if (p && p->len >= 3) {
        const point first = point_transform(m, {p->items[1].v, p->items[2].v});
        r = {first.x, first.y, first.x, first.y};
        for_each_point(p, [&](int i) {
            const point q = point_transform(m, {p->items[i].v, p->items[i + 1].v});
            r.x0 = std::min(r.x0, q.x);
            r.y0 = std::min(r.y0, q.y);
            r.x1 = std::max(r.x1, q.x);
            r.y1 = std::max(r.y1, q.y);
        });
    }
    if (stroke) {
        const float w = std::max(stroke->line_width, stroke->miter_limit) * 0.5f;
        r.x0 -= w;
        r.y0 -= w;
        r.x1 += w;
        r.y1 += w;
    }
    return r;
}

void path_release(path* p)
{
    if (!p)
        return;
    std::free(p->items);
    std::free(p);
}
