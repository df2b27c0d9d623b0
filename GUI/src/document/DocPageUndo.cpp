// Page undo and redo. A step holds copies of the objects an edit touched,
// taken before the edit; entries are matched back to the page by object id,
// never by position, and applied from the last to the first so that objects
// removed one after another go back to exactly their old places.

#include "DocPage.h"
#include "AttachmentRecord.h"
#include "PageNeighbours.h"

namespace {

// The recorded position, or the top of the stacking order when the list has
// become shorter since.
int insertPositionIn(const QList<PdfShape>& shapes, int recorded)
{
    return recorded >= 0 && recorded < shapes.size() ? recorded : int(shapes.size());
}

void clearTransientFlags(PdfShape& s)
{
    s.selected = false;
    s.noteOpen = false;
}

} // namespace

void DocPage::pushUndoRecord(const page_undo_t& record)
{
    undoStack.append(record);
    // The redo steps describe states this new edit has moved away from;
    // replaying them would restore stale copies over the new edit.
    const bool hadRedo = !redoStack.isEmpty();
    redoStack.clear();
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
    if (editIndex >= 0) {
        textedit_exit_event(1);
        return;
    }
    redoRecord.clear();
    undoRecord = undoStack.takeLast();

    for (int i = undoRecord.size() - 1; i >= 0; --i) {
        PdfShape copy = undoRecord.shapes[i];
        copy.setZoom(zoom, false, true);
        const int p = findShapeById(copy.objectId);
        const int r = undoRecord.indices[i];
        const bool wasAdded = undoRecord.added[i];

        if (p == -1) {
            // The edit deleted the object: put it back.
            if (copy.type == PdfShape::Attach && attachments) {
                const pdf_field_prop_t& pr = *std::as_const(copy).props;
                attachments->addAttachment(pr.fileName, pr.caption, pr.creationDate,
                                           attachmentSizeText(pr.fileData.size()), pr.fileData, false,
                                           pr.alignment);
            }
            const int at = insertPositionIn(shapes, r);
            shapes.insert(at, copy);
            clearTransientFlags(shapes[at]);
            // Redo deletes it again: to redo, the object is one this undo added.
            redoRecord.append(at, shapes[at], true);
        } else if (p == r) {
            redoRecord.append(p, shapes[p], false);
            if (wasAdded) {
                shapes.removeAt(p);
            } else {
                shapes[p] = copy;
                clearTransientFlags(shapes[p]);
            }
        } else {
            redoRecord.append(p, shapes[p], false);
            shapes.removeAt(p);
            if (!wasAdded) {
                const int at = insertPositionIn(shapes, r);
                shapes.insert(at, copy);
                clearTransientFlags(shapes[at]);
            }
        }
    }

    if (!redoRecord.isEmpty()) {
        redoStack.append(redoRecord);
        emit addRedo(pageId);
    }
    repaint();
    emit reloadDoc();
}

void DocPage::removeForRedo(int index)
{
    PdfShape& s = shapes[index];
    if (s.type == PdfShape::Attach && attachments)
        attachments->removeAttachment(std::as_const(s).props->alignment);
    clearTransientFlags(s);
    redoRecord.append(index, s, false);
    closeNoteEditor(s.objectId);
    pressedIndex = hoverIndex = currentIndex = -1;
    shapes.removeAt(index);
}

void DocPage::redo()
{
    if (redoStack.isEmpty())
        return;
    if (editIndex >= 0) {
        textedit_exit_event(1);
        return;
    }
    redoRecord.clear();
    undoRecord = redoStack.takeLast();

    for (int i = undoRecord.size() - 1; i >= 0; --i) {
        PdfShape copy = undoRecord.shapes[i];
        copy.setZoom(zoom, false, true);
        const int p = findShapeById(copy.objectId);
        const int r = undoRecord.indices[i];

        if (p == -1) {
            const int at = insertPositionIn(shapes, r);
            shapes.insert(at, copy);
            redoRecord.append(at, shapes[at], true);
        } else if (undoRecord.added[i]) {
            // The undo put back an object the edit had deleted: delete it
            // again, recording it for the next undo to put back.
            removeForRedo(p);
        } else if (p == r) {
            redoRecord.append(p, shapes[p], false);
            shapes[p] = copy;
        } else {
            redoRecord.append(p, shapes[p], false);
            shapes.removeAt(p);
            const int at = insertPositionIn(shapes, r);
            shapes.insert(at, copy);
        }
    }

    if (!redoRecord.isEmpty()) {
        undoStack.append(redoRecord);
        emit addUndo(pageId);
    }
    repaint();
    emit reloadDoc();
}
