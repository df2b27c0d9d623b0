#pragma once
// Whether two outlines are the same drawing: one shared record, or the same
// elements at the same points.

#include "PdfShape.h"

#include <QPainterPath>

// True when `a` and `b` are one record, or hold the same elements at the
// same points, at most `maxElements` of them (more compare as different),
// and, with `compareRule`, the same fill rule.
inline bool samePathElements(const QPainterPath& a, const QPainterPath& b, bool compareRule, int maxElements)
{
    if (samePathRecord(a, b))
        return true;
    const int n = a.elementCount();
    if (n != b.elementCount() || n > maxElements || (compareRule && a.fillRule() != b.fillRule()))
        return false;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element x = a.elementAt(i);
        const QPainterPath::Element y = b.elementAt(i);
        if (x.type != y.type || x.x != y.x || x.y != y.y)
            return false;
    }
    return true;
}
