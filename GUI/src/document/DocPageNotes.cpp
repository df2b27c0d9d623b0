// Sticky notes and the note windows of annotations: making a note, opening
// a window beside a note, applying a window's values to the note as one
// undo step, closing windows; and writing an attachment's file or an image
// object's picture to a file the user names.

#include "AnnotationAuthor.h"
#include "DocPage.h"
#include "NoteWindow.h"
#include "PageGeometry.h"
#include "PageNeighbours.h"
#include "PdfText.h"
#include "SaveContents.h"

#include <QFileDialog>
#include <QImage>
#include <QPainterPath>

#include <utility>

namespace {

PdfShape blankShape()
{
    return PdfShape(PdfShape::None, QColor(), QString(), QRectF());
}

// A speech bubble with a tail at its lower left and three text lines, in
// page units from the icon's origin.
QPainterPath commentIcon()
{
    QPainterPath p;
    p.moveTo(1.3, 3.25);
    p.cubicTo(1.3, 2.532, 1.88203, 1.95, 2.6, 1.95);
    p.lineTo(16.9, 1.95);
    p.cubicTo(17.618, 1.95, 18.2, 2.532, 18.2, 3.25);
    p.lineTo(18.2, 13);
    p.cubicTo(18.2, 13.582, 17.618, 14.3, 16.9, 14.3);
    p.lineTo(6.5, 14.3);
    p.cubicTo(6.5, 15.4641, 5.06406, 16.9, 3.9, 16.9);
    p.cubicTo(4.90899, 16.9, 4.55, 15.4641, 4.55, 14.3);
    p.lineTo(2.6, 14.3);
    p.cubicTo(1.88203, 14.3, 1.3, 13.718, 1.3, 13);
    p.lineTo(1.3, 3.25);
    p.closeSubpath();
    p.moveTo(2.6, 5.2);
    p.lineTo(16.9, 5.2);
    p.moveTo(2.6, 8.125);
    p.lineTo(16.9, 8.125);
    p.moveTo(2.6, 11.05);
    p.lineTo(14.3, 11.05);
    return p;
}

} // namespace

// ---- sticky notes -------------------------------------------------------------

void DocPage::addStickyNote(int x, int y)
{
    const double px = x / zoom, py = y / zoom;
    const QRectF box(x, y, 30 * zoom, 30 * zoom);
    const QRectF pageBox(px, py, 30, 30);

    pdf_field_prop_t record;
    record.reset();
    record.kind = pdf_field_prop_t::KindMarkup;
    record.annotFlags = 28;
    record.fieldFlags = 4;
    record.locked = false;
    record.fillColor = QColor(Qt::yellow);
    record.subtype = QStringLiteral("Text");
    record.author = annotationAuthor();
    record.name = QStringLiteral("Sticky Note");
    record.opacity = 0.6;
    record.rect = pageBox;
    record.creationDate = pdfCurrentDate();
    record.value = record.creationDate;

    const int group = nextListKey();
    PdfShape note = blankShape();
    note.type = PdfShape::Popup;
    note.interactive = true;
    note.props = record;
    note.setRect(box);
    note.unzoomedRect = pageBox;
    note.zoom = zoom;
    note.annotKey = group;
    note.isContent = false;
    objectCounter += 1;
    note.objectId = QString::number(objectCounter);
    note.selected = true;
    note.pendingPlacement = false;
    shapes.append(note);
    const int noteIndex = int(shapes.size()) - 1;

    PdfShape icon = blankShape();
    icon.type = PdfShape::Path;
    icon.pen = QPen(QColor(93, 93, 158));
    icon.brush = QBrush(Qt::yellow, Qt::SolidPattern);
    icon.annotKey = group;
    icon.setPath(commentIcon().translated(int(px + 5), int(py + 5)));
    icon.setRect(box);
    objectCounter += 1;
    icon.objectId = QString::number(objectCounter);
    icon.unzoomedRect = pageBox;
    icon.zoom = zoom;
    icon.selected = true;
    icon.pendingPlacement = false;
    shapes.append(icon);
    const int iconIndex = int(shapes.size()) - 1;

    m_tool = 0;
    m_currentIndex = noteIndex;

    page_undo_t step;
    step.append(noteIndex, note, true);
    step.append(iconIndex, icon, true);
    undoRecord.clear();
    pushUndoRecord(step);

    update(roundedRect(box).adjusted(-2, -2, 2, 2));
    openNotePopup(m_currentIndex);
    if (m_lockFields)
        unSelectShapes();
    emit currentShapeChanged(icon);
}

void DocPage::applyPopupEditor(PdfShape& note)
{
    NoteWindow* window = nullptr;
    for (const auto& entry : std::as_const(m_noteEditors)) {
        if (entry.first == note.objectId) {
            window = qobject_cast<NoteWindow*>(entry.second.data());
            break;
        }
    }
    if (!window)
        return;

    const pdf_field_prop_t& held = *std::as_const(note).props;
    QColor colour;
    QString text, author, subject;
    double opacity = 0;
    bool locked = false;
    window->getValues(colour, text, author, subject, opacity, locked);
    // Values the note already holds make no step: the close button applies
    // once on its click and once more as the window closes, and an undo
    // with an untouched window open must take back the edit before it.
    if (colour == held.fillColor && text == held.caption && author == held.author && subject == held.name
        && opacity == held.opacity && locked == held.locked && !held.creationDate.isEmpty())
        return;

    const int group = note.annotKey;
    // An object of no group stands alone: grouping by -1 would take in
    // every ungrouped object of the page.
    auto inGroup = [&note, group](const PdfShape& s) {
        return group == -1 ? s.objectId == note.objectId : s.annotKey == group;
    };
    page_undo_t step;
    for (int i = 0; i < shapes.size(); ++i) {
        if (inGroup(std::as_const(shapes)[i]))
            step.append(i, shapes[i], false);
    }

    // Only a new colour recolours the note: a note drawn from the face its
    // file gave keeps that face (its icon) through an edit of its text,
    // whatever its colour entry holds (none, for many).
    const bool recoloured = colour != held.fillColor && colour.isValid();

    // Written only now: the step holds the record as it was.
    pdf_field_prop_t& record = *note.props;
    record.fillColor = colour;
    record.caption = text;
    record.author = author;
    record.name = subject;
    record.opacity = opacity;
    record.locked = locked;
    const QString now = pdfCurrentDate();
    if (record.creationDate.isEmpty())
        record.creationDate = now;
    record.value = now;

    if (recoloured && record.subtype != QLatin1String("Stamp")) {
        for (PdfShape& s : shapes) {
            if (group == -1 || s.annotKey != group || !s.isContent)
                continue;
            if (s.brush == QBrush(Qt::NoBrush)) {
                s.pen = QPen(record.fillColor);
            } else {
                QColor c = record.fillColor;
                c.setAlpha(s.brush.color().alpha());
                s.brush.setColor(c);
            }
            update(s.rect.toRect());
            break;
        }
    }

    undoRecord.clear();
    if (!step.isEmpty()) {
        pushUndoRecord(step, m_applyingForUndo);
        emit currentShapeChanged(note);
    }
}

// ---- note windows -------------------------------------------------------------

void DocPage::openNotePopup(int index)
{
    if (index < 0 || index >= shapes.size())
        return;
    const int group = shapes[index].annotKey;
    if (group == -1)
        return;
    int target = -1;
    for (int i = 0; i < shapes.size(); ++i) {
        const PdfShape& s = std::as_const(shapes)[i];
        if (s.annotKey != group)
            continue;
        if (s.type == PdfShape::Attach) {
            saveAttachmentToFile(s);
            return;
        }
        if (s.type == PdfShape::Popup || s.type == PdfShape::Highlight) {
            target = i;
            break;
        }
    }
    if (target < 0)
        return;
    const PdfShape& note = std::as_const(shapes)[target];
    if (note.props->kind == pdf_field_prop_t::KindAttachment) {
        saveAttachmentToFile(note);
        return;
    }
    if (note.noteOpen)
        return;

    PageScrollArea* area = pageScrollArea();
    QWidget* parent = area && area->areaWidget() ? area->areaWidget() : this;
    NoteWindow* window = makeNoteWindow(parent);
    if (!window)
        return;
    const pdf_field_prop_t& record = *note.props;
    window->setValues(record.fillColor, record.caption, record.author, record.name, record.opacity, record.locked,
                      true, note.objectId);
    const QPoint beside(int(bounds::clampPageCoordinate(note.rect.x() + note.rect.width() + 20)),
                        int(bounds::clampPageCoordinate(note.rect.y() + note.rect.height() + 20)));
    QPoint place = parent == this ? beside : parent->mapFromGlobal(mapToGlobal(beside));
    // Beside a note near the view's far edges the window would hang out of
    // sight, where scrolling (which carries it along) never shows it: it is
    // moved in until it lies inside the visible page view.
    const QRect view = parent == this ? visibleRegion().boundingRect() : area->pageViewRect();
    if (!view.isEmpty())
        place = placedInside(QRect(place, window->size()), view);
    window->move(place);

    connect(window, &NoteWindow::IsClose, this, &DocPage::IsClose);
    connect(window, &NoteWindow::isAccept, this, &DocPage::isAccept);
    connect(window, &NoteWindow::isNeedDrawArrow, this, &DocPage::isNeedDrawArrow);
    shapes[target].noteOpen = true;
    // A save writes the pop-up open or closed as the window leaves it.
    if (!std::as_const(shapes)[target].props->visible)
        shapes[target].props->visible = true;
    const QString id = note.objectId;
    window->show();
    // What the user types next goes into the note.
    window->setFocus(Qt::OtherFocusReason);
    m_noteEditors.append({id, window});
}

void DocPage::isAccept(QString shapeName)
{
    const int i = findShapeById(shapeName);
    if (i >= 0 && shapes[i].noteOpen)
        applyPopupEditor(shapes[i]);
}

void DocPage::IsClose(QString shapeName)
{
    const int i = findShapeById(shapeName);
    if (i < 0 || !shapes[i].noteOpen)
        return;
    closeNoteEditor(shapeName);
    // The list may have changed while the window's values were applied.
    const int j = findShapeById(shapeName);
    if (j >= 0) {
        shapes[j].noteOpen = false;
        if (std::as_const(shapes)[j].props->visible)
            shapes[j].props->visible = false;
    }
    m_arrowShapeName.clear();
    if (PageScrollArea* area = pageScrollArea())
        area->setHighlight(false);
    m_arrowRect = QRect();
    update();
}

void DocPage::closeNoteEditor(const QString& objectId)
{
    for (int k = int(m_noteEditors.size()) - 1; k >= 0; --k) {
        if (m_noteEditors[k].first != objectId)
            continue;
        QPointer<QWidget> window = m_noteEditors[k].second;
        if (window)
            window->disconnect(this);
        // Applies only while the object is marked open: a deleted object's
        // window closes without touching the page.
        isAccept(objectId);
        if (window) {
            window->close();
            window->deleteLater();
        }
        m_noteEditors.removeAt(k);
    }
}

void DocPage::closeAllNoteEditors()
{
    const auto entries = m_noteEditors;
    for (const auto& entry : entries) {
        if (entry.second)
            entry.second->disconnect(this);
        isAccept(entry.first);
        if (entry.second) {
            entry.second->close();
            entry.second->deleteLater();
        }
    }
    m_noteEditors.clear();
    for (PdfShape& s : shapes) {
        if (!s.noteOpen)
            continue;
        s.noteOpen = false;
        if (std::as_const(s).props->visible)
            s.props->visible = false;
    }
}

void DocPage::applyAllNoteEditors()
{
    const auto entries = m_noteEditors;
    for (const auto& entry : entries)
        isAccept(entry.first);
}

// ---- saving an object's contents ----------------------------------------------

QString DocPage::askSaveName(const QString& caption, const QString& proposed, const QString& filters,
                             QString* selectedFilter)
{
    if (m_saveNamePrompt)
        return m_saveNamePrompt(this, caption, proposed, filters, selectedFilter);
    return QFileDialog::getSaveFileName(this, caption, proposed, filters, selectedFilter);
}

void DocPage::saveAttachmentToFile(const PdfShape& object)
{
    // Copied first: the dialog runs an event loop in which the page may change.
    const pdf_field_prop_t record = *object.props;
    const QString path =
        askSaveName(tr("Save As..."), proposedFileName(record.fileName), QStringLiteral("ALL Files (*)"), nullptr);
    if (path.isEmpty())
        return;
    if (!writeFileContents(path, record.fileData))
        emit ShowMessage(cantSaveMessage(path));
}

void DocPage::saveImagetoFile()
{
    if (m_currentIndex < 0 || m_currentIndex >= shapes.size() || shapes[m_currentIndex].type != PdfShape::Image)
        return;
    const QImage picture = shapes[m_currentIndex].image;
    QString chosen;
    const QString path =
        askSaveName(tr("Save As..."), QString(), tr("PNG Images (*.png);;BMP Images (*.bmp)"), &chosen);
    if (path.size() <= 3)
        return;
    const char* format = chosen == tr("PNG Images (*.png)") ? "png" : "bmp";
    if (!writeImageFile(path, picture, format))
        emit ShowMessage(cantSaveMessage(path));
}
