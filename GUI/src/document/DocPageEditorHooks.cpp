// Where the page's mouse hands over to the object editors: a double click
// opens the editor that suits the object under the pointer. Creation with a
// tool is in DocPageCreate.cpp, the form-control properties hand-over in
// DocPageFormProperties.cpp, the in-place text editor in DocPageTextEdit.cpp.

#include "DocPage.h"

#include <QMouseEvent>

void DocPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (!loaded || m_lockFields || m_editIndex >= 0)
        return;
    const int i = shapeAt(event->position().toPoint());
    if (i < 0)
        return;
    setCurrentShape(i);
    if (m_currentIndex < 0)
        return;
    // Select-on-hover is the user's setting for the whole document: a
    // double click leaves it as it is.
    m_hoverIndex = -1;
    m_pressedIndex = -1;
    m_rubberBandActive = false;

    const PdfShape& s = std::as_const(shapes)[m_currentIndex];
    if (s.type == PdfShape::Text) {
        editText();
        return;
    }
    if (s.inNoteGroup()) {
        // A file attachment has no note to show.
        if (s.props->kind != pdf_field_prop_t::KindAttachment)
            openNotePopup(m_currentIndex);
        return;
    }
    switch (s.type) {
    case PdfShape::CheckBox:
    case PdfShape::RadioBox:
    case PdfShape::ComboBox:
    case PdfShape::ListBox:
    case PdfShape::TextField:
    case PdfShape::PushButton:
    case PdfShape::Link:
    case PdfShape::Sig:
        showFormProperties(false);
        break;
    default:
        // Paths, images and clipped-image text have no editor here.
        break;
    }
}
