// The page's object list: adding with page-unique ids, lookups by id, and
// emptying the page.

#include "DocPage.h"

#include <utility>

namespace {

PdfShape emptyShape()
{
    return PdfShape(PdfShape::None, QColor(), QString(), QRectF());
}

} // namespace

QString DocPage::addShape(PdfShape& shape, bool makeCurrent)
{
    // The counter only grows, so an id is never handed out twice on a page,
    // not even after deletions, undo or clearPage.
    objectCounter += 1;
    shape.objectId = QString::number(objectCounter);
    shapes.append(shape);
    if (makeCurrent)
        currentIndex = int(shapes.size()) - 1;
    return shape.objectId;
}

int DocPage::findShapeById(const QString& id) const
{
    for (int i = 0; i < shapes.size(); ++i) {
        if (shapes[i].objectId == id)
            return i;
    }
    return -1;
}

QString DocPage::uniqueObjectName(const QString& base) const
{
    if (findShapeById(base) < 0)
        return base;
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (findShapeById(candidate) < 0)
            return candidate;
    }
}

PdfShape DocPage::currentShape() const
{
    // While text is typed in place the in-place editor owns the current
    // state; without one the stored object is the answer.
    if (textEditor)
        return shapeFromEditor();
    return currentShapeCopy();
}

PdfShape DocPage::currentShapeCopy() const
{
    if (currentIndex < 0 || currentIndex >= shapes.size())
        return emptyShape();
    return shapes[currentIndex];
}

PdfShape DocPage::shapeById(const QString& id) const
{
    const int i = findShapeById(id);
    return i < 0 ? emptyShape() : shapes[i];
}

void DocPage::takeObjects(QList<PdfShape>&& objects)
{
    const qsizetype first = shapes.size();
    if (shapes.isEmpty())
        shapes = std::move(objects);
    else
        shapes.append(std::move(objects));
    // Loaded objects are in place: only objects inserted later (imports,
    // pasted content) wait for their placement to be recorded.
    for (qsizetype i = first; i < shapes.size(); ++i) {
        objectCounter += 1;
        shapes[i].objectId = QString::number(objectCounter);
        shapes[i].pendingPlacement = false;
    }
}

void DocPage::setShapeRectByKey(int group, double x, double y, double w, double h)
{
    setShapeRectByKey(shapes, group, x, y, w, h);
}

void DocPage::setShapeRectByKey(QList<PdfShape>& list, int group, double x, double y, double w,
                                double h)
{
    const QRectF r(x - 5, y - 5, w + 11, h + 11);
    for (PdfShape& s : list) {
        if (s.annotKey == group) {
            s.rect = r;
            s.unzoomedRect = r;
        }
    }
}

bool DocPage::renameAttachment(const QString& description, int attachmentNo)
{
    return renameAttachment(shapes, description, attachmentNo);
}

bool DocPage::renameAttachment(QList<PdfShape>& shapes, const QString& description, int attachmentNo)
{
    // Read through const access: a non-const one would give every object
    // its own copy of its properties.
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        // An attachment object keeps its number in the alignment slot and
        // its description in the caption slot of its record.
        const PdfShape& s = std::as_const(shapes)[i];
        if (s.type == PdfShape::Attach && s.props->alignment == attachmentNo) {
            shapes[i].props->caption = description;
            return true;
        }
    }
    return false;
}

void DocPage::clearNewFlags()
{
    for (PdfShape& s : shapes)
        s.pendingPlacement = false;
}

void DocPage::setAntialiasing(bool on)
{
    if (antialiasing == on)
        return;
    antialiasing = on;
    if (isVisible())
        repaint();
}

void DocPage::clearPage()
{
    cleared = true;
    searchText.clear();
    searchPos = 0;
    clearTextSelection(false);
    for (auto& entry : noteEditors) {
        if (QWidget* popup = entry.second) {
            // The popup's text is not applied: the page is going away.
            popup->disconnect(this);
            popup->close();
            popup->deleteLater();
        }
    }
    noteEditors.clear();
    // An open in-place edit is dropped with the objects it belongs to.
    if (editIndex >= 0)
        textedit_exit_event(0);
    shapes.clear();
}
