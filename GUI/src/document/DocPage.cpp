/*
 * Holds the page widget's general behaviour: setup, modes and zoom, selection state, note windows
 * and the context menu. The selection setters store the new state and ask for a repaint of the
 * area it touches, the old place as well as the new. A right click goes through contextMenuEvent
 * and createContextMenu to buildContextMenu, which makes the shared actions on first use and picks
 * entries by the selection. Focus, wheel and paste requests leave as signals for the owner to act
 * on. Indices into shapes may be out of date, so they are checked against the list before use.
 */
#include "DocPage.h"

#include "PageGeometry.h"
#include "PageNeighbours.h"
#include "input_bounds.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QMenu>
#include <QPalette>
#include <QWheelEvent>

DocPage::DocPage(QWidget* parent, double width, double height, const QString& dir,
                 QList<doc_font_t>* fonts)
    : QWidget(parent)
    , PageModel(width, height)
    , m_arrowRect()
    , m_modeCursor(Qt::ArrowCursor)
    , m_createStart(-1, -1)
    , m_rubberBand(0, 0, 0, 0)
    , m_fontList(fonts)
    , m_highlightColor(255, 224, 15, 255)
    , m_requiredHighlightColor(Qt::red)
    , m_programDir(dir)
{
    setFocusPolicy(Qt::ClickFocus);
    // Converting a double beyond the range of int is undefined in C++, so both sizes are clamped
    // before the cast.
    setGeometry(0, 0, int(bounds::clampPageCoordinate(width)), int(bounds::clampPageCoordinate(height)));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::HighlightedText, QBrush(Qt::red));
    setPalette(pal);
    // Delivers mouse moves with no button pressed, which hover effects depend on.
    setAttribute(Qt::WA_MouseTracking);
}

void DocPage::ensureContextActions()
{
    // m_actPaste stands for all twelve actions: it is created last, and they are never made
    // singly.
    if (m_actPaste)
        return;
    auto make = [this](const char* text) {
        return new QAction(QCoreApplication::translate("DocPage", text), this);
    };
    m_actSaveImage = make("Save Image to file");
    m_actEditText = make("Edit text");
    m_actCut = make("Cut");
    m_actCopy = make("Copy");
    m_actSendToBack = make("Send To Back");
    m_actBringToFront = make("Bring To Front");
    m_actDelete = make("Delete");
    m_actUndo = make("Undo");
    m_actProperties = make("Object Properties...");
    m_actSelectAll = make("Select All");
    m_actUnSelect = make("UnSelect");
    m_actPaste = make("Paste");

    // Every entry runs the page operation it names: none is left unanswered.
    connect(m_actPaste, &QAction::triggered, this, &DocPage::NeedPasteFromClipboard);
    connect(m_actUndo, &QAction::triggered, this, &DocPage::undo);
    connect(m_actCut, &QAction::triggered, this, &DocPage::cutToClipboard);
    connect(m_actCopy, &QAction::triggered, this, &DocPage::copyToClipboard);
    connect(m_actSelectAll, &QAction::triggered, this, &DocPage::selectAllShapes);
    connect(m_actUnSelect, &QAction::triggered, this, &DocPage::unSelectShapes);
    connect(m_actSendToBack, &QAction::triggered, this, &DocPage::send_to_BackCurrent);
    connect(m_actBringToFront, &QAction::triggered, this, &DocPage::bring_to_FrontCurrent);
    connect(m_actDelete, &QAction::triggered, this, &DocPage::deleteAllSelectShapes);
    connect(m_actEditText, &QAction::triggered, this, &DocPage::editText);
    // The lambda picks the overload and passes false for "not new"; connected directly, the
    // checked flag of triggered could end up as that argument.
    connect(m_actProperties, &QAction::triggered, this, [this] { showFormProperties(false); });
    connect(m_actSaveImage, &QAction::triggered, this, &DocPage::saveImagetoFile);
    m_unansweredEntries.clear();
}

DocPage::~DocPage()
{
    // The page is cleared while its members still exist. The actions are null if no menu was ever
    // asked for, which delete accepts, and a deleted child leaves the page's child list, so it is
    // not deleted twice.
    clearPage();
    for (QAction* a : {m_actPaste, m_actSelectAll, m_actUnSelect, m_actSaveImage, m_actEditText, m_actCut, m_actCopy,
                       m_actSendToBack, m_actBringToFront, m_actDelete, m_actUndo, m_actProperties})
        delete a;
}

void DocPage::setSelectTextMode(bool on)
{
    m_selectTextMode = on;
    m_modeCursor = QCursor(Qt::ArrowCursor);
    setCursor(Qt::ArrowCursor);
}

void DocPage::setEditTextMode(bool on)
{
    m_editTextMode = on;
    m_modeCursor = QCursor(Qt::ArrowCursor);
    setCursor(Qt::ArrowCursor);
}

void DocPage::setHighlightFields(bool on)
{
    m_highlightFields = on;
    clearTextSelection(true);
    repaint();
}

void DocPage::setTool(int id)
{
    clearTextSelection(true);
    // Drops the start of an unfinished drag, so the new tool does not begin from the old tool's
    // point.
    m_createStart = QPoint(-1, -1);
    m_tool = id;
    // The cross stays until the pointer next moves over an empty spot.
    setCursor(Qt::CrossCursor);
}

void DocPage::clearTool()
{
    m_tool = 0;
    setCursor(Qt::ArrowCursor);
}

void DocPage::resetSearch()
{
    m_searchText.clear();
    m_searchPos = 0;
}

void DocPage::setZoom(const double& z, bool relative)
{
    // The editor's glyphs were rendered at the old zoom: the edit ends
    // (kept) first.
    if (m_editIndex >= 0)
        textedit_exit_event(1);
    // A relative z is a step: 1.0 with z 0.25 becomes 1.25, while an absolute z of 0.25 becomes
    // 0.25. The objects below receive the same z and the same meaning.
    zoom = relative ? zoom + z : z;
    for (PdfShape& s : shapes) {
        if (relative)
            s.setZoom(z, true, false);
        else
            s.applyZoom(z);
    }
    // The selection rectangles are widget pixels of the old zoom and would lie beside the text
    // now. The note windows come last because they are placed by the objects' new rectangles.
    clearTextSelection(true);
    placeNoteEditors();
}

void DocPage::placeNoteEditors()
{
    if (m_noteEditors.isEmpty())
        return;
    // The connector was drawn for the old positions, so it is switched off before any window
    // moves.
    m_arrowShapeName.clear();
    PageScrollArea* area = pageScrollArea();
    if (area)
        area->setHighlight(false);
    for (const auto& entry : m_noteEditors) {
        int i = findShapeById(entry.first);
        if (i < 0 || !shapes[i].noteOpen)
            break;
        // The pointer turns null by itself when a note window has been destroyed elsewhere.
        if (!entry.second)
            continue;
        QPoint p(int(bounds::clampPageCoordinate(shapes[i].rect.x())),
                 int(bounds::clampPageCoordinate(shapes[i].rect.y())));
        if (area && area->areaWidget())
            p = area->areaWidget()->mapFromGlobal(mapToGlobal(p));
        // Only the height follows the note; the window keeps its horizontal place.
        entry.second->move(entry.second->x(), p.y());
    }
}

void DocPage::moveNoteEditors(int dy)
{
    if (m_noteEditors.isEmpty())
        return;
    m_arrowShapeName.clear();
    if (PageScrollArea* area = pageScrollArea())
        area->setHighlight(false);
    for (const auto& entry : m_noteEditors) {
        if (entry.second)
            entry.second->move(entry.second->pos() + QPoint(0, dy));
    }
}

QString DocPage::currentShapeId() const
{
    if (m_currentIndex < 0 || m_currentIndex >= shapes.size())
        return QString();
    return shapes[m_currentIndex].objectId;
}

int DocPage::nextListKey() const
{
    // Starting at 0 passes over negative keys, which mark objects outside any group: keys -1, 3
    // and 5 give 6, and a page without keys gives 1.
    int largest = 0;
    for (const PdfShape& s : shapes)
        largest = qMax(largest, s.annotKey);
    return largest + 1;
}

void DocPage::addFormControl(PdfShape& s)
{
    const QString name = uniqueObjectName(PdfShape::typeName(s.type));
    s.interactive = true;
    s.objectId = name;
    // Radio boxes all start with the same field name, while objectId stays unique for each.
    s.props->name = s.type == PdfShape::RadioBox ? QStringLiteral("Radio Box") : name;
    s.props->rect = s.rect;
    shapes.append(s);
    m_currentIndex = int(shapes.size()) - 1;
}

void DocPage::clearTextSelection(bool notify)
{
    m_selectedText.clear();
    // With no rectangles there is nothing to repaint, and isUnSelected is not sent even when
    // notify is set.
    if (m_selectedTextRects.isEmpty())
        return;
    QRect box;
    for (const QRect& r : m_selectedTextRects)
        box = box.united(r);
    repaint(box);
    m_selectedTextRects.clear();
    if (notify)
        emit isUnSelected();
}

void DocPage::setTextSelection(const QString& text, const QVector<QRect>& rects)
{
    // The old rectangles are gathered before they are replaced, so one update covers both the
    // highlight that goes and the one that comes.
    QRect box;
    for (const QRect& r : std::as_const(m_selectedTextRects))
        box = box.united(r);
    for (const QRect& r : rects)
        box = box.united(r);
    m_selectedText = text;
    m_selectedTextRects = rects;
    if (!box.isEmpty())
        update(box);
}

void DocPage::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    // The previous object may have been removed since, in which case its index is past the end and
    // there is no frame to erase.
    if (m_currentIndex >= 0 && m_currentIndex < shapes.size())
        update(paintedArea(shapes[m_currentIndex].rect));
    m_currentIndex = index;
    if (index >= 0 && index < shapes.size())
        update(paintedArea(shapes[index].rect));
}

void DocPage::setHoverIndex(int index)
{
    if (index == m_hoverIndex)
        return;
    if (m_hoverIndex >= 0 && m_hoverIndex < shapes.size())
        update(paintedArea(shapes[m_hoverIndex].rect));
    m_hoverIndex = index;
    if (index >= 0 && index < shapes.size())
        update(paintedArea(shapes[index].rect));
}

void DocPage::setMultiSelection(bool on)
{
    if (on == m_multiSelection)
        return;
    m_multiSelection = on;
    update();
}

void DocPage::setTextEditor(QPDFTextWidget* editor, int index)
{
    // The previous editor is neither closed nor deleted here; that remains with the caller.
    m_textEditor = editor;
    m_editIndex = index;
    update();
}

void DocPage::addNoteEditor(const QString& objectId, QWidget* popup)
{
    m_noteEditors.append({objectId, popup});
}

QMenu* DocPage::createContextMenu()
{
    QMenu* menu = buildContextMenu();
    if (menu) {
        for (QAction* a : menu->actions()) {
            // Runs after the menu is built, because buildContextMenu sets enabled states itself
            // and would undo this.
            if (m_unansweredEntries.contains(a))
                a->setEnabled(false);
        }
    }
    return menu;
}

QMenu* DocPage::buildContextMenu()
{
    if (!loaded)
        return nullptr;
    ensureContextActions();
    auto* menu = new QMenu();
    // The cases are tried in order: selected text wins over several chosen objects, and these win
    // over the current object.
    if (!m_selectedTextRects.isEmpty()) {
        menu->addAction(m_actCopy);
        return menu;
    }
    if (m_multiSelection) {
        // The actions are shared by all menus of the page, so an earlier menu without a current
        // object may have left Delete disabled.
        for (QAction* a : {m_actCut, m_actCopy, m_actPaste, m_actSelectAll, m_actUnSelect, m_actDelete})
            a->setEnabled(true);
        menu->addAction(m_actCut);
        menu->addAction(m_actCopy);
        menu->addAction(m_actPaste);
        menu->addSeparator();
        menu->addAction(m_actSelectAll);
        menu->addAction(m_actUnSelect);
        menu->addSeparator();
        menu->addAction(m_actDelete);
        return menu;
    }

    const bool hasCurrent = m_currentIndex >= 0 && !shapes.isEmpty() && m_currentIndex < shapes.size();
    m_actUndo->setEnabled(!undoStack.isEmpty());
    m_actSendToBack->setEnabled(hasCurrent);
    m_actBringToFront->setEnabled(hasCurrent);
    m_actDelete->setEnabled(hasCurrent);
    m_actProperties->setEnabled(hasCurrent
                              && (shapes[m_currentIndex].interactive || shapes[m_currentIndex].annotKey >= 0));

    const PdfShape::Type kind = hasCurrent ? shapes[m_currentIndex].type : PdfShape::None;
    // Only text and images get the clipboard and stacking entries. A current object of another
    // kind, such as a form control, goes straight to the common entries below, and with no current
    // object Paste is added first.
    if (hasCurrent && (kind == PdfShape::Text || kind == PdfShape::Image)) {
        menu->addAction(kind == PdfShape::Text ? m_actEditText : m_actSaveImage);
        menu->addSeparator();
        menu->addAction(m_actCut);
        menu->addAction(m_actCopy);
        menu->addAction(m_actPaste);
        menu->addSeparator();
        menu->addAction(m_actSendToBack);
        menu->addAction(m_actBringToFront);
        menu->addSeparator();
    } else if (!hasCurrent) {
        menu->addAction(m_actPaste);
        menu->addSeparator();
    }
    menu->addAction(m_actSelectAll);
    menu->addAction(m_actDelete);
    menu->addAction(m_actUndo);
    menu->addSeparator();
    menu->addAction(m_actProperties);
    return menu;
}

void DocPage::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_editIndex >= 0) {
        // During in-place editing the event is left unhandled and passes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    QMenu* menu = createContextMenu();
    if (!menu)
        return;
    menu->exec(QCursor::pos());
    // exec returns once the menu has closed. Deleting the menu leaves the actions alive, since the
    // page is their parent.
    delete menu;
}

void DocPage::focusInEvent(QFocusEvent* event)
{
    event->accept();
    // A page that is not loaded must not announce itself as the active one.
    if (!loaded)
        return;
    m_focused = true;
    emit activatePage(m_pageIndex);
    update();
}

void DocPage::focusOutEvent(QFocusEvent* event)
{
    event->accept();
    if (!loaded)
        return;
    m_focused = false;
    update();
}

void DocPage::wheelEvent(QWheelEvent* event)
{
    // Accepting keeps the event from the parent widget, so scrolling is left to the receiver of
    // the signal.
    event->accept();
    emit WheelEvent(event->angleDelta().y());
}

void DocPage::isNeedDrawArrow(QString shapeName, QRect rect)
{
    // An empty name switches the connector off, and the scroll area's part of it has to go as
    // well.
    if (shapeName.isEmpty()) {
        if (PageScrollArea* area = pageScrollArea())
            area->setHighlight(false);
    }
    m_arrowShapeName = shapeName;
    m_arrowRect = rect;
    update();
}

void DocPage::showMessage(QString text)
{
    emit ShowMessage(text);
}

void DocPage::NeedPasteFromClipboard()
{
    emit isPasteFromClipboard();
}
