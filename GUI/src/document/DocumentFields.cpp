// A field shown by widgets on several pages stays one field: an edit made
// in the properties editor on one page reaches the widgets of every other
// page (FieldWidgets.h), as one edit for undo and redo.

#include "Document.h"

#include "DocPage.h"

void Document::takeFieldEdit(int pageId, const pdf_field_prop_t& before, const pdf_field_prop_t& after)
{
    const int origin = findPageById(pageId);
    const int link = m_lastLinkedEdit + 1;
    bool linked = false;
    bool loading = false;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i == origin)
            continue;
        PageModel* p = pageData(i);
        if (!p->loaded) {
            loading = true;
            continue;
        }
        page_undo_t step;
        const QVector<QRectF> changed = p->takeFieldEdit(before, after, QString(), &step);
        if (step.isEmpty())
            continue;
        step.linkedEdit = link;
        linked = true;
        if (DocPage* view = m_pages[i].view) {
            view->pushUndoRecord(step);
            for (const QRectF& r : changed)
                view->update(r.toAlignedRect().adjusted(-3, -3, 3, 3));
        } else {
            const bool hadRedo = p->recordUndo(step);
            addUndo(p->pageId);
            if (hadRedo)
                dropRedo(p->pageId);
        }
    }
    // The edited page's step (its last) goes with the others.
    if (linked) {
        m_lastLinkedEdit = link;
        if (PageModel* p = pageData(origin); p && !p->undoStack.isEmpty())
            p->undoStack.last().linkedEdit = link;
    }
    if (loading)
        m_fieldEditsWhileLoading.append({before, after});
}

void Document::takeFieldEditsWhileLoading(PageModel& page)
{
    for (const auto& [before, after] : std::as_const(m_fieldEditsWhileLoading))
        page.takeFieldEdit(before, after, QString(), nullptr);
    for (int i = 0; i < m_pages.size(); ++i)
        if (!m_pages[i].data->loaded)
            return;
    m_fieldEditsWhileLoading.clear();
}
