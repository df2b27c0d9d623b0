/*
 * Turns rows that name their place relative to an earlier row into a flat pre-order list, first
 * settling parents and children by row number, then walking that tree with an explicit stack, and
 * linking siblings once every position is known.
 */
#include "OutlineRecords.h"

#include <QHash>

QVector<pdf_outline_item_t> outlineFromRows(const QVector<OutlineRow>& rows)
{
    // The tree the rows describe: each row's parent (-1 top level) and
    // children in the order they were added.
    const int count = int(rows.size());
    QVector<int> parentOf(count, -1);
    QVector<QVector<int>> children(count);
    QVector<int> topLevel;
    for (int i = 0; i < count; ++i) {
        const OutlineRow& row = rows[i];
        // Only an earlier row counts, so its parent is already settled and no cycle can form;
        // otherwise the row becomes top-level.
        const int reference = row.reference >= 0 && row.reference < i ? row.reference : -1;
        // With row 1 under row 0, a row referring to 1 gets parent 1 in mode 1, else parent 0.
        const int parent = row.mode == 1 ? reference : (reference >= 0 ? parentOf[reference] : -1);
        parentOf[i] = parent;
        if (parent >= 0)
            children[parent].append(i);
        else
            topLevel.append(i);
    }

    QVector<pdf_outline_item_t> outline;
    outline.reserve(count);
    QVector<int> position(count, -1);
    struct Visit {
        int row;
        int parentLevel;
    };
    QVector<Visit> stack;
    // Pushed last to first, since takeLast pops the end.
    for (int i = int(topLevel.size()) - 1; i >= 0; --i)
        stack.append({topLevel[i], -1});
    while (!stack.isEmpty()) {
        const Visit v = stack.takeLast();
        pdf_bookmarks b = rows[v.row].bookmark;
        if (b.level == -1)
            b.level = v.parentLevel + 1;
        pdf_outline_item_t e;
        e.text = b.title;
        e.bookmark = b;
        e.childCount = int(children[v.row].size());
        // Taken before the append: an entry landing at 4 has its first child, popped next, at 5.
        e.firstChild = e.childCount > 0 ? int(outline.size()) + 1 : -1;
        position[v.row] = int(outline.size());
        outline.append(e);
        const QVector<int>& kids = children[v.row];
        for (int i = int(kids.size()) - 1; i >= 0; --i)
            stack.append({kids[i], b.level});
    }
    // Sibling links: the entry after each among its parent's children (or
    // among the top-level entries).
    auto link = [&](const QVector<int>& siblings) {
        for (int i = 0; i + 1 < siblings.size(); ++i)
            outline[position[siblings[i]]].nextSibling = position[siblings[i + 1]];
    };
    link(topLevel);
    for (const QVector<int>& kids : children)
        link(kids);
    return outline;
}
