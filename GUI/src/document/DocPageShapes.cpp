// The page view's object-list entry points: adding (current or not), the
// current object, and emptying the page.

#include "DocPage.h"

namespace {

PdfShape emptyShape()
{
    return PdfShape(PdfShape::None, QColor(), QString(), QRectF());
}

} // namespace

QString DocPage::addShape(PdfShape& shape, bool makeCurrent)
{
    const QString id = appendObject(shape);
    if (makeCurrent)
        m_currentIndex = int(shapes.size()) - 1;
    return id;
}

PdfShape DocPage::currentShape() const
{
    // While text is typed in place the in-place editor owns the current
    // state; without one the stored object is the answer.
    if (m_textEditor)
        return shapeFromEditor();
    return currentShapeCopy();
}

PdfShape DocPage::currentShapeCopy() const
{
    if (m_currentIndex < 0 || m_currentIndex >= shapes.size())
        return emptyShape();
    return shapes[m_currentIndex];
}

void DocPage::setAntialiasing(bool on)
{
    if (m_antialiasing == on)
        return;
    m_antialiasing = on;
    if (isVisible())
        repaint();
}

void DocPage::clearPage()
{
    m_cleared = true;
    m_searchText.clear();
    m_searchPos = 0;
    clearTextSelection(false);
    for (auto& entry : m_noteEditors) {
        if (QWidget* popup = entry.second) {
            // The popup's text is not applied: the page is going away.
            popup->disconnect(this);
            popup->close();
            popup->deleteLater();
        }
    }
    m_noteEditors.clear();
    // An open in-place edit is dropped with the objects it belongs to.
    if (m_editIndex >= 0)
        textedit_exit_event(0);
    shapes.clear();
}
