#include "DocPage.h"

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
    , arrowRect()
    , fontList(fonts)
    , highlightColor(255, 224, 15, 255)
    , requiredHighlightColor(Qt::red)
    , modeCursor(Qt::ArrowCursor)
    , createStart(-1, -1)
    , rubberBand(0, 0, 0, 0)
    , programDir(dir)
{
    setFocusPolicy(Qt::ClickFocus);
    setGeometry(0, 0, int(bounds::clampPageCoordinate(width)), int(bounds::clampPageCoordinate(height)));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::HighlightedText, QBrush(Qt::red));
    setPalette(pal);
    setAttribute(Qt::WA_MouseTracking);
}

void DocPage::ensureContextActions()
{
    if (actPaste)
        return;
    auto make = [this](const char* text) {
        return new QAction(QCoreApplication::translate("DocPage", text), this);
    };
    actSaveImage = make("Save Image to file");
    actEditText = make("Edit text");
    actCut = make("Cut");
    actCopy = make("Copy");
    actSendToBack = make("Send To Back");
    actBringToFront = make("Bring To Front");
    actDelete = make("Delete");
    actUndo = make("Undo");
    actProperties = make("Object Properties...");
    actSelectAll = make("Select All");
    actUnSelect = make("UnSelect");
    actPaste = make("Paste");

    // The other entries are wired by the editing operations that own them.
    connect(actPaste, &QAction::triggered, this, &DocPage::NeedPasteFromClipboard);
    connect(actUndo, &QAction::triggered, this, &DocPage::undo);
    connect(actCut, &QAction::triggered, this, &DocPage::cutToClipboard);
    connect(actCopy, &QAction::triggered, this, &DocPage::copyToClipboard);
    connect(actSelectAll, &QAction::triggered, this, &DocPage::selectAllShapes);
    connect(actUnSelect, &QAction::triggered, this, &DocPage::unSelectShapes);
    connect(actSendToBack, &QAction::triggered, this, &DocPage::send_to_BackCurrent);
    connect(actBringToFront, &QAction::triggered, this, &DocPage::bring_to_FrontCurrent);
    connect(actDelete, &QAction::triggered, this, &DocPage::deleteAllSelectShapes);
    connect(actEditText, &QAction::triggered, this, &DocPage::editText);
    unansweredEntries = {actSaveImage, actProperties};
}

DocPage::~DocPage()
{
    clearPage();
    for (QAction* a : {actPaste, actSelectAll, actUnSelect, actSaveImage, actEditText, actCut, actCopy,
                       actSendToBack, actBringToFront, actDelete, actUndo, actProperties})
        delete a;
}

void DocPage::setSelectTextMode(bool on)
{
    selectTextMode = on;
    modeCursor = QCursor(Qt::ArrowCursor);
    setCursor(Qt::ArrowCursor);
}

void DocPage::setEditTextMode(bool on)
{
    editTextMode = on;
    modeCursor = QCursor(Qt::ArrowCursor);
    setCursor(Qt::ArrowCursor);
}

void DocPage::setHighlightFields(bool on)
{
    highlightFields = on;
    clearTextSelection(true);
    repaint();
}

void DocPage::setTool(int id)
{
    clearTextSelection(true);
    createStart = QPoint(-1, -1);
    tool = id;
    // The cross stays until the pointer next moves over an empty spot.
    setCursor(Qt::CrossCursor);
}

void DocPage::setZoom(const double& z, bool relative)
{
    // The editor's glyphs were rendered at the old zoom: the edit ends
    // (kept) first.
    if (editIndex >= 0)
        textedit_exit_event(1);
    zoom = relative ? zoom + z : z;
    for (PdfShape& s : shapes) {
        if (relative)
            s.setZoom(z, true, false);
        else
            s.applyZoom(z);
    }
    clearTextSelection(true);
    placeNoteEditors();
}

void DocPage::placeNoteEditors()
{
    if (noteEditors.isEmpty())
        return;
    arrowShapeName.clear();
    PageScrollArea* area = pageScrollArea();
    if (area)
        area->setHighlight(false);
    for (const auto& entry : noteEditors) {
        int i = findShapeById(entry.first);
        if (i < 0 || !shapes[i].noteOpen)
            break;
        if (!entry.second)
            continue;
        QPoint p(int(bounds::clampPageCoordinate(shapes[i].rect.x())),
                 int(bounds::clampPageCoordinate(shapes[i].rect.y())));
        if (area && area->areaWidget())
            p = area->areaWidget()->mapFromGlobal(mapToGlobal(p));
        entry.second->move(entry.second->x(), p.y());
    }
}

void DocPage::moveNoteEditors(int dy)
{
    if (noteEditors.isEmpty())
        return;
    arrowShapeName.clear();
    if (PageScrollArea* area = pageScrollArea())
        area->setHighlight(false);
    for (const auto& entry : noteEditors) {
        if (entry.second)
            entry.second->move(entry.second->pos() + QPoint(0, dy));
    }
}

QString DocPage::currentShapeId() const
{
    if (currentIndex < 0 || currentIndex >= shapes.size())
        return QString();
    return shapes[currentIndex].objectId;
}

int DocPage::nextListKey() const
{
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
    s.props->name = s.type == PdfShape::RadioBox ? QStringLiteral("Radio Box") : name;
    s.props->rect = s.rect;
    shapes.append(s);
    currentIndex = int(shapes.size()) - 1;
}

void DocPage::clearTextSelection(bool notify)
{
    selectedText.clear();
    if (selectedTextRects.isEmpty())
        return;
    QRect box;
    for (const QRect& r : selectedTextRects)
        box = box.united(r);
    repaint(box);
    selectedTextRects.clear();
    if (notify)
        emit isUnSelected();
}

QMenu* DocPage::createContextMenu()
{
    QMenu* menu = buildContextMenu();
    if (menu) {
        for (QAction* a : menu->actions()) {
            if (unansweredEntries.contains(a))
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
    if (!selectedTextRects.isEmpty()) {
        menu->addAction(actCopy);
        return menu;
    }
    if (multiSelection) {
        for (QAction* a : {actCut, actCopy, actPaste, actSelectAll, actUnSelect, actDelete})
            a->setEnabled(true);
        menu->addAction(actCut);
        menu->addAction(actCopy);
        menu->addAction(actPaste);
        menu->addSeparator();
        menu->addAction(actSelectAll);
        menu->addAction(actUnSelect);
        menu->addSeparator();
        menu->addAction(actDelete);
        return menu;
    }

    const bool hasCurrent = currentIndex >= 0 && !shapes.isEmpty() && currentIndex < shapes.size();
    actUndo->setEnabled(!undoStack.isEmpty());
    actSendToBack->setEnabled(hasCurrent);
    actBringToFront->setEnabled(hasCurrent);
    actDelete->setEnabled(hasCurrent);
    actProperties->setEnabled(hasCurrent
                              && (shapes[currentIndex].interactive || shapes[currentIndex].annotKey >= 0));

    const PdfShape::Type kind = hasCurrent ? shapes[currentIndex].type : PdfShape::None;
    if (hasCurrent && (kind == PdfShape::Text || kind == PdfShape::Image)) {
        menu->addAction(kind == PdfShape::Text ? actEditText : actSaveImage);
        menu->addSeparator();
        menu->addAction(actCut);
        menu->addAction(actCopy);
        menu->addAction(actPaste);
        menu->addSeparator();
        menu->addAction(actSendToBack);
        menu->addAction(actBringToFront);
        menu->addSeparator();
    } else if (!hasCurrent) {
        menu->addAction(actPaste);
        menu->addSeparator();
    }
    menu->addAction(actSelectAll);
    menu->addAction(actDelete);
    menu->addAction(actUndo);
    menu->addSeparator();
    menu->addAction(actProperties);
    return menu;
}

void DocPage::contextMenuEvent(QContextMenuEvent* event)
{
    if (editIndex >= 0) {
        event->ignore();
        return;
    }
    event->accept();
    QMenu* menu = createContextMenu();
    if (!menu)
        return;
    menu->exec(QCursor::pos());
    delete menu;
}

void DocPage::focusInEvent(QFocusEvent* event)
{
    event->accept();
    if (!loaded)
        return;
    focused = true;
    emit activatePage(pageIndex);
    update();
}

void DocPage::focusOutEvent(QFocusEvent* event)
{
    event->accept();
    if (!loaded)
        return;
    focused = false;
    update();
}

void DocPage::wheelEvent(QWheelEvent* event)
{
    event->accept();
    emit WheelEvent(event->angleDelta().y());
}

void DocPage::isNeedDrawArrow(QString shapeName, QRect rect)
{
    if (shapeName.isEmpty()) {
        if (PageScrollArea* area = pageScrollArea())
            area->setHighlight(false);
    }
    arrowShapeName = shapeName;
    arrowRect = rect;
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
