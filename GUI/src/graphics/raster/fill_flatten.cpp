// Flattening a filled path into the edge list.

#include "raster/bezier_flatten.h"
#include "raster/edge_list.h"

#include "path.h"

namespace {

// The pen stays in path coordinates and both ends of a line are transformed as it is added, so
// comparisons with the subpath's start use the untransformed values.
struct FillFlattener {
    EdgeList* list;
    matrix m;
    point current{0, 0};

    void line_to(point p)
    {
        const point a = point_transform(m, current);
        const point b = point_transform(m, p);
        edge_list_add_line(list, a.x, a.y, b.x, b.y);
        current = p;
    }
    // Lets the flattener itself be handed to bezier_flatten as the receiver of the curve's points.
    void operator()(point p) { line_to(p); }
};

bool same(point a, point b) { return a.x == b.x && a.y == b.y; }

} // namespace

void path_fill_flatten(EdgeList* list, const path* p, matrix m, float flatness)
{
    FillFlattener f{list, m};
    point start{0, 0};
    const path_item* it = p->items;
    int i = 0;
    const int len = p->len;
    while (i < len && !list->overflowed) {
        const int op = it[i].op;
        // An operation is taken only when its coordinate cells are there: a move at i needs i + 2
        // below len.
        if (op == PATH_MOVE && i + 2 < len) {
            if (!same(f.current, start))
                f.line_to(start); // every subpath is closed for filling
            start = f.current = {it[i + 1].v, it[i + 2].v};
            i += 3;
        } else if (op == PATH_LINE && i + 2 < len) {
            f.line_to({it[i + 1].v, it[i + 2].v});
            i += 3;
        } else if (op == PATH_CURVE && i + 6 < len) {
            const point c1{it[i + 1].v, it[i + 2].v}, c2{it[i + 3].v, it[i + 4].v}, e{it[i + 5].v, it[i + 6].v};
            raster::bezier_flatten(f.current, c1, c2, e, flatness, 0, f);
            i += 7;
        } else if (op == PATH_CLOSE) {
            f.line_to(start);
            i += 1;
        } else {
            break; // a malformed cell ends the walk
        }
    }
    // The last subpath has no later move to close it; after an explicit close the points already
    // agree and nothing is added.
    if (!same(f.current, start))
        f.line_to(start);
}
