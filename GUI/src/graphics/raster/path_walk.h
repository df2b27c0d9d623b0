#pragma once
// Walks the operations of a path, checking that each operation's cells are
// there; a truncated or unknown operation ends the walk.

#include "path.h"

namespace raster {

// v.move(p), v.line(p), v.curve(c1, c2, p), v.close(); v.stop() is asked
// before every operation and ends the walk when true.
template <typename Visitor>
void path_walk(const path* p, Visitor& v)
{
    const path_item* it = p->items;
    const int len = p->len;
    int i = 0;
    while (i < len && !v.stop()) {
        const int op = it[i].op;
        if (op == PATH_MOVE && i + 2 < len) {
            v.move(point{it[i + 1].v, it[i + 2].v});
            i += 3;
        } else if (op == PATH_LINE && i + 2 < len) {
            v.line(point{it[i + 1].v, it[i + 2].v});
            i += 3;
        } else if (op == PATH_CURVE && i + 6 < len) {
            v.curve(point{it[i + 1].v, it[i + 2].v}, point{it[i + 3].v, it[i + 4].v},
                    point{it[i + 5].v, it[i + 6].v});
            i += 7;
        } else if (op == PATH_CLOSE) {
            v.close();
            i += 1;
        } else {
            break;
        }
    }
}

// True when the path is empty or begins with a move.
inline bool path_starts_well(const path* p)
{
    return p->len == 0 || p->items[0].op == PATH_MOVE;
}

} // namespace raster
