#pragma once
// One undo or redo step of a page: copies of the objects an edit touched,
// taken before the edit, with their positions in the stacking order. The
// three vectors run in parallel; entries are matched back to the page by
// object id, so a step survives later restacking.

#include "PdfShape.h"

#include <QVector>

struct page_undo_t {
    QVector<int> indices;      // position in the page's list when recorded
    QVector<PdfShape> shapes;  // full copy of each object
    QVector<bool> added;       // the edit added this object (undo removes it)
    // One edit that changed several pages (a field shown on each) records a
    // step on each, all with the same number, and is undone and redone as
    // one; 0 for a step of one page. The opposite step keeps the number.
    int linkedEdit = 0;

    void clear()
    {
        indices.clear();
        shapes.clear();
        added.clear();
        linkedEdit = 0;
    }
    bool isEmpty() const { return indices.isEmpty(); }
    int size() const { return int(indices.size()); }
    void append(int index, const PdfShape& shape, bool wasAdded)
    {
        indices.append(index);
        shapes.append(shape);
        added.append(wasAdded);
    }
};
