// The page's mouse: a press selects, arms a move or resize, starts a rubber
// band or a creation with the pending tool; a drag moves, resizes or
// stretches the band; a release records the change as one undo step. In
// Lock Fields mode the mouse follows links, opens notes, pans the view and
// selects text. Coordinates are widget pixels.

#include "DocPage.h"

#include "PageGeometry.h"
#include "PageNeighbours.h"

#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace {

QPoint pointOf(const QMouseEvent* event)
{
    return event->position().toPoint();
}

} // namespace

void DocPage::setMouseMove()
{
    m_moveArmed = true;
}

void DocPage::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!loaded)
        return;
    const QPoint pt = pointOf(event);
    const bool right = event->button() == Qt::RightButton;
    m_mousePoint = pt;

    // A right press leaves an in-place edit open (its menu is the editor's);
    // any other press ends it and keeps the text.
    const bool editing = m_editIndex >= 0;
    if (editing && !right)
        textedit_exit_event(1);
    if (!(editing && right)) {
        m_textSelecting = false;
        m_rubberBandActive = false;
    }

    if (right) {
        m_pressedIndex = -1;
        if (m_tool != 0) {
            setCursor(m_modeCursor);
            m_tool = 0;
            m_createStart = QPoint(-1, -1);
            update();
        }
        return;
    }

    if (!m_arrowShapeName.isEmpty()) {
        if (PageScrollArea* area = pageScrollArea())
            area->setHighlight(false);
        m_arrowShapeName.clear();
        update();
    }
    clearTextSelection(true);
    m_pressPoint = pt;

    if (m_tool != 0) {
        clickByMode(event);
        return;
    }
    if (m_lockFields) {
        pressInBrowseMode(event);
        return;
    }

    const int i = shapeAt(pt);
    if (i >= 0) {
        if (!shapes[i].selected) {
            if (!m_ctrlHeld) {
                unSelectShapes();
                update();
            }
        } else if (m_ctrlHeld) {
            // Ctrl+click takes a selected object out of the selection.
            if (m_currentIndex >= 0 && m_currentIndex < shapes.size())
                update(paintedArea(shapes[m_currentIndex].rect));
            m_currentIndex = -1;
            shapes[i].selected = false;
            update();
            return;
        }
        if (i != m_currentIndex)
            setCurrentShape(i);
        else
            // A second drag of the same object is a new step: record the
            // state it starts from.
            prepareMoveRecord();
        hitHandle(shapes[i], pt.x(), pt.y());

        m_moveArmed = true;
        m_pressedIndex = m_currentIndex;
        if (m_mouseMoveTime >= 1) {
            // Small movements right after a click do not move the object.
            m_moveArmed = false;
            if (!m_moveTimer) {
                m_moveTimer = new QTimer(this);
                m_moveTimer->setSingleShot(true);
                connect(m_moveTimer, &QTimer::timeout, this, &DocPage::setMouseMove);
            }
            m_moveTimer->start(m_mouseMoveTime);
        }
        return;
    }

    if (m_currentIndex >= 0 && m_currentIndex < shapes.size())
        update(paintedArea(shapes[m_currentIndex].rect));
    m_currentIndex = -1;
    // Rubber band.
    emit isUnSelected();
    m_rubberBandActive = true;
    m_anchor = pt;
    m_mousePoint = pt + QPoint(1, 1);
    m_rubberBand = QRectF(pt.x(), pt.y(), 1, 1);
    unSelectShapes();
}

void DocPage::clickByMode(QMouseEvent* event)
{
    const QPoint pt = pointOf(event);
    if (m_tool == 1) {
        unSelectShapes();
        startNewText(pt);
        m_tool = 0;
        setCursor(m_modeCursor);
        m_pressedIndex = -1;
    } else if (m_tool == 2 || m_tool == 11) {
        unSelectShapes();
        m_rubberBandActive = false;
        createShapeAt(pt.x(), pt.y());
        m_pressedIndex = -1;
        m_tool = 0;
        update();
    } else {
        // The object is made on release from the dragged rectangle.
        m_createStart = pt;
    }
}

void DocPage::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!loaded || m_editIndex >= 0)
        return;
    const QPoint pt = pointOf(event);
    m_mousePoint = pt;

    if (m_tool != 0) {
        update(); // the creation rectangle follows the pointer
        return;
    }
    if (m_lockFields) {
        moveInBrowseMode(event);
        return;
    }

    if (m_pressedIndex >= 0 && m_pressedIndex < shapes.size()) {
        if (!m_moveArmed)
            return;
        if (m_resizing) {
            const QRectF r = clampedResizeRect(shapes[m_pressedIndex], pt.x(), pt.y());
            resizeShape(m_pressedIndex, r);
        } else {
            moveSelectedShapes(pt);
            m_pressPoint = pt;
        }
        m_dragChanged = true;
        return;
    }

    if (m_rubberBandActive) {
        update(roundedRect(m_rubberBand).adjusted(-1, -1, 1, 1));
        const double left = std::min(m_anchor.x(), m_mousePoint.x());
        const double top = std::min(m_anchor.y(), m_mousePoint.y());
        m_rubberBand = QRectF(left, top, std::abs(m_mousePoint.x() - m_anchor.x()),
                            std::abs(m_mousePoint.y() - m_anchor.y()));
        update(roundedRect(m_rubberBand).adjusted(-1, -1, 1, 1));
        return;
    }

    // Hovering.
    const int j = shapeAt(pt);
    if (m_hoverIndex >= 0 && m_hoverIndex < shapes.size())
        update(paintedArea(shapes[m_hoverIndex].rect));
    m_hoverIndex = j;
    if (j >= 0) {
        update(paintedArea(shapes[j].rect));
        updateHoverCursor(pt.x(), pt.y());
        if (shapes[j].annotKey >= 0)
            showNoteConnector(shapes[j].annotKey);
    } else {
        setCursor(m_modeCursor);
    }
}

void DocPage::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_textSelecting = false;
    if (m_editIndex >= 0 || !loaded)
        return;
    const QPoint pt = pointOf(event);
    m_resizing = false;

    if (m_tool != 0) {
        m_rubberBandActive = false;
        createShapeAt(pt.x(), pt.y());
        m_pressedIndex = -1;
        m_tool = 0;
        m_createStart = QPoint(-1, -1);
        update();
        return;
    }
    if (m_lockFields && m_currentIndex < 0)
        setCursor(m_modeCursor);

    if (m_dragChanged) {
        m_dragChanged = false;
        if (!undoRecord.isEmpty())
            pushUndoRecord(undoRecord);
        undoRecord.clear();
        emit currentShapeChanged(currentShapeCopy());
    }
    if (m_pressedIndex >= 0 && m_pressedIndex < shapes.size() && shapes[m_pressedIndex].annotKey >= 0)
        showNoteConnector(shapes[m_pressedIndex].annotKey);
    m_pressedIndex = -1;
    m_hoverIndex = -1;

    if (m_rubberBandActive) {
        // In Lock Fields mode the flag only marks a press in progress: no
        // band was drawn and nothing may be selected.
        if (!m_lockFields)
            selectShapesInRect();
        m_rubberBandActive = false;
        update(roundedRect(m_rubberBand).adjusted(-1, -1, 1, 1));
    }
    emit reloadDoc();
    if (!m_selectedTextRects.isEmpty())
        emit isSelectedText();
}

void DocPage::pressInBrowseMode(QMouseEvent* event)
{
    const QPoint pt = pointOf(event);
    const int i = shapeAt(pt);
    unSelectShapes();

    if (i >= 0) {
        const PdfShape& s = std::as_const(shapes)[i];
        if (s.inNoteGroup()) {
            openNotePopup(i);
            unSelectShapes();
            return;
        }
        if (s.type == PdfShape::Link) {
            // The first page jump or address decides; other kinds (Launch,
            // JavaScript, ...) are never run from here.
            for (const pdf_action_t& a : s.props->actions) {
                if (a.kind == QLatin1String("GoTo")) {
                    emit openAction(QString(), a.page);
                    return;
                }
                if (a.kind == QLatin1String("URI")) {
                    emit openAction(a.uri, -1);
                    return;
                }
            }
        }
        if (s.type == PdfShape::Text) {
            m_textSelecting = true;
            setCursor(Qt::IBeamCursor);
            m_createStart = pt;
        }
    }
    if (!m_textSelecting) {
        if (m_selectTextMode) {
            m_createStart = pt;
            setCursor(Qt::CrossCursor);
        } else {
            setCursor(Qt::ClosedHandCursor);
        }
    }
    m_rubberBandActive = true;
}

void DocPage::moveInBrowseMode(QMouseEvent* event)
{
    const QPoint pt = pointOf(event);
    if (m_rubberBandActive) {
        if (m_textSelecting)
            dragSelectText(pt.x(), pt.y());
        else if (m_selectTextMode)
            areaSelectText(pt.x(), pt.y());
        else
            // Measured from the press: the view pans, the page stays put.
            emit moveDoc(int(pt.x() - m_pressPoint.x()), int(pt.y() - m_pressPoint.y()));
        return;
    }
    const int j = shapeAt(pt);
    m_hoverIndex = j;
    const Qt::CursorShape empty = m_selectTextMode ? Qt::CrossCursor : Qt::OpenHandCursor;
    if (j < 0) {
        setCursor(empty);
        return;
    }
    const PdfShape& s = shapes[j];
    if (s.annotKey >= 0 || s.type == PdfShape::Link)
        setCursor(Qt::PointingHandCursor);
    else if (s.type == PdfShape::Text)
        setCursor(Qt::IBeamCursor);
    else
        setCursor(empty);
    if (s.annotKey >= 0)
        showNoteConnector(s.annotKey);
}

void DocPage::showNoteConnector(int annotKey)
{
    int found = -1;
    for (int i = 0; i < shapes.size(); ++i) {
        const PdfShape& s = shapes[i];
        if (s.annotKey == annotKey && (s.type == PdfShape::Popup || s.type == PdfShape::Highlight)) {
            found = i;
            break;
        }
    }
    if (found < 0 || !shapes[found].noteOpen)
        return;
    for (const auto& entry : m_noteEditors) {
        if (entry.first != shapes[found].objectId || !entry.second)
            continue;
        m_arrowRect = entry.second->geometry();
        m_arrowShapeName = entry.first;
        update();
    }
}
