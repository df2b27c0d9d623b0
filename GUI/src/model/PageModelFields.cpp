// The page operations of fields shown by several widgets and of push
// buttons with a face of their own.

#include "PageModel.h"

#include "FieldWidgets.h"
#include "ShapeScale.h"

#include <utility>

QVector<QRectF> PageModel::takeFieldEdit(const pdf_field_prop_t& before, const pdf_field_prop_t& after,
                                         const QString& editedId, page_undo_t* step)
{
    QVector<QRectF> changed;
    for (int i = 0; i < shapes.size(); ++i) {
        const PdfShape& s = std::as_const(shapes)[i];
        if (s.objectId == editedId || !isWidgetOfField(s, after))
            continue;
        pdf_field_prop_t record = *s.props;
        if (!::takeFieldEdit(record, before, after))
            continue;
        if (step)
            step->append(i, s, false);
        changed.append(s.rect);
        // Written last: the list may detach, and `s` with it.
        shapes[i].props = record;
    }
    return changed;
}

QRectF PageModel::dropButtonFace(int index, page_undo_t& step)
{
    if (index < 0 || index >= shapes.size() || !hasOwnFace(shapes[index]))
        return QRectF();
    const PdfShape button = shapes[index];
    QRectF area;
    // Each deletion is recorded at the place it had when it was made, as
    // undo puts the objects back in the opposite order.
    for (int i = 0; i < shapes.size();) {
        if (!isFaceObjectOf(shapes[i], button)) {
            ++i;
            continue;
        }
        PdfShape& face = shapes[i];
        face.selected = false;
        step.append(i, face, false);
        area = area.united(face.rect);
        shapes.removeAt(i);
    }
    const int at = findShapeById(button.objectId);
    if (at >= 0)
        shapes[at].annotKey = -1;
    return area;
}

void PageModel::scaleButtonFace(int index, const QRectF& from)
{
    if (index < 0 || index >= shapes.size() || !hasOwnFace(shapes[index]))
        return;
    const PdfShape& button = std::as_const(shapes)[index];
    const QRectF to = button.unzoomedRect;
    const int key = button.annotKey;
    for (PdfShape& s : shapes)
        if (s.annotKey == key && s.isContent && !s.interactive)
            scaleShape(s, from, to);
}
