// Where the page's mouse handling hands over to creation with a tool (the
// in-place text editor is in DocPageTextEdit.cpp, markup in
// DocPageMarkup.cpp, notes and their windows in DocPageNotes.cpp).

#include "DocPage.h"

void DocPage::createShapeAt(int x, int y)
{
    // The image tool asks the main window for a picture to place; form
    // controls, markup and notes are made here by the creation code.
    if (m_tool == 2)
        emit add_new_control(PdfShape::Image, QPoint(x, y));
}
