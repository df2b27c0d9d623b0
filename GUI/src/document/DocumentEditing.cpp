// What the main window asks of the Document while the user edits: modes,
// tools and settings handed to every page, text style on the current page,
// undo and redo in the order pages were edited, the object clipboard, the
// commands on the current selection, and links followed from a page.

#include "Document.h"

#include "DocPage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace {

// Only addresses that a browser or a mail program opens; anything else
// (files, programs, scripts) is never handed to the desktop.
bool isOpenableAddress(const QUrl& url)
{
    // The scheme is compared in lower case. Text without a scheme, such as a bare host name, gives
    // an empty scheme and is refused like a file path.
    const QString scheme = url.scheme().toLower();
    return url.isValid()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
               || scheme == QLatin1String("mailto"));
}

} // namespace

// Gives null both when there is no current page and when its objects have not been loaded yet. The
// style and clipboard commands below go through this, so until loading is done they quietly do
// nothing instead of changing a page that is still to be filled.
DocPage* Document::editablePage() const
{
    DocPage* p = page(m_currentPage);
    return p && p->model().loaded ? p : nullptr;
}

// ---- modes, tools and settings ----------------------------------------------

// The tool and the Ctrl key reach the pages present only; a page added
// later starts without them.
void Document::setTool(int tool)
{
    // No document-wide member is set here, so a page without a view has the tool noted in its
    // slot. Dropping the else branch would lose the tool for such pages.
    for (PageSlot& slot : m_pages) {
        if (slot.view)
            slot.view->setTool(tool);
        else
            slot.tool = tool;
    }
}

void Document::clearTool()
{
    for (PageSlot& slot : m_pages) {
        // In a slot, -1 stands for no tool.
        if (slot.view)
            slot.view->clearTool();
        else
            slot.tool = -1;
    }
}

void Document::moveNoteEditors(int dy)
{
    // A page without its view has no note window open.
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view)
            slot.view->moveNoteEditors(dy);
    }
}

// Unlike setTool, this notes nothing in the slots: m_editTextMode alone holds the value for pages
// without a view. The setters that follow work the same way, so the member must be set even when
// no view exists.
void Document::setEditTextMode(bool on)
{
    m_editTextMode = on;
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view)
            slot.view->setEditTextMode(on);
    }
}

void Document::setSelectTextMode(bool on)
{
    m_selectTextMode = on;
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view)
            slot.view->setSelectTextMode(on);
    }
}

void Document::setLockFields(bool on)
{
    m_lockFields = on;
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view)
            slot.view->setLockFields(on);
    }
}

void Document::setHighlightFields(bool on)
{
    m_highlightFields = on;
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view)
            slot.view->setHighlightFields(on);
    }
}

void Document::setAntialiasing(const bool& on)
{
    m_antialiasing = on;
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view)
            slot.view->setAntialiasing(on);
    }
}

void Document::setSelectOnHover(const bool& on)
{
    m_selectOnHover = on;
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view)
            slot.view->setSelectOnHover(on);
    }
}

void Document::setMouseMoveTime(int ms)
{
    m_mouseMoveTime = ms;
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view)
            slot.view->setMouseMoveTime(ms);
    }
}

void Document::setCtrlHeld(bool held)
{
    // Ctrl is kept twice, once for the document and once in the slot of each page without a view,
    // so both have to change together.
    m_ctrlHeld = held;
    for (PageSlot& slot : m_pages) {
        if (slot.view)
            slot.view->setCtrlHeld(held);
        else
            slot.ctrlHeld = held;
    }
}

void Document::setHighlightColors(QRgb normal, QRgb required)
{
    m_highlightColor = normal;
    m_requiredHighlightColor = required;
    for (const PageSlot& slot : std::as_const(m_pages)) {
        // The colours are kept as QRgb. fromRgba carries the alpha over, which the plain QColor
        // constructor from a QRgb would ignore, making a translucent highlight opaque.
        if (slot.view)
            slot.view->setHighlightColors(QColor::fromRgba(normal), QColor::fromRgba(required));
    }
}

void Document::setDefaultFontName(const QString& name)
{
    m_defaultFontName = name;
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view)
            slot.view->setDefaultFontName(name);
    }
}

void Document::setAttachments(AttachmentsPanel* panel)
{
    m_attachments = panel;
    for (const PageSlot& slot : std::as_const(m_pages)) {
        if (slot.view)
            slot.view->setAttachments(panel);
    }
}

void Document::setFormPropertiesEditor(FormPropertiesEditor editor)
{
    m_formEditor = std::move(editor);
    for (PageSlot& slot : m_pages) {
        // The views get the member, because the parameter was moved from above and can no longer
        // be relied on.
        if (slot.view)
            slot.view->setFormPropertiesEditor(m_formEditor);
    }
}

// Either handler may be empty. openAction then falls back to its own message box for the question
// and to the desktop for the opening.
void Document::setUrlHandlers(std::function<bool(const QString& url)> confirm,
                              std::function<void(const QUrl& url)> open)
{
    m_confirmOpenUrl = std::move(confirm);
    m_openUrl = std::move(open);
}

// ---- text style on the current page ------------------------------------------

void Document::setLineWidth(const double& width)
{
    if (DocPage* p = editablePage())
        p->setLineWidth(width);
}

void Document::setBold(const bool& on)
{
    if (DocPage* p = editablePage())
        p->setBold(on);
}

void Document::setItalic(const bool& on)
{
    if (DocPage* p = editablePage())
        p->setItalic(on);
}

void Document::changeFontSize(const int& direction)
{
    if (DocPage* p = editablePage())
        p->changeFontSize(direction);
}

void Document::setTextColor(const QColor& fill, const QColor& stroke)
{
    if (DocPage* p = editablePage())
        p->setTextColor(fill, stroke);
}

void Document::setTextMode(int mode)
{
    if (DocPage* p = editablePage())
        p->setTextMode(mode);
}

void Document::setShapeFont(int fontIndex)
{
    DocPage* p = editablePage();
    if (!p || fontIndex < 0)
        return;
    // An index outside the list would hand the page a font it cannot draw.
    if (fontIndex >= fontListSize(fontList()))
        return;
    p->setFont(fontListFace(fontList(), fontIndex), fontIndex);
}

// Returns 2 when text is being edited or at least one chosen object is text, 1 when only other
// objects are chosen, and 0 when nothing is. With a path chosen at position 0 and a text at
// position 3, the loop notes the path, goes on and returns 2 at the text.
int Document::textSelectionState() const
{
    const DocPage* p = page(m_currentPage);
    if (!p)
        return 0;
    if (p->editIndex() >= 0)
        return 2;
    bool chosen = false;
    for (int i = 0; i < p->model().shapes.size(); ++i) {
        const PdfShape& s = p->model().shapes[i];
        // The current object counts as chosen even when its selected flag is off.
        if (!s.selected && i != p->currentIndex())
            continue;
        if (s.type == PdfShape::Text)
            return 2;
        chosen = true;
    }
    return chosen ? 1 : 0;
}

PdfShape Document::currentShape() const
{
    if (const DocPage* p = page(m_currentPage))
        return p->currentShape();
    // Without a page the caller still gets a shape, of type None, so the type has to be tested
    // before the rest is used.
    return PdfShape(PdfShape::None, QColor(), QString(), QRectF());
}

// ---- undo and redo --------------------------------------------------------------

bool Document::canUndo() const
{
    return !m_pages.isEmpty() && !m_undoIds.isEmpty();
}

bool Document::canRedo() const
{
    return !m_pages.isEmpty() && !m_redoIds.isEmpty();
}

// The undo and redo lists hold page ids, not positions, so a step finds its page wherever it now
// stands in m_pages. Returns -1 when no page has the id.
int Document::findPageById(int id) const
{
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].data->pageId == id)
            return i;
    }
    return -1;
}

void Document::undo()
{
    stepBack(true);
}

void Document::redo()
{
    stepBack(false);
}

// Takes back or repeats one user action, which may span several pages. The last id in the order
// list names the page to step, and the step on top of that page's own stack tells whether it
// belongs with others. If the list ends in pages 4, 7, 9 whose top steps have links 0, 3, 3, one
// call steps page 9, then page 7, and stops at page 4.
void Document::stepBack(bool undo)
{
    QVector<int>& order = undo ? m_undoIds : m_redoIds;
    if (m_pages.isEmpty())
        return;
    // -1 before the first step; then the first step's link, which the
    // steps that follow must share.
    int link = -1;
    while (!order.isEmpty()) {
        const int index = findPageById(order.last());
        const PageModel* data = pageData(index);
        const QVector<page_undo_t>* steps = data ? (undo ? &data->undoStack : &data->redoStack) : nullptr;
        // A missing page or an empty stack counts as link 0, the same as a step that stands alone.
        const int stepLink = steps && !steps->isEmpty() ? steps->last().linkedEdit : 0;
        // Link 0 ends the loop after one step, so two unlinked steps in a row are not run together
        // although their links are equal.
        if (link != -1 && (link == 0 || stepLink != link))
            break;
        link = stepLink;
        // Removed first: the page's undo emits addRedo, and a redo step it
        // might push back must not be taken for this one.
        order.removeLast();
        // The id has already been taken off the list, so going on cannot meet the same entry
        // again.
        if (index < 0)
            continue;
        if (undo)
            page(index)->undo();
        else
            page(index)->redo();
        emit needReloadDoc(index);
    }
}

// Must run while the page is still in m_pages at this index, since its id is read from there. The
// id can occur once for each step, hence removeAll on both lists.
void Document::dropPageFromUndo(int pageIndex)
{
    const PageModel* p = pageData(pageIndex);
    if (!p)
        return;
    m_undoIds.removeAll(p->pageId);
    m_redoIds.removeAll(p->pageId);
}

// ---- object clipboard and commands -------------------------------------------------

void Document::CopyToClipboard()
{
    DocPage* p = editablePage();
    if (!p)
        return;
    // The earlier contents go even if nothing is selected now, but they stay when there is no
    // editable page.
    m_clipboard.clear();
    p->selectedShapes(&m_clipboard);
}

void Document::CutToClipboard()
{
    DocPage* p = editablePage();
    if (!p)
        return;
    m_clipboard.clear();
    // The copy has to come before the deletion, which removes the very objects being copied.
    p->selectedShapes(&m_clipboard);
    p->deleteAllSelectShapes();
}

// Despite its name this pastes and reports nothing back. The clipboard belongs to the document, so
// objects copied on one page can be pasted on another.
void Document::isPasteFromClipboard()
{
    if (DocPage* p = editablePage())
        p->pasteFromClipboard(&m_clipboard);
}

void Document::deleteSelectedShapes()
{
    if (DocPage* p = editablePage())
        p->deleteAllSelectShapes();
}

void Document::sendToBack()
{
    DocPage* p = editablePage();
    if (!p)
        return;
    // An empty id means there is no current object to move.
    const QString id = p->currentShapeId();
    if (!id.isEmpty())
        p->sendToBack(id);
}

void Document::bringToFront()
{
    DocPage* p = editablePage();
    if (!p)
        return;
    const QString id = p->currentShapeId();
    if (!id.isEmpty())
        p->bringToFront(id);
}

bool Document::hasFormFields() const
{
    for (const PageSlot& slot : m_pages) {
        if (slot.data->hasFormFields())
            return true;
    }
    return false;
}

void Document::moveNewShapesBy(const QPoint& offset)
{
    DocPage* p = editablePage();
    if (!p)
        return;
    for (int i = 0; i < p->model().shapes.size(); ++i) {
        const PdfShape& s = p->model().shapes[i];
        // Only objects still waiting for their placement move. The offset is relative: a left edge
        // at 100 with an offset of 15 is sent to 115.
        if (s.pendingPlacement)
            p->moveShape(s.objectId, s.rect.translated(offset), true);
    }
}

void Document::applyNoteEditors()
{
    // Only a page view can have note windows open.
    const QList<DocPage*> views = findChildren<DocPage*>(Qt::FindDirectChildrenOnly);
    for (DocPage* p : views)
        p->applyAllNoteEditors();
}

void Document::endTextEditing()
{
    // Only a page view can have an editor open.
    for (const PageSlot& slot : std::as_const(m_pages))
        if (slot.view && slot.view->textEditor())
            slot.view->textedit_exit_event(1);
}

bool Document::deleteAttachment(int number)
{
    for (int i = 0; i < m_pages.size(); ++i) {
        // The loaded test comes first, so page(i) is not called for pages that are not loaded. The
        // search ends at the first page that reports a deletion.
        if (m_pages[i].data->loaded && page(i)->deleteAttachmentShape(number))
            return true;
    }
    return false;
}

// ---- links -------------------------------------------------------------------------

void Document::openAction(QString url, int pageNo)
{
    // Page numbers in links start at 1, so 3 goes to index 2. A valid page number wins over the
    // address; zero or a number past the end falls through to it.
    if (pageNo > 0 && pageNo <= m_pages.size()) {
        gotoPage(pageNo - 1);
        return;
    }
    if (url.isEmpty())
        return;
    const QUrl address(url);
    // The check comes before the question, so the user is never asked to confirm an address that
    // would be refused anyway.
    if (!isOpenableAddress(address)) {
        emit ShowMessage(QCoreApplication::translate(
                             "Document", "This link was not opened: only web and mail addresses are opened.")
                         + QStringLiteral("\n") + url);
        return;
    }
    // The question shows the text as the link gave it, while the opening below uses the parsed
    // address that passed the check.
    const bool yes = m_confirmOpenUrl ? m_confirmOpenUrl(url)
                                    : QMessageBox::question(this, QCoreApplication::applicationName(),
                                                            QCoreApplication::translate("Document",
                                                                                        "Do you want to open?")
                                                                + QStringLiteral("\n\n") + url,
                                                            QMessageBox::Yes | QMessageBox::No,
                                                            QMessageBox::NoButton)
                                          == QMessageBox::Yes;
    if (!yes)
        return;
    if (m_openUrl)
        m_openUrl(address);
    else
        QDesktopServices::openUrl(address);
}
