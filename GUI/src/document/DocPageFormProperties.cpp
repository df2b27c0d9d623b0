// A form control's properties handed to the properties editor and taken
// back as one undo step.

#include "DocPage.h"

#include "FieldWidgets.h"

#include <QPointer>

#include <utility>

QVector<QString> DocPage::otherFieldNames(const QString& ownName) const
{
    QVector<QString> names;
    for (const PdfShape& s : shapes) {
        if (!s.interactive)
            continue;
        const pdf_field_prop_t& p = *s.props;
        switch (p.kind) {
        case pdf_field_prop_t::KindTextField:
        case pdf_field_prop_t::KindCheckBox:
        case pdf_field_prop_t::KindRadioButton:
        case pdf_field_prop_t::KindComboBox:
        case pdf_field_prop_t::KindListBox:
            if (p.name != ownName)
                names.append(p.name);
            break;
        default:
            break;
        }
    }
    return names;
}

void DocPage::showFormProperties(bool is_new)
{
    m_tool = 0;
    if (m_currentIndex < 0 || m_currentIndex >= shapes.size())
        return;
    const PdfShape& c = std::as_const(shapes)[m_currentIndex];
    if (c.inNoteGroup()) {
        openNotePopup(m_currentIndex);
        return;
    }

    // Recorded before the editor opens: undoing removes a new control or
    // gives back the record as it was, changed or not.
    undoRecord.clear();
    undoRecord.append(m_currentIndex, c, is_new);
    pushUndoRecord(undoRecord);
    const qsizetype depth = undoStack.size();

    const QString id = c.objectId;
    const pdf_field_prop_t before = *c.props;
    pdf_field_prop_t working = before;
    if (m_formEditor) {
        const QVector<QString> names = otherFieldNames(working.name);
        // The editor may run an event loop: the page or the object can be
        // gone when it returns.
        QPointer<DocPage> self(this);
        m_formEditor(working, names);
        if (!self)
            return;
    }
    const int k = findShapeById(id);
    if (k < 0)
        return;
    // A hidden button whose face the user changed no longer keeps its old
    // one: it is drawn from its record, as a shown one is. So is a check
    // box or radio button given another mark or on-state, as a save then
    // draws its faces anew.
    const bool markChanged = before.checkChar != working.checkChar || before.exportValue != working.exportValue
                             || before.kind != working.kind;
    if (working.keptFace && (changesButtonFace(before, working) || markChanged))
        working.keptFace.reset();
    shapes[k].props = working;
    update(paintedArea(shapes[k].rect));

    // What the edit changes beyond the object itself joins its step: the
    // face the button no longer shows, the field's other widgets.
    const bool ownStep = undoStack.size() == depth && undoStack.last().size() >= 1
                         && undoStack.last().shapes.first().objectId == id;
    page_undo_t extra;
    page_undo_t& step = ownStep ? undoStack.last() : extra;
    if (hasOwnFace(shapes[k]) && changesButtonFace(before, working)) {
        update(paintedArea(dropButtonFace(k, step)));
        // The face lay under the button: the button's place moved down.
        m_currentIndex = findShapeById(id);
        m_pressedIndex = m_hoverIndex = -1;
    }
    // A widget given another name leaves its field for that one: the
    // widgets of neither take its values.
    const bool fieldEdit = before.name == working.name && changesField(before, working)
                           && (working.sharesField || working.kind == pdf_field_prop_t::KindRadioButton);
    if (fieldEdit)
        for (const QRectF& r : takeFieldEdit(before, working, id, &step))
            update(paintedArea(r));
    if (!extra.isEmpty())
        pushUndoRecord(extra);
    if (fieldEdit)
        emit fieldEdited(pageId, before, working);

    const int now = findShapeById(id);
    if (now >= 0)
        emit currentShapeChanged(shapes[now]);
}
