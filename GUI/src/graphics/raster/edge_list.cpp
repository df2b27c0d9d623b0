#include "raster/edge_list.h"

#include "input_bounds.h"
#include "graphics_log.h"
#include "memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kEdgeGrowth = 512;
constexpr int kActiveGrowth = 64;
constexpr ::bbox kEmptyExtent = {EDGE_COORD_LIMIT, EDGE_COORD_LIMIT, -EDGE_COORD_LIMIT, -EDGE_COORD_LIMIT};

void mark_overflow(EdgeList* list, const char* why)
{
    if (!list->overflowed)
        graphics_log(why);
    list->overflowed = true;
}

void add_edge(EdgeList* list, int x0, int y0, int x1, int y1)
{
    if (y0 == y1 || list->overflowed)
        return;
    int ydir = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        ydir = -1;
    }
    if (list->len >= bounds::kMaxRasterEdges) {
        mark_overflow(list, "raster: too many edges, fill dropped");
        return;
    }
    if (list->len + 1 >= list->cap) {
        // At least 512 more, and half as many again once the list is large,
        // so that a long outline does not copy the array for every 512 edges.
        const int more = std::max(kEdgeGrowth, list->cap / 2);
        auto* grown = static_cast<edge*>(mem_realloc_array(list->edges, std::int64_t(list->cap) + more, sizeof(edge)));
        if (!grown) {
            mark_overflow(list, "raster: cannot grow the edge list, fill dropped");
            return;
        }
        list->edges = grown;
        list->cap += more;
    }
    ::bbox& b = list->bbox;
    b.x0 = std::min({b.x0, x0, x1});
    b.x1 = std::max({b.x1, x0, x1});
    b.y0 = std::min(b.y0, y0);
    b.y1 = std::max(b.y1, y1);

    edge& ed = list->edges[list->len++];
    const int dy = y1 - y0;
    const int dx = x1 - x0;
    const int width = std::abs(dx);
    ed.xdir = dx > 0 ? 1 : -1;
    ed.ydir = ydir;
    ed.x = x0;
    ed.y = y0;
    ed.h = dy;
    ed.adj_down = dy;
    ed.e = dx >= 0 ? 0 : 1 - dy;
    if (dy >= width) {
        ed.xmove = 0;
        ed.adj_up = width;
    } else {
        ed.xmove = (width / dy) * ed.xdir;
        ed.adj_up = width % dy;
    }
}

// The other coordinate where the segment (a0, b0) - (a1, b1) meets b = v,
// with the product formed in 64 bits and the division truncating.
int crossing(int a0, int b0, int a1, int b1, int v, bool end_out)
{
    if (end_out)
        return int(a0 + std::int64_t(a1 - a0) * (v - b0) / (b1 - b0));
    return int(a1 + std::int64_t(a0 - a1) * (v - b1) / (b0 - b1));
}

int to_subsample(float v, int scale)
{
    const double s = std::floor(double(v) * scale);
    if (s < -EDGE_COORD_LIMIT)
        return -EDGE_COORD_LIMIT;
    if (s > EDGE_COORD_LIMIT)
        return EDGE_COORD_LIMIT;
    return int(s);
}

} // namespace

EdgeList* edge_list_create()
{
    auto* list = static_cast<EdgeList*>(mem_alloc(sizeof(EdgeList)));
    if (!list)
        return nullptr;
    list->edges = static_cast<edge*>(mem_alloc_array(kEdgeGrowth, sizeof(edge)));
    list->active = static_cast<edge**>(mem_alloc_array(kActiveGrowth, sizeof(edge*)));
    if (!list->edges || !list->active) {
        std::free(list->edges);
        std::free(list->active);
        std::free(list);
        return nullptr;
    }
    list->clip = kEmptyExtent;
    list->bbox = kEmptyExtent;
    list->cap = kEdgeGrowth;
    list->len = 0;
    list->acap = kActiveGrowth;
    list->alen = 0;
    list->overflowed = false;
    return list;
}

void edge_list_reset(EdgeList* list, bbox clip)
{
    // The box is scaled in 64 bits and kept within the coordinate range, so
    // a very large (or infinite) scissor cannot overflow.
    auto scaled = [](std::int32_t v, int scale) {
        return int(std::clamp<std::int64_t>(std::int64_t(v) * scale, -EDGE_COORD_LIMIT, EDGE_COORD_LIMIT));
    };
    if (bbox_is_infinite(clip))
        list->clip = {-EDGE_COORD_LIMIT, -EDGE_COORD_LIMIT, EDGE_COORD_LIMIT, EDGE_COORD_LIMIT};
    else
        list->clip = {scaled(clip.x0, EDGE_AA_HSCALE), scaled(clip.y0, EDGE_AA_VSCALE),
                      scaled(clip.x1, EDGE_AA_HSCALE), scaled(clip.y1, EDGE_AA_VSCALE)};
    list->bbox = kEmptyExtent;
    list->len = 0;
    list->alen = 0;
    list->overflowed = false;
}

void edge_list_release(EdgeList* list)
{
    if (!list)
        return;
    std::free(list->active);
    std::free(list->edges);
    std::free(list);
}

void edge_list_overflow(EdgeList* list, const char* why)
{
    mark_overflow(list, why);
}

void edge_list_add_line(EdgeList* list, float fx0, float fy0, float fx1, float fy1)
{
    if (std::isnan(fx0) || std::isnan(fy0) || std::isnan(fx1) || std::isnan(fy1))
        return;
    int x0 = to_subsample(fx0, EDGE_AA_HSCALE), y0 = to_subsample(fy0, EDGE_AA_VSCALE);
    int x1 = to_subsample(fx1, EDGE_AA_HSCALE), y1 = to_subsample(fy1, EDGE_AA_VSCALE);
    const ::bbox& c = list->clip;

    // Rows: whatever lies above or below the clip is dropped.
    {
        const bool out0 = y0 < c.y0, out1 = y1 < c.y0;
        if (out0 && out1)
            return;
        if (out0 != out1) {
            const int x = crossing(x0, y0, x1, y1, c.y0, out1);
            if (out1) { x1 = x; y1 = c.y0; } else { x0 = x; y0 = c.y0; }
        }
    }
    {
        const bool out0 = y0 > c.y1, out1 = y1 > c.y1;
        if (out0 && out1)
            return;
        if (out0 != out1) {
            const int x = crossing(x0, y0, x1, y1, c.y1, out1);
            if (out1) { x1 = x; y1 = c.y1; } else { x0 = x; y0 = c.y1; }
        }
    }
    // Columns: what lies outside is pressed onto the limit, keeping its
    // winding over the rows it spans.
    {
        const bool out0 = x0 < c.x0, out1 = x1 < c.x0;
        if (out0 && out1) {
            add_edge(list, c.x0, y0, c.x0, y1);
            return;
        }
        if (out0 != out1) {
            const int y = crossing(y0, x0, y1, x1, c.x0, out1);
            if (out0) {
                add_edge(list, c.x0, y0, c.x0, y);
                x0 = c.x0; y0 = y;
            } else {
                add_edge(list, c.x0, y, c.x0, y1);
                x1 = c.x0; y1 = y;
            }
        }
    }
    {
        const bool out0 = x0 > c.x1, out1 = x1 > c.x1;
        if (out0 && out1) {
            add_edge(list, c.x1, y0, c.x1, y1);
            return;
        }
        if (out0 != out1) {
            const int y = crossing(y0, x0, y1, x1, c.x1, out1);
            if (out0) {
                add_edge(list, c.x1, y0, c.x1, y);
                x0 = c.x1; y0 = y;
            } else {
                add_edge(list, c.x1, y, c.x1, y1);
                x1 = c.x1; y1 = y;
            }
        }
    }
    add_edge(list, x0, y0, x1, y1);
}

namespace {

// Shell sort with the 3g + 1 gaps; a single insertion pass for short runs.
template <typename T, typename Key>
void shell_sort(T* a, int n, Key key)
{
    int gap = 1;
    if (n > 13) {
        while (gap < n)
            gap = 3 * gap + 1;
        gap /= 3;
        gap /= 3;
    }
    for (;;) {
        for (int i = gap; i < n; ++i) {
            T v = a[i];
            const int k = key(v);
            int j = i;
            while (j >= gap && key(a[j - gap]) > k) {
                a[j] = a[j - gap];
                j -= gap;
            }
            a[j] = v;
        }
        if (gap == 1)
            break;
        gap /= 3;
        if (gap < 1)
            gap = 1;
    }
}

int floor_div(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

void edge_list_sort(EdgeList* list)
{
    shell_sort(list->edges, list->len, [](const edge& e) { return e.y; });
}

bbox edge_list_bounds(const EdgeList* list)
{
    if (list->len == 0 || list->overflowed)
        return {0, 0, 0, 0};
    return {floor_div(list->bbox.x0, EDGE_AA_HSCALE), floor_div(list->bbox.y0, EDGE_AA_VSCALE),
            floor_div(list->bbox.x1, EDGE_AA_HSCALE) + 1, floor_div(list->bbox.y1, EDGE_AA_VSCALE) + 1};
}

bool edge_list_is_rectangle(const EdgeList* list)
{
    if (list->len != 2)
        return false;
    const edge& a = list->edges[0];
    const edge& b = list->edges[1];
    return a.y == b.y && a.h == b.h && a.xmove == 0 && a.adj_up == 0 && b.xmove == 0 && b.adj_up == 0;
}
