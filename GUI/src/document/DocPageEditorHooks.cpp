// Where the page's mouse handling hands over to the object editors: the
// in-place text editor, the note windows and creation with a tool. Each
// editor fills in its entry when it lands; until then these do only what
// needs no editor.

#include "DocPage.h"

void DocPage::startNewText(const QPoint&)
{
    // The in-place text editor opens here.
}

void DocPage::openNote(int)
{
    // The note window of an annotation opens here.
}

void DocPage::createShapeAt(int x, int y)
{
    // The image tool asks the main window for a picture to place; form
    // controls, markup and notes are made here by the creation code.
    if (tool == 2)
        emit add_new_control(PdfShape::Image, QPoint(x, y));
}

void DocPage::textedit_exit_event(int)
{
    if (editIndex < 0)
        return;
    if (textEditor) {
        textEditor->hide();
        textEditor->deleteLater();
        textEditor = nullptr;
    }
    editIndex = -1;
    update();
}
