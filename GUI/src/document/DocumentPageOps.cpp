// The Document menu's page operations (delete, rotate, move) and the
// document-wide text search. Pages keep their own undo records through every
// operation (the Document's undo order names them by id); a deleted page
// takes its records with it and its id leaves the undo and redo order.

#include "Document.h"

#include "DocPage.h"

#include <algorithm>

bool Document::pagesSettled() const
{
    // Delivered objects wait under the index of their page: moving or
    // deleting pages before the hand-over would give them to another page.
    if (m_loaderActive)
        return false;
    for (const PageSlot& slot : m_pages) {
        if (!slot.data->loaded)
            return false;
    }
    return !m_model->hasDeliveries();
}

// ---- deleting, rotating, moving ------------------------------------------------------
// The model runs each operation on the page list (it keeps the GoTo targets
// on their pages); the document lays the column out and tells the window.

void Document::deleteOnePage(int index)
{
    dropPageFromUndo(index);
    m_layoutCurrent = false;
    deleteSlot(m_pages.takeAt(index));
}

void Document::afterPagesDeleted()
{
    if (m_currentPage >= m_pages.size())
        m_currentPage = int(m_pages.size()) - 1;
    layoutPages(false);
    emit contentChanged();
    emit pageChange();
}

void Document::deletePageRange(int from, int to)
{
    if (m_pages.isEmpty() || !pagesSettled())
        return;
    m_model->deletePageRange(from, to);
    afterPagesDeleted();
}

void Document::deletePages(const QList<int>& indexes)
{
    if (m_pages.isEmpty() || indexes.isEmpty() || !pagesSettled())
        return;
    m_model->deletePages(indexes);
    afterPagesDeleted();
}

void Document::rotatePages(int from, int to, int direction)
{
    if (m_pages.isEmpty() || !pagesSettled())
        return;
    m_model->rotatePages(from, to, direction);
    // A search mark stands where the text was before the turn.
    clearSearchMarks(nullptr);
    layoutPages(false);
    emit contentChanged();
    emit pageChange();
}

int Document::movePageRange(int from, int to, int dest)
{
    if (from == dest && from == to)
        return -1;
    if (!pagesSettled() || m_model->movePageRange(from, to, dest) != 0)
        return -1;
    layoutPages(false);
    emit contentChanged();
    return 0;
}

void Document::movePages(const QList<int>& indexes, int dest)
{
    if (!pagesSettled() || !m_model->movePages(indexes, dest))
        return;
    layoutPages(false);
    emit contentChanged();
    emit pagesMoved();
}

// ---- search -----------------------------------------------------------------------

void Document::searchAll(const QString& text, bool caseSensitive)
{
    resetSearch();
    for (int i = 0; i < m_pages.size(); ++i) {
        if (!m_pages[i].data->loaded)
            continue;
        const QList<search_st_t> hits = page(i)->search(text, caseSensitive);
        if (!hits.isEmpty())
            emit searchRes(hits);
    }
}

void Document::showPagePosition(int index, int y)
{
    const qint64 top = page(index)->y();
    const qint64 target = y + top > m_viewHeight ? -(y + top - m_viewHeight) : -top;
    m_explicitMove = true;
    move(x(), int(std::clamp<qint64>(target, -kMaxColumnHeight, kMaxColumnHeight)));
    m_explicitMove = false;
}

void Document::clearSearchMarks(const DocPage* keep)
{
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view && slot.view != keep)
            slot.view->clearTextSelection(false);
    }
}

void Document::gotoSearchResult(int index, int shapeIndex, const QString& text, bool caseSensitive, int position)
{
    DocPage* p = page(index);
    if (!p || !p->model().loaded)
        return;
    // One hit is marked at a time: the one shown before leaves its page.
    clearSearchMarks(p);
    scrollToPage(index);
    const int y = p->gotoSearchResult(shapeIndex, text, caseSensitive, position);
    if (y >= 0)
        showPagePosition(index, y);
    if (index == m_currentPage) {
        p->repaint();
    } else {
        m_currentPage = index;
        emit pageChange();
    }
}

bool Document::findNext(const QString& text)
{
    if (m_pages.isEmpty())
        return false;
    const int start = std::clamp(m_currentPage, 0, int(m_pages.size()) - 1);
    auto walk = [&](int from) {
        for (int i = from; i < m_pages.size(); ++i) {
            if (!m_pages[i].data->loaded)
                continue;
            const int y = page(i)->findText(text);
            if (y < 0)
                continue;
            clearSearchMarks(page(i));
            showPagePosition(i, y);
            if (i != m_currentPage) {
                m_currentPage = i;
                emit pageChange();
            }
            return true;
        }
        return false;
    };
    if (walk(start))
        return true;
    // Nothing after the last hit: start again from the first page, once.
    resetSearch();
    if (walk(0))
        return true;
    // No page has the text: the next search starts afresh everywhere.
    resetSearch();
    return false;
}
