// Scan conversion of a sorted edge list into coverage rows.

#include "raster/edge_list.h"

#include "graphics_log.h"
#include "memory.h"
#include "pixmap.h"
#include "raster/span_paint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

int floor_div(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Per-pixel coverage deltas of the row being accumulated, with the range of
// cells touched so far (outside it every delta is 0).
struct DeltaRow {
    int* deltas;
    int lo, hi; // touched cells lo..hi; lo > hi when none
};

// Adds the span [x0, x1) of one sub-row (sub-samples, already offset) to the
// per-pixel deltas: a span costs at most four additions however wide.
inline void add_span(DeltaRow& row, int x0, int x1)
{
    if (x0 >= x1)
        return;
    int* deltas = row.deltas;
    const int p0 = x0 / EDGE_AA_HSCALE, s0 = x0 % EDGE_AA_HSCALE;
    const int p1 = x1 / EDGE_AA_HSCALE, s1 = x1 % EDGE_AA_HSCALE;
    row.lo = std::min(row.lo, p0);
    row.hi = std::max(row.hi, p1 + 1);
    if (p0 == p1) {
        deltas[p0] += s1 - s0;
        deltas[p0 + 1] += s0 - s1;
    } else {
        deltas[p0] += EDGE_AA_HSCALE - s0;
        deltas[p0 + 1] += s0;
        deltas[p1] += s1 - EDGE_AA_HSCALE;
        deltas[p1 + 1] -= s1;
    }
}

// Insertion sort by current x: the active list is nearly sorted from one
// sub-row to the next, and edges that cross or leave disturb the order.
void sort_active(edge** active, int n)
{
    for (int i = 1; i < n; ++i) {
        edge* v = active[i];
        int j = i;
        while (j > 0 && active[j - 1]->x > v->x) {
            active[j] = active[j - 1];
            --j;
        }
        active[j] = v;
    }
}

} // namespace

bool edge_list_rasterize(EdgeList* list, bool even_odd, bbox clip, pixmap* dest, const unsigned char* colour)
{
    if (!colour && dest->n != 1) {
        graphics_log("raster: coverage needs a one-channel destination");
        return false;
    }
    if (list->len == 0 || list->overflowed)
        return true;
    // Keep the box inside what the edges and the destination can hold.
    clip = bbox_intersect(bbox_intersect(clip, edge_list_bounds(list)),
                          bbox{dest->x, dest->y, dest->x + dest->w, dest->y + dest->h});
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1)
        return true;

    const int xmin = floor_div(list->bbox.x0, EDGE_AA_HSCALE);
    const int xmax = floor_div(list->bbox.x1, EDGE_AA_HSCALE) + 1;
    const int xofs = xmin * EDGE_AA_HSCALE;
    const int skip = clip.x0 - xmin;
    const int width = clip.x1 - clip.x0;
    const int cells = xmax - xmin + 1;
    auto* coverage = static_cast<unsigned char*>(mem_alloc(cells));
    auto* deltas = static_cast<int*>(mem_alloc_array(cells, sizeof(int)));
    if (!coverage || !deltas) {
        std::free(coverage);
        std::free(deltas);
        return false;
    }
    std::memset(deltas, 0, sizeof(int) * cells);

    const int n = dest->n;
    DeltaRow acc{deltas, cells, -1};
    // Turns the deltas into coverage and paints the part of the row that
    // spans touched (coverage elsewhere is 0 and would change nothing).
    auto finish_row = [&](int row) {
        if (acc.lo > acc.hi)
            return;
        const int first = std::max(acc.lo, skip);
        const int end = std::min(acc.hi, skip + width); // exclusive
        int sum = 0;
        for (int i = acc.lo; i < end; ++i) {
            sum += deltas[i];
            coverage[i] = (unsigned char)((sum * 256) >> 8);
        }
        std::memset(deltas + acc.lo, 0, sizeof(int) * (acc.hi - acc.lo + 1));
        acc.lo = cells;
        acc.hi = -1;
        if (first >= end)
            return;
        unsigned char* d =
            dest->samples + (std::int64_t(row - dest->y) * dest->w + (clip.x0 + first - skip - dest->x)) * n;
        if (colour)
            span_paint_solid_masked(d, coverage + first, n, end - first, colour);
        else
            span_paint_over(d, coverage + first, 1, end - first, 255);
    };
    auto in_rows = [&](int row) { return row >= clip.y0 && row < clip.y1; };

    edge* edges = list->edges;
    int next = 0;
    int y = edges[0].y;
    int row = floor_div(y, EDGE_AA_VSCALE);
    list->alen = 0;
    bool ok = true;
    while (list->alen > 0 || next < list->len) {
        const int prow = floor_div(y, EDGE_AA_VSCALE);
        if (prow != row) {
            if (in_rows(row))
                finish_row(row);
            row = prow;
        }
        while (next < list->len && edges[next].y == y) {
            if (list->alen + 1 >= list->acap) {
                const int more = std::max(64, list->acap / 2);
                auto* grown = static_cast<edge**>(
                    mem_realloc_array(list->active, std::int64_t(list->acap) + more, sizeof(edge*)));
                if (!grown) {
                    ok = false;
                    break;
                }
                list->active = grown;
                list->acap += more;
            }
            list->active[list->alen++] = &edges[next++];
        }
        if (!ok)
            break;
        sort_active(list->active, list->alen);

        if (in_rows(prow)) {
            edge** act = list->active;
            const int na = list->alen;
            if (even_odd) {
                for (int i = 0; i + 1 < na; i += 2)
                    add_span(acc, act[i]->x - xofs, act[i + 1]->x - xofs);
            } else {
                int wind = 0, start = 0;
                for (int i = 0; i < na; ++i) {
                    const int before = wind;
                    wind += act[i]->ydir;
                    if (before == 0 && wind != 0)
                        start = act[i]->x;
                    else if (before != 0 && wind == 0)
                        add_span(acc, start - xofs, act[i]->x - xofs);
                }
            }
        }

        // Step every active edge to the next sub-row.
        for (int i = 0; i < list->alen;) {
            edge* e = list->active[i];
            if (--e->h == 0) {
                list->active[i] = list->active[--list->alen];
                continue;
            }
            e->x += e->xmove;
            e->e += e->adj_up;
            if (e->e > 0) {
                e->x += e->xdir;
                e->e -= e->adj_down;
            }
            ++i;
        }
        if (list->alen > 0)
            ++y;
        else if (next < list->len)
            y = edges[next].y;
    }
    if (ok && in_rows(row))
        finish_row(row);
    list->alen = 0;
    std::free(coverage);
    std::free(deltas);
    return ok;
}
