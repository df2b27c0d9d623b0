// The page operations of the Document menu on the model's page list:
// delete, rotate, move and insert blank pages. Each first ends the edits a
// view still holds (endOpenEdits), and keeps the GoTo targets on their
// pages (PageRetarget.h); a view with its own page list (the Document)
// supplies the list's steps through movePageInList and removePageAt.

#include "DocumentModel.h"

#include "GoToView.h"
#include "PageRetarget.h"

#include <algorithm>

QVector<int> DocumentModel::pageIds() const
{
    QVector<int> ids;
    const int n = pageCount();
    ids.reserve(n);
    for (int i = 0; i < n; ++i)
        ids.append(pageModel(i)->pageId);
    return ids;
}

void DocumentModel::retargetDestinations(const QVector<int>& idsBefore)
{
    const PageRenumbering renumbering = renumberingByIds(idsBefore, pageIds());
    if (isIdentity(renumbering))
        return;
    const QSet<int> known(idsBefore.cbegin(), idsBefore.cend());
    for (int i = 0, n = pageCount(); i < n; ++i) {
        PageModel* p = pageModel(i);
        if (known.contains(p->pageId))
            retargetPage(*p, renumbering);
    }
    retargetOutline(m_outline, renumbering);
    emit pagesRenumbered(renumbering);
}

void DocumentModel::movePageInList(int from, int to)
{
    m_pages.move(from, to);
}

void DocumentModel::removePageAt(int index)
{
    delete m_pages.takeAt(index);
    if (m_currentPage >= m_pages.size())
        m_currentPage = int(m_pages.size()) - 1;
}

void DocumentModel::deletePageRange(int from, int to)
{
    endOpenEdits();
    const QVector<int> before = pageIds();
    // The following pages move down: the range goes by deleting at `from`.
    for (int k = from; k <= to; ++k) {
        if (from >= 0 && from < pageCount())
            removePageAt(from);
    }
    retargetDestinations(before);
}

void DocumentModel::deletePages(const QList<int>& indexes)
{
    endOpenEdits();
    const QVector<int> before = pageIds();
    // Each deletion shifts the later pages down by one.
    for (int j = 0; j < indexes.size(); ++j) {
        const int at = indexes[j] - j;
        if (at >= 0 && at < pageCount())
            removePageAt(at);
    }
    retargetDestinations(before);
}

void DocumentModel::rotatePages(int from, int to, int direction)
{
    endOpenEdits();
    for (int i = std::max(from, 0); i <= to && i < pageCount(); ++i) {
        pageModel(i)->rotateObjects(direction);
        // The views that land on the page turn with it.
        const PageModel& turned = *pageModel(i);
        const PageTurn turn{i + 1, direction == 0 ? 90 : direction == 1 ? 180 : 270, turned.pageWidth,
                            turned.pageHeight};
        for (int k = 0, n = pageCount(); k < n; ++k)
            turnPageTargets(*pageModel(k), turn);
        turnOutline(m_outline, turn);
        const QTransform map = pageTurnMap(turn.angle, turn.width, turn.height);
        for (NamedDestination& name : m_namedDestinations)
            if (name.pageId == turned.pageId)
                name.view = turnedView(name.view, map);
    }
}

int DocumentModel::movePageRange(int from, int to, int dest)
{
    if (from == dest && from == to)
        return -1;
    const int n = pageCount();
    if (from < 1 || to < from || to > n || dest > n)
        return -1;
    endOpenEdits();
    const QVector<int> before = pageIds();
    const int s = from - 1;
    const int d = std::max(dest - 1, 0);
    if (s <= d) {
        for (int k = 0; k <= to - from; ++k)
            movePageInList(s, d);
    } else {
        for (int k = 0; k <= to - from; ++k)
            movePageInList(s + k, d + k);
    }
    retargetDestinations(before);
    return 0;
}

bool DocumentModel::movePages(const QList<int>& indexes, int dest)
{
    const int n = pageCount();
    if (indexes.isEmpty() || dest < 0 || dest >= n)
        return false;
    for (int i : indexes) {
        if (i < 0 || i >= n)
            return false;
    }
    endOpenEdits();
    const QVector<int> before = pageIds();
    int off = 0;
    for (int i : indexes) {
        if (i <= dest) {
            movePageInList(i + off, dest);
            off -= 1;
        } else {
            const int t = off == 0 ? dest : dest + 1;
            movePageInList(i, t);
            dest = t + 1;
            off = 0;
        }
    }
    retargetDestinations(before);
    return true;
}

void DocumentModel::insertBlankPages(int count, double width, double height, float left, float top,
                                     float boxWidth, float boxHeight, int index)
{
    endOpenEdits();
    const QVector<int> before = pageIds();
    if (index < 0 || index > pageCount())
        index = pageCount();
    for (int i = 0; i < count; ++i) {
        insertPage(width, height, left, top, boxWidth, boxHeight, index);
        if (PageModel* p = pageModel(index))
            p->loaded = true;   // nothing to load: the page is empty
    }
    retargetDestinations(before);
}
