// Page undo and redo as the view runs them: an open in-place edit ends
// first, the step itself is the page data's (PageModel::undoStep), then the
// document hears of it and the page repaints.

#include "DocPage.h"
#include "AttachmentRecord.h"
#include "PageNeighbours.h"

#include <utility>

void DocPage::pushUndoRecord(const page_undo_t& record, bool keepRedo)
{
    const bool hadRedo = recordUndo(record, keepRedo);
    emit addUndo(pageId);
    if (hadRedo)
        emit redoDropped(pageId);
}

void DocPage::recordPlacedObject(int index)
{
    if (index < 0 || index >= shapes.size())
        return;
    page_undo_t step;
    step.append(index, shapes[index], true);
    pushUndoRecord(step);
}

void DocPage::undo()
{
    if (undoStack.isEmpty())
        return;
    // An open in-place edit is ended (and kept) first; the next undo
    // undoes it.
    if (m_editIndex >= 0) {
        textedit_exit_event(1);
        return;
    }
    // Open note windows are applied and closed first; the step their
    // values make is the one this undo takes back.
    if (!m_noteEditors.isEmpty()) {
        m_applyingForUndo = true;
        closeAllNoteEditors();
        m_applyingForUndo = false;
    }
    const StepResult step = undoStep();
    // Files of attachment objects the step put back return to the panel.
    if (m_attachments) {
        for (const PdfShape& copy : step.restoredAttachments) {
            const pdf_field_prop_t& pr = *std::as_const(copy).props;
            m_attachments->addAttachment(pr.fileName, pr.caption, pr.creationDate,
                                       attachmentSizeText(pr.fileData.size()), pr.fileData, false,
                                       pr.alignment);
        }
    }
    if (step.recorded)
        emit addRedo(pageId);
    repaint();
    emit reloadDoc();
}

void DocPage::redo()
{
    if (redoStack.isEmpty())
        return;
    if (m_editIndex >= 0) {
        textedit_exit_event(1);
        return;
    }
    const StepResult step = redoStep();
    // An undone deletion redone: the objects leave the panel and their
    // note windows close.
    if (m_attachments)
        for (const PdfShape& s : step.removedAttachments)
            m_attachments->removeAttachment(std::as_const(s).props->alignment);
    for (const QString& id : step.removedIds)
        closeNoteEditor(id);
    if (!step.removedIds.isEmpty())
        m_pressedIndex = m_hoverIndex = m_currentIndex = -1;
    if (step.recorded)
        emit addUndo(pageId);
    repaint();
    emit reloadDoc();
}
