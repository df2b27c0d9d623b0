#pragma once
// A path as text for comparing in tests: "M x y L x y C x1 y1 x2 y2 x y Z",
// numbers rounded to three decimals.

#include "path.h"

#include <QByteArray>
#include <QList>

#include <cmath>

inline QByteArray pathNumber(float v)
{
    const double r = std::round(double(v) * 1000.0) / 1000.0;
    return QByteArray::number(r == 0 ? 0.0 : r, 'g', 10);
}

inline QByteArray pathDump(const path* p)
{
    QByteArray out;
    for (int i = 0; p && i < p->len;) {
        const int op = p->items[i++].op;
        const char* names = "MLCZ";
        const int counts[] = {2, 2, 6, 0};
        if (!out.isEmpty())
            out += ' ';
        out += names[op];
        for (int k = 0; k < counts[op]; ++k)
            out += ' ' + pathNumber(p->items[i++].v);
    }
    return out;
}

// The operations alone, with their end points.
struct PathStep {
    int op;
    float x, y;
};

inline QList<PathStep> pathSteps(const path* p)
{
    QList<PathStep> steps;
    for (int i = 0; p && i < p->len;) {
        const int op = p->items[i++].op;
        const int n = op == PATH_CURVE ? 6 : op == PATH_CLOSE ? 0 : 2;
        PathStep s{op, 0, 0};
        if (n) {
            s.x = p->items[i + n - 2].v;
            s.y = p->items[i + n - 1].v;
        }
        i += n;
        steps.append(s);
    }
    return steps;
}
