// The Document's pages: construction, the page list, navigation, the layout
// of the page column and the zoom.

#include "Document.h"

#include "DocPage.h"

#include <QLocale>
#include <QMoveEvent>

#include <clocale>

Document::Document(QWidget* parent, int width, int height, const QString& dir)
    : QWidget(parent)
    , programDir(dir)
    , documentWidth(width)
{
    setGeometry(QRect(0, 0, width, height));
    // Every number the program reads or writes uses a point, whatever the
    // user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

Document::~Document()
{
    freeFonts();
    qDeleteAll(pages);
    pages.clear();
    clipboard.clear();
    undoIds.clear();
    redoIds.clear();
}

void Document::clear()
{
    undoIds.clear();
    redoIds.clear();
    if (clipboard.isEmpty())
        freeFonts();
    while (!pages.isEmpty()) {
        DocPage* p = pages.takeFirst();
        p->clearPage();
        p->shown = false;
        p->hide();
        delete p;
    }
    currentPage = -1;
    zoom = 1.0;
}

// ---- pages -----------------------------------------------------------------

DocPage* Document::createPage(double width, double height)
{
    auto* p = new DocPage(this, width, height, programDir, &fonts);
    p->defaultFontName = defaultFontName;
    p->selectOnHover = selectOnHover;
    p->setAntialiasing(antialiasing);
    p->mouseMoveTime = mouseMoveTime;
    p->setHighlightFields(highlightFields);
    p->lockFields = lockFields;
    p->setSelectTextMode(selectTextMode);
    p->setEditTextMode(editTextMode);
    p->pageId = nextPageId++;
    p->highlightColor = QColor(highlightColor);
    p->requiredHighlightColor = QColor(requiredHighlightColor);
    p->attachments = attachments;
    return p;
}

void Document::connectPage(DocPage* p)
{
    connect(p, &DocPage::WheelEvent, this, &Document::WheelEvent);
    connect(p, &DocPage::isUnSelected, this, &Document::IsUnSelected);
    connect(p, &DocPage::isSelectedText, this, &Document::IsSelectedText);
    connect(p, &DocPage::moveDoc, this, &Document::MoveDoc);
    connect(p, &DocPage::currentShapeChanged, this, &Document::ShapeChanged);
    connect(p, &DocPage::reloadDoc, this, &Document::reloadDoc);
    connect(p, &DocPage::add_new_control, this, &Document::new_control);
    connect(p, &DocPage::addClipboardText, this, &Document::AddClipboardText);
    connect(p, &DocPage::activatePage, this, &Document::activatePage);
    connect(p, &DocPage::addUndo, this, &Document::addUndo);
    connect(p, &DocPage::addRedo, this, &Document::addRedo);
    connect(p, &DocPage::ShowMessage, this, &Document::showMessage);
    // Links and buttons (openAction) and the object clipboard (copy, cut,
    // paste) are connected by the operations that answer them.
}

void Document::addPage(double width, double height, float left, float top, float right, float bottom)
{
    documentWidth = width;
    DocPage* p = createPage(width, height);
    connectPage(p);
    pages.append(p);
    currentPage = int(pages.size()) - 1;
    p->shown = false;
    p->hide();
    p->marginBox = page_margin_t{left, top, right, bottom};
    p->pageIndex = currentPage;
}

void Document::insertPage(double width, double height, float left, float top, float right, float bottom,
                          int index)
{
    documentWidth = width;
    DocPage* p = createPage(width, height);
    p->marginBox = page_margin_t{left, top, right, bottom};
    connectPage(p);
    p->setZoom(zoom, false);
    // An index past the end appends like -1 instead of reaching outside the list.
    if (index < 0 || index > pages.size())
        index = int(pages.size());
    pages.insert(index, p);
    p->pageIndex = index;
    p->shown = false;
    p->hide();
}

int Document::pageCount() const
{
    return int(pages.size());
}

int Document::currentPageIndex() const
{
    return currentPage;
}

DocPage* Document::page(int index) const
{
    return index >= 0 && index < pages.size() ? pages[index] : nullptr;
}

double Document::currentPageWidth() const
{
    if (pages.isEmpty())
        return 0.0;
    const DocPage* p = page(currentPage);
    return (p ? p : pages.first())->pageWidth;
}

double Document::currentPageHeight() const
{
    if (pages.isEmpty())
        return 0.0;
    const DocPage* p = page(currentPage);
    return (p ? p : pages.first())->pageHeight;
}

void Document::currentPageLayout(double* width, double* height, float margins[4]) const
{
    const DocPage* p = page(currentPage);
    if (!p)
        return;
    if (width)
        *width = p->pageWidth;
    if (height)
        *height = p->pageHeight;
    if (margins) {
        margins[0] = p->marginBox.left;
        margins[1] = p->marginBox.top;
        margins[2] = p->marginBox.right;
        margins[3] = p->marginBox.bottom;
    }
}

void Document::setPageLayout(int width, int height, float left, float top, float right, float bottom,
                             bool relayout, int index)
{
    if (DocPage* p = page(index)) {
        p->pageWidth = width;
        p->pageHeight = height;
        p->marginBox = page_margin_t{left, top, right, bottom};
    }
    if (relayout)
        layoutPages(false);
}

// ---- navigation --------------------------------------------------------------

void Document::scrollToPage(int index)
{
    move(x(), -pages[index]->y());
}

int Document::firstPage()
{
    if (!pages.isEmpty()) {
        currentPage = 0;
        move(x(), 0);
    }
    emit pageChange();
    return currentPage;
}

int Document::lastPage()
{
    currentPage = int(pages.size()) - 1;
    if (currentPage >= 0)
        scrollToPage(currentPage);
    emit pageChange();
    return currentPage;
}

int Document::nextPage()
{
    if (currentPage < pages.size() - 1) {
        ++currentPage;
        scrollToPage(currentPage);
    }
    emit pageChange();
    return currentPage;
}

int Document::previousPage()
{
    if (currentPage > 0) {
        --currentPage;
        scrollToPage(currentPage);
    }
    emit pageChange();
    return currentPage;
}

void Document::gotoPage(int n)
{
    if (n == currentPage)
        return;
    if (n >= 0 && n < pages.size()) {
        currentPage = n;
        scrollToPage(n);
    }
    emit pageChange();
}

void Document::activatePage(int index)
{
    if (index == currentPage || !page(index))
        return;
    currentPage = index;
    // Focus borders change on the other pages.
    for (int i = 0; i < pages.size(); ++i) {
        if (i != index)
            pages[i]->repaint();
    }
}

void Document::reloadDoc()
{
    emit needReloadDoc(currentPage);
}

void Document::moveEvent(QMoveEvent* event)
{
    event->accept();
    if (rezooming || pages.isEmpty())
        return;
    // The probe line: half a mean page height below the top of the view.
    const int n = int(pages.size());
    const int probe = -y() + (height() / n) / 2;
    for (int i = 0; i < n; ++i) {
        const DocPage* p = pages[i];
        const int top = p->y();
        if (top <= probe && probe < top + p->height() - 1) {
            if (i != currentPage) {
                currentPage = i;
                emit needReloadDoc(i);
            }
            return;
        }
    }
}

// ---- layout and zoom ---------------------------------------------------------

void Document::layoutPages(bool repaint)
{
    documentWidth = 30.0;
    int bottom = -1;  // last row of the previous page
    for (int i = 0; i < pages.size(); ++i) {
        DocPage* p = pages[i];
        const int w = qRound(zoom * p->pageWidth);
        const int h = qRound(zoom * p->pageHeight);
        // Inclusive corners: the widget is w + 1 by h + 1 pixels and two
        // empty rows separate it from the page above.
        p->setGeometry(QRect(QPoint(1, bottom + 3), QPoint(w + 1, bottom + 3 + h)));
        bottom = bottom + 3 + h;
        documentWidth = qMax(documentWidth, double(w));
        p->shown = true;
        p->show();
        p->pageIndex = i;
        if (repaint) {
            p->loaded = true;
            p->repaint();
        }
    }
    setFixedSize(int(documentWidth + 1), bottom + 1);
}

double Document::screenZoom() const
{
    const int units = resolution > 0 ? resolution : 72;
    return double(physicalDpiX()) / units;
}

int Document::applyZoom(double newZoom, int scroll)
{
    const double oldZoom = zoom;
    zoom = newZoom;
    for (DocPage* p : pages)
        p->setZoom(zoom, false);
    rezooming = true;
    layoutPages(false);
    rezooming = false;
    return qRound(newZoom * scroll / oldZoom);
}

int Document::actualSize()
{
    const double newZoom = screenZoom();
    const int scroll = -y();
    if (newZoom == zoom)
        return scroll;
    return applyZoom(newZoom, scroll);
}

int Document::setZoomStep(const int& step)
{
    const int scroll = -y();
    // A step below 1 would give a zoom of zero or less.
    if (step < 1)
        return scroll;
    if (step > 24 && zoom > 6.0)
        return scroll;
    return applyZoom(screenZoom() * step * 0.25, scroll);
}

void Document::rezoomAllPages()
{
    for (DocPage* p : pages)
        p->setZoom(zoom, false);
}

void Document::refreshCurrentPage()
{
    DocPage* p = page(currentPage);
    if (!p)
        return;
    p->setZoom(zoom, false);
    p->repaint();
}

void Document::paintPage(QImage* image, const int& maxSize, int index)
{
    DocPage* p = page(index);
    if (p && image)
        p->paintTo(*image, maxSize);
}

void Document::renderPageAtZoom(QImage* image, const double& z, int index)
{
    DocPage* p = page(index);
    if (p && image)
        p->renderAtZoom(*image, z);
}

// ---- re-emitted page signals and the undo order --------------------------------

void Document::resetSearch()
{
    for (DocPage* p : pages) {
        p->searchText.clear();
        p->searchPos = 0;
    }
}

void Document::addUndo(int pageId)
{
    undoIds.append(pageId);
}

void Document::addRedo(int pageId)
{
    redoIds.append(pageId);
}

void Document::WheelEvent(int delta)
{
    emit wheel_event(delta);
}

void Document::IsUnSelected()
{
    emit isUnSelected();
}

void Document::IsSelectedText()
{
    resetSearch();
    emit isSelectedText();
}

void Document::MoveDoc(int dx, int dy)
{
    emit moveDoc(dx, dy);
}

void Document::ShapeChanged(PdfShape shape)
{
    resetSearch();
    emit currentShapeChanged(shape);
}

void Document::new_control(PdfShape::Type type, QPoint point)
{
    emit add_new_control(type, point);
}

void Document::AddClipboardText(QString text)
{
    emit addClipboardText(text);
}

void Document::showMessage(QString text)
{
    emit ShowMessage(text);
}
