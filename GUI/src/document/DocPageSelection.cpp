// The page's object-level edits: the current object and the selection,
// moving (and turning everything with the page), restacking, deleting, and
// recording inserted objects as one undoable step. Every change that the
// user can undo goes through pushUndoRecord.

#include "DocPage.h"

#include "FieldWidgets.h"

#include "PageGeometry.h"
#include "PageNeighbours.h"

#include <QCursor>

#include <utility>

namespace {

// Used for undo entries taken while selecting, so that the recorded state does not carry the
// selection itself.
PdfShape unselectedCopy(const PdfShape& s)
{
    PdfShape copy = s;
    copy.selected = false;
    return copy;
}

} // namespace

// Records the objects a move is about to change, as they stand before it. An annotKey of -1 means
// the current object belongs to no group, and only selected objects are recorded; otherwise its
// whole group is selected first, so that its parts move together. Without a valid current object
// the record stays empty.
void DocPage::prepareMoveRecord()
{
    undoRecord.clear();
    if (m_currentIndex < 0 || m_currentIndex >= shapes.size())
        return;
    const int group = shapes[m_currentIndex].annotKey;
    if (group == -1) {
        for (int i = 0; i < shapes.size(); ++i) {
            if (shapes[i].selected)
                undoRecord.append(i, shapes[i], false);
        }
        return;
    }
    for (PdfShape& s : shapes) {
        if (s.annotKey == group)
            s.selected = true;
    }
    for (int i = 0; i < shapes.size(); ++i) {
        if (shapes[i].annotKey == group || shapes[i].selected)
            undoRecord.append(i, shapes[i], false);
    }
}

void DocPage::setCurrentShape(int index)
{
    clearTextSelection(true);
    // An index past the end counts as none.
    if (index >= shapes.size())
        index = -1;
    // Choosing the object that is already current does nothing more, so the undo record and the
    // signal are not repeated.
    if (shapes.isEmpty() || m_currentIndex == index)
        return;
    const int old = m_currentIndex;
    m_currentIndex = index;
    // The previous object is repainted because its frame may go; its selected flag is left as it
    // was.
    if (old >= 0 && old < shapes.size())
        update(paintedArea(shapes[old].rect));
    // With fields locked no object may become current, though the old one has already been let go.
    if (m_lockFields) {
        m_currentIndex = -1;
        return;
    }
    if (index < 0)
        return;
    // Must come before prepareMoveRecord, which finds an ungrouped object only through this flag.
    shapes[index].selected = true;
    update(paintedArea(shapes[index].rect));
    prepareMoveRecord();
    if (isVisible())
        emit currentShapeChanged(shapes[m_currentIndex]);
}

void DocPage::selectAllShapes()
{
    undoRecord.clear();
    for (int i = 0; i < shapes.size(); ++i) {
        if (shapes[i].hidden())
            continue;   // not shown, so not picked
        undoRecord.append(i, unselectedCopy(shapes[i]), false);
        shapes[i].selected = true;
    }
    update();
    emit reloadDoc();
    m_multiSelection = true;
}

void DocPage::unSelectShapes()
{
    undoRecord.clear();
    m_multiSelection = false;
    for (PdfShape& s : shapes) {
        if (s.selected) {
            s.selected = false;
            update(paintedArea(s.rect));
        }
    }
    // The current object can be framed without being selected, so it is repainted separately.
    // update() only schedules painting, so the frame is gone by the time the page is drawn.
    if (m_currentIndex >= 0 && m_currentIndex < shapes.size())
        update(paintedArea(shapes[m_currentIndex].rect));
    m_currentIndex = -1;
}

void DocPage::selectShapesInRect()
{
    undoRecord.clear();
    for (int i = 0; i < shapes.size(); ++i) {
        PdfShape& s = shapes[i];
        // An object must lie wholly inside the band to be picked. While editing text only text
        // objects count, and hidden ones are passed over.
        if (!m_rubberBand.contains(s.rect) || (m_editTextMode && s.type != PdfShape::Text) || s.hidden()) {
            s.selected = false;
            continue;
        }
        undoRecord.append(i, unselectedCopy(s), false);
        s.selected = true;
        update(paintedArea(s.rect));
        // The first object picked becomes current unless there already is one.
        if (m_currentIndex == -1)
            m_currentIndex = i;
    }
    // One picked member brings in its whole annotation group, even parts outside the band.
    // Negative keys mark ungrouped objects and are skipped, or picking one would select them all.
    for (int i = 0; i < shapes.size(); ++i) {
        const int group = shapes[i].annotKey;
        if (!shapes[i].selected || group < 0)
            continue;
        for (PdfShape& other : shapes) {
            if (other.annotKey == group)
                other.selected = true;
        }
    }
    m_multiSelection = undoRecord.size() > 1;
}

void DocPage::setLockFields(bool lock)
{
    m_lockFields = lock;
    // Locking drops the selection and shows the hand, except in text selection mode, where the
    // arrow is used and the selection stays.
    if (lock && !m_selectTextMode) {
        m_modeCursor = QCursor(Qt::OpenHandCursor);
        setCursor(m_modeCursor);
        m_currentIndex = -1;
        unSelectShapes();
    } else {
        m_modeCursor = QCursor(Qt::ArrowCursor);
        setCursor(m_modeCursor);
    }
    clearTextSelection(true);
    if (isVisible())
        update();
}

void DocPage::moveShape(const QString& id, const QRectF& newRect, bool repaint)
{
    // moveObject gives back the rectangle the object had before; a null one means there is nothing
    // to repaint. Both the old and the new place are updated, or traces of the object would stay
    // behind.
    const QRectF before = moveObject(id, newRect);
    if (before.isNull() || !repaint)
        return;
    update(paintedArea(before));
    const int i = findShapeById(id);
    if (i >= 0)
        update(paintedArea(shapes[i].rect));
}

void DocPage::resizeShape(int index, const QRectF& newRect)
{
    if (index < 0 || index >= shapes.size())
        return;
    // A copy: moving may detach the list.
    const PdfShape button = shapes[index];
    if (!hasOwnFace(button)) {
        moveShape(button.objectId, newRect, true);
        return;
    }
    // The face follows the button; what it covered before and after is
    // painted again.
    const auto faceArea = [&] {
        QRectF area;
        for (const PdfShape& o : std::as_const(shapes))
            if (isFaceObjectOf(o, button))
                area = area.united(o.rect);
        return area;
    };
    const QRectF before = faceArea();
    moveShape(button.objectId, newRect, true);
    // The copy was taken before the move, so its unzoomedRect is still the old one, and the face
    // can be scaled from the old size to the new.
    scaleButtonFace(index, button.unzoomedRect);
    update(paintedArea(before));
    update(paintedArea(faceArea()));
}

void DocPage::moveSelectedShapes(const QPoint& pointer)
{
    for (int i = 0; i < shapes.size(); ++i) {
        if (!shapes[i].selected && i != m_pressedIndex)
            continue;
        const QRectF& r = shapes[i].rect;
        // Shifts the object by the pointer's distance from m_pressPoint: with x at 40, a press at
        // 50 and the pointer at 65, the new x is 55. The shift applies to the present position, so
        // the press point has to advance with the pointer between calls.
        const QRectF target(pointer.x() - (m_pressPoint.x() - r.x()), pointer.y() - (m_pressPoint.y() - r.y()),
                            r.width(), r.height());
        moveShape(shapes[i].objectId, target, true);
    }
}

void DocPage::rotateObjects(int direction)
{
    PageModel::rotateObjects(direction);
    update();
}

void DocPage::sendToBack(const QString& id)
{
    const int i = findShapeById(id);
    // Index 0 is painted first and so is already at the back; -1 means the id was not found.
    if (i <= 0)
        return;
    update(paintedArea(shapes[i].rect));
    undoRecord.clear();
    // Recorded and pushed before the move, while i is still the position undo has to return to.
    undoRecord.append(i, shapes[i], false);
    pushUndoRecord(undoRecord);
    shapes.move(i, 0);
    m_currentIndex = 0;
    update(paintedArea(shapes[0].rect));
}

void DocPage::bringToFront(const QString& id)
{
    const int i = findShapeById(id);
    const int last = int(shapes.size()) - 1;
    if (i < 0 || i == last)
        return;
    update(paintedArea(shapes[i].rect));
    undoRecord.clear();
    undoRecord.append(i, shapes[i], false);
    pushUndoRecord(undoRecord);
    shapes.move(i, last);
    // Set directly, not through setCurrentShape, since the object only changed its place in the
    // list.
    m_currentIndex = last;
    update(paintedArea(shapes[last].rect));
}

void DocPage::send_to_BackCurrent()
{
    sendToBack(currentShapeId());
}

void DocPage::bring_to_FrontCurrent()
{
    bringToFront(currentShapeId());
}

// Deletes every object `doomed` accepts, walking the list once; each entry
// of the step holds the object's position at the moment it was removed, so
// that undo, applying the entries backwards, puts each back in its place.
// fromPanel: the attachments panel loses the files of deleted attachment
// objects (a deletion the panel itself asked for leaves it alone).
template <typename Pick> void DocPage::deleteShapesWhere(Pick doomed, bool fromPanel)
{
    // The indices are cleared because removals shift the list. It also lets setCurrentShape below
    // act, as it returns early when the index it is given is already current.
    const int remembered = m_currentIndex;
    m_pressedIndex = m_hoverIndex = m_currentIndex = -1;
    page_undo_t step;
    for (int i = 0; i < shapes.size();) {
        if (!doomed(std::as_const(shapes)[i])) {
            ++i;
            continue;
        }
        PdfShape& s = shapes[i];
        // For attachment objects props->alignment holds the attachment number, as
        // deleteAttachmentShape also reads it.
        if (fromPanel && s.type == PdfShape::Attach && m_attachments)
            m_attachments->removeAttachment(std::as_const(s).props->alignment);
        // Cleared before the copy is recorded, so an undone deletion brings the object back
        // unselected and with its note closed.
        s.selected = false;
        s.noteOpen = false;
        step.append(i, s, false);
        closeNoteEditor(s.objectId);
        // Taken before removeAt, after which s no longer refers to this object. i stays put
        // because the next object slides into its place: deleting positions 2 and 3 records 2
        // twice.
        const QRect old = paintedArea(s.rect);
        shapes.removeAt(i);
        update(old);
    }
    if (!step.isEmpty())
        pushUndoRecord(step);
    m_multiSelection = false;
    // The same position becomes current again, or the last one if the list is now shorter. With
    // five objects, the last one current and one deleted, min(4, 3) selects index 3. If nothing
    // was current, nothing is chosen.
    const int next = qMin(remembered, int(shapes.size()) - 1);
    if (next >= 0)
        setCurrentShape(next);
    emit reloadDoc();
}

void DocPage::deleteAllSelectShapes()
{
    if (m_editIndex >= 0)
        return;
    deleteShapesWhere([](const PdfShape& s) { return s.selected; }, true);
}

void DocPage::deleteShapeForNo(int index)
{
    if (m_editIndex >= 0 || index < 0 || index >= shapes.size())
        return;
    const int group = shapes[index].annotKey;
    if (group == -1) {
        // An object of no annotation group stands alone: grouping by -1
        // would take in every ungrouped object of the page.
        const QString id = shapes[index].objectId;
        deleteShapesWhere([&id](const PdfShape& s) { return s.objectId == id; }, false);
        return;
    }
    deleteShapesWhere([group](const PdfShape& s) { return s.annotKey == group; }, false);
}

void DocPage::deleteShapeById(const QString& objectId)
{
    // With no current object to remember, deleteShapesWhere selects no neighbour afterwards.
    m_currentIndex = -1;
    deleteShapesWhere([&objectId](const PdfShape& s) { return s.objectId == objectId; }, false);
}

bool DocPage::deleteAttachmentShape(int attachmentNo)
{
    for (int i = 0; i < shapes.size(); ++i) {
        const PdfShape& s = std::as_const(shapes)[i];
        if (s.type == PdfShape::Attach && s.props->alignment == attachmentNo) {
            // Goes through deleteShapeForNo so that the rest of the attachment's annotation group
            // goes too, and the panel is not told to remove the file.
            deleteShapeForNo(i);
            return true;
        }
    }
    return false;
}

void DocPage::pushInsertUndo()
{
    undoRecord.clear();
    for (int i = 0; i < shapes.size(); ++i) {
        if (!shapes[i].pendingPlacement)
            continue;
        // True marks the entry as an insertion, unlike the false used for changed and deleted
        // objects. The object is recorded before it is selected.
        undoRecord.append(i, shapes[i], true);
        shapes[i].selected = true;
    }
    m_multiSelection = true;
    pushUndoRecord(undoRecord);
}
