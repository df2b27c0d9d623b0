// Where the page's mouse handling hands over to the object editors: the
// note windows and creation with a tool (the in-place text editor is in
// DocPageTextEdit.cpp). Each editor fills in its entry when it lands; until
// then these do only what needs no editor.

#include "DocPage.h"

void DocPage::openNote(int)
{
    // The note window of an annotation opens here.
}

void DocPage::createShapeAt(int x, int y)
{
    // The image tool asks the main window for a picture to place; form
    // controls, markup and notes are made here by the creation code.
    if (m_tool == 2)
        emit add_new_control(PdfShape::Image, QPoint(x, y));
}
