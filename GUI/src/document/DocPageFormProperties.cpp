// A form control's properties handed to the properties editor and taken
// back as one undo step.

#include "DocPage.h"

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

    const QString id = c.objectId;
    pdf_field_prop_t working = *c.props;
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
    shapes[k].props = working;
    update(shapes[k].rect.toRect().adjusted(-1, -1, 1, 1));
    emit currentShapeChanged(shapes[k]);
}
