// The page's data operations: ids, lookups, hand-over of loaded objects,
// moving, and undo and redo. A step holds copies of the objects an edit
// touched, taken before the edit; entries are matched back to the page by
// object id, never by position, and applied from the last to the first so
// that objects removed one after another go back to exactly their old places.

#include "PageModel.h"

#include "AsReadDictionary.h"

#include "GoToView.h"

#include <utility>

namespace {

PdfShape emptyShape()
{
    return PdfShape(PdfShape::None, QColor(), QString(), QRectF());
}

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

PageModel::PageModel(double width, double height) : pageWidth(width), pageHeight(height)
{
    marginBox.right = float(width);
    marginBox.bottom = float(height);
}

QString PageModel::appendObject(PdfShape& shape)
{
    objectCounter += 1;
    shape.objectId = QString::number(objectCounter);
    shapes.append(shape);
    return shape.objectId;
}

QString PageModel::appendObject(PdfShape&& shape)
{
    objectCounter += 1;
    shape.objectId = QString::number(objectCounter);
    shapes.append(std::move(shape));
    return shapes.last().objectId;
}

int PageModel::findShapeById(const QString& id) const
{
    for (int i = 0; i < shapes.size(); ++i) {
        if (shapes[i].objectId == id)
            return i;
    }
    return -1;
}

QString PageModel::uniqueObjectName(const QString& base) const
{
    if (findShapeById(base) < 0)
        return base;
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (findShapeById(candidate) < 0)
            return candidate;
    }
}

PdfShape PageModel::shapeById(const QString& id) const
{
    const int i = findShapeById(id);
    return i < 0 ? emptyShape() : shapes[i];
}

void PageModel::takeObjects(QList<PdfShape>&& objects)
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

void PageModel::rotateObjects(int direction)
{
    const double W = pageWidth, H = pageHeight;
    // A box (left, top, right, bottom, top-down) turned with the page.
    const auto turned = [W, H, direction](const page_margin_t& m) {
        if (direction == 0)
            return page_margin_t{float(H - m.bottom), m.left, float(H - m.top), m.right};
        if (direction == 1)
            return page_margin_t{float(W - m.right), float(H - m.bottom), float(W - m.left), float(H - m.top)};
        return page_margin_t{m.top, float(W - m.right), m.bottom, float(W - m.left)};
    };
    marginBox = turned(marginBox);
    for (KeptPageBox& box : keptBoxes) {
        const page_margin_t t = turned(page_margin_t{box.left, box.top, box.right, box.bottom});
        box.left = t.left;
        box.top = t.top;
        box.right = t.right;
        box.bottom = t.bottom;
    }
    int angle = 270;
    if (direction == 0) {
        angle = 90;
        pageWidth = H;
        pageHeight = W;
    } else if (direction == 1) {
        angle = 180;
    } else {
        pageWidth = H;
        pageHeight = W;
    }
    sourceToPage *= pageTurnMap(angle, pageWidth, pageHeight);
    const QHash<int, QPointF> upright = uprightMoves(shapes, angle, pageWidth, pageHeight);
    turnObjects(shapes, angle, pageWidth, pageHeight, upright);
    for (QVector<page_undo_t>* stack : {&undoStack, &redoStack}) {
        for (page_undo_t& step : *stack)
            turnObjects(step.shapes, angle, pageWidth, pageHeight, upright);
    }
}

void PageModel::applyZoom(double value)
{
    zoom = value;
    for (PdfShape& s : shapes)
        s.applyZoom(value);
}

void PageModel::setShapeRectByKey(int group, double x, double y, double w, double h)
{
    setShapeRectByKey(shapes, group, x, y, w, h);
}

void PageModel::setShapeRectByKey(QList<PdfShape>& list, int group, double x, double y, double w, double h)
{
    const QRectF r(x - 5, y - 5, w + 11, h + 11);
    for (PdfShape& s : list) {
        // A picture or a text run of the appearance is placed by its own
        // rectangle: the annotation object and its paths take the box.
        const bool placedByRect = s.isContent
                                  && (s.type == PdfShape::Image || s.type == PdfShape::Text
                                      || s.type == PdfShape::ClipImageText);
        if (s.annotKey == group && !placedByRect) {
            s.rect = r;
            s.unzoomedRect = r;
        }
    }
}

bool PageModel::renameAttachment(const QString& description, int attachmentNo)
{
    return renameAttachment(shapes, description, attachmentNo);
}

bool PageModel::renameAttachment(QList<PdfShape>& list, const QString& description, int attachmentNo)
{
    // Read through const access: a non-const one would give every object
    // its own copy of its properties.
    for (qsizetype i = 0; i < list.size(); ++i) {
        // An attachment object keeps its number in the alignment slot and
        // its description in the caption slot of its record.
        const PdfShape& s = std::as_const(list)[i];
        if (s.type == PdfShape::Attach && s.props->alignment == attachmentNo) {
            list[i].props->caption = description;
            return true;
        }
    }
    return false;
}

void PageModel::clearNewFlags()
{
    for (PdfShape& s : shapes)
        s.pendingPlacement = false;
}

bool PageModel::hasFormFields() const
{
    // A link is an annotation, not a field: a page of links has no form; nor
    // has a page of widgets no form listed.
    for (const PdfShape& s : shapes) {
        if (s.interactive && s.isContent && s.type != PdfShape::Link
            && !(s.props->asRead && s.props->asRead->unlisted))
            return true;
    }
    return false;
}

QRectF PageModel::moveObject(const QString& id, const QRectF& newRect)
{
    const int i = findShapeById(id);
    if (i < 0)
        return QRectF();
    PdfShape& s = shapes[i];
    const QRectF before = s.rect;
    // Whole display pixels for glyphs and paths; the rectangle takes the
    // exact new corner.
    const int dx = int(newRect.x() - s.rect.x());
    const int dy = int(newRect.y() - s.rect.y());
    const double z = zoom > 0 ? zoom : 1.0;

    if (s.type == PdfShape::Text || s.type == PdfShape::Path) {
        if (s.type == PdfShape::Text)
            s.translateGlyphs(dx / z, dy / z);
        else
            s.unzoomedPath.translate(dx / z, dy / z);
        s.rect.moveTo(newRect.x(), newRect.y());
        s.unzoomedRect.moveTo(newRect.x() / z, newRect.y() / z);
    } else {
        s.rect = newRect;
        s.unzoomedRect = QRectF(newRect.x() / z, newRect.y() / z, newRect.width() / z, newRect.height() / z);
    }
    if (!s.unzoomedClipPath.isEmpty())
        s.unzoomedClipPath.translate(dx / z, dy / z);
    s.softMask = mappedSoftMask(s.softMask, QTransform::fromTranslate(dx / z, dy / z));
    return before;
}

bool PageModel::moveObjectBy(const QString& id, double dx, double dy)
{
    const int i = findShapeById(id);
    if (i < 0)
        return false;
    page_undo_t record;
    record.append(i, shapes[i], false);
    const double z = zoom > 0 ? zoom : 1.0;
    moveObject(id, shapes[i].rect.translated(dx * z, dy * z));
    recordUndo(record);
    return true;
}

bool PageModel::recordUndo(const page_undo_t& record, bool keepRedo)
{
    undoStack.append(record);
    if (keepRedo)
        return false;
    // The redo steps describe states this new edit has moved away from;
    // replaying them would restore stale copies over the new edit.
    const bool hadRedo = !redoStack.isEmpty();
    redoStack.clear();
    return hadRedo;
}

PageModel::StepResult PageModel::undoStep()
{
    StepResult result;
    if (undoStack.isEmpty())
        return result;
    result.applied = true;
    redoRecord.clear();
    undoRecord = undoStack.takeLast();
    redoRecord.linkedEdit = undoRecord.linkedEdit;

    for (int i = undoRecord.size() - 1; i >= 0; --i) {
        PdfShape copy = undoRecord.shapes[i];
        copy.setZoom(zoom, false, true);
        const int p = findShapeById(copy.objectId);
        const int r = undoRecord.indices[i];
        const bool wasAdded = undoRecord.added[i];

        if (p == -1) {
            // The edit deleted the object: put it back.
            if (copy.type == PdfShape::Attach)
                result.restoredAttachments.append(copy);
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
        result.recorded = true;
    }
    return result;
}

PageModel::StepResult PageModel::redoStep()
{
    StepResult result;
    if (redoStack.isEmpty())
        return result;
    result.applied = true;
    redoRecord.clear();
    undoRecord = redoStack.takeLast();
    redoRecord.linkedEdit = undoRecord.linkedEdit;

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
            PdfShape& s = shapes[p];
            clearTransientFlags(s);
            if (s.type == PdfShape::Attach)
                result.removedAttachments.append(s);
            result.removedIds.append(s.objectId);
            redoRecord.append(p, s, false);
            shapes.removeAt(p);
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
        result.recorded = true;
    }
    return result;
}
