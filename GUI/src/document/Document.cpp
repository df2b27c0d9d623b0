// The Document's pages: construction, the page list, navigation, the layout
// of the page column and the zoom.

#include "Document.h"

#include "DocPage.h"

#include <QMoveEvent>

#include <algorithm>

// The model whose pages are the document's page views.
class Document::PagesModel final : public DocumentModel {
public:
    explicit PagesModel(Document& view) : m_view(view) {}

    int pageCount() const override { return int(m_view.pages.size()); }
    PageModel* pageModel(int index) const override { return m_view.page(index); }
    int currentPageIndex() const override { return m_view.currentPage; }
    void insertPage(double width, double height, float left, float top, float right, float bottom,
                    int index) override
    {
        m_view.insertPage(width, height, left, top, right, bottom, index);
    }
    void addPage(double width, double height, float left, float top, float right, float bottom) override
    {
        m_view.addPage(width, height, left, top, right, bottom);
    }
    void layoutPages(bool repaint) override { m_view.layoutPages(repaint); }
    bool updatePage(int index) override { return m_view.updatePage(index); }

private:
    Document& m_view;
};

Document::Document(QWidget* parent, int width, int height, const QString& dir)
    : QWidget(parent)
    , programDir(dir)
    , documentWidth(width)
    , m_model(std::make_unique<PagesModel>(*this))
{
    setGeometry(QRect(0, 0, width, height));
    connect(m_model.get(), &DocumentModel::imagePlaced, this, &Document::needReloadDoc);
}

Document::~Document()
{
    m_model->freeFonts();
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
    m_undoEndReason.clear();
    if (clipboard.isEmpty())
        m_model->freeFonts();
    while (!pages.isEmpty()) {
        DocPage* p = pages.takeFirst();
        p->clearPage();
        p->shown = false;
        p->hide();
        delete p;
    }
    currentPage = -1;
    zoom = 1.0;
    m_pageTops.clear();
    m_windowTop = 0;
    m_totalHeight = 0;
    // Objects delivered for pages that are gone; the loader has stopped.
    m_model->dropDeliveries();
}

DocumentModel* Document::model() const
{
    return m_model.get();
}

DocFontList* Document::fontList()
{
    return m_model->fontList();
}

bool Document::updatePage(int index)
{
    DocPage* p = page(index);
    if (!p)
        return false;
    QList<PdfShape> objects;
    const bool delivered = m_model->takeDelivered(index, &objects);
    if (!delivered && p->loaded)
        return false;
    p->takeObjects(std::move(objects));
    if (m_model->takeCutShort(index))
        p->objectsCutShort = true;
    p->loaded = true;
    p->setZoom(zoom, false);
    p->repaint();
    return true;
}

// ---- pages -----------------------------------------------------------------

DocPage* Document::createPage(double width, double height)
{
    auto* p = new DocPage(this, width, height, programDir, m_model->fontList());
    p->defaultFontName = defaultFontName;
    p->selectOnHover = selectOnHover;
    p->setAntialiasing(antialiasing);
    p->mouseMoveTime = mouseMoveTime;
    p->setHighlightFields(highlightFields);
    p->lockFields = lockFields;
    p->setSelectTextMode(selectTextMode);
    p->setEditTextMode(editTextMode);
    p->pageId = nextPageId++;
    p->highlightColor = QColor::fromRgba(highlightColor);
    p->requiredHighlightColor = QColor::fromRgba(requiredHighlightColor);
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
    connect(p, &DocPage::redoDropped, this, &Document::dropRedo);
    connect(p, &DocPage::ShowMessage, this, &Document::showMessage);
    connect(p, &DocPage::openAction, this, &Document::openAction);
    connect(p, &DocPage::isCopyToClipboard, this, &Document::CopyToClipboard);
    connect(p, &DocPage::isCutToClipboard, this, &Document::CutToClipboard);
    connect(p, &DocPage::isPasteFromClipboard, this, &Document::isPasteFromClipboard);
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
    zoomPage(p);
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

void Document::setPageLayout(double width, double height, float left, float top, float right, float bottom,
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
    // A page outside the part of the column the widget holds brings that
    // part to it first.
    if (index < m_pageTops.size()) {
        const qint64 top = m_pageTops[index];
        const qint64 bottom = top + pages[index]->height();
        if (top < m_windowTop || bottom > m_windowTop + height())
            placeWindow(top - height() / 4);
    }
    // The probe line must not pick another page during the explicit move
    // (a page shorter than the view would hand over to the next one).
    m_explicitMove = true;
    move(x(), -pages[index]->y());
    m_explicitMove = false;
}

int Document::firstPage()
{
    if (!pages.isEmpty()) {
        currentPage = 0;
        placeWindow(0);
        m_explicitMove = true;
        move(x(), 0);
        m_explicitMove = false;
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
    if (rezooming || m_explicitMove || pages.isEmpty() || m_pageTops.size() != pages.size())
        return;
    // The probe line: half a mean page height below the top of the view, in
    // column coordinates.
    const qint64 n = pages.size();
    const qint64 probe = m_windowTop - y() + (m_totalHeight / n) / 2;
    // The last page whose top is at or above the probe.
    const auto after = std::upper_bound(m_pageTops.cbegin(), m_pageTops.cend(), probe);
    if (after == m_pageTops.cbegin())
        return;
    const int i = int(after - m_pageTops.cbegin()) - 1;
    if (probe < m_pageTops[i] + pages[i]->height() - 1 && i != currentPage) {
        currentPage = i;
        emit needReloadDoc(i);
    }
}

// ---- layout and zoom ---------------------------------------------------------

void Document::layoutPages(bool repaint)
{
    // The column is summed in 64 bits: its height can pass what a widget
    // holds (and what an int holds) for long documents at high zooms.
    documentWidth = 30.0;
    m_pageTops.resize(pages.size());
    qint64 bottom = -1;  // last row of the previous page
    for (int i = 0; i < pages.size(); ++i) {
        DocPage* p = pages[i];
        const int w = qRound(zoom * p->pageWidth);
        const int h = qRound(zoom * p->pageHeight);
        // Inclusive corners: the widget is w + 1 by h + 1 pixels and two
        // empty rows separate it from the page above.
        m_pageTops[i] = bottom + 3;
        p->resize(w + 1, h + 1);
        bottom = bottom + 3 + h;
        documentWidth = qMax(documentWidth, double(w));
        p->pageIndex = i;
        if (repaint && !p->loaded) {
            p->loaded = true;
            p->setZoom(zoom, false);
        }
    }
    m_totalHeight = bottom + 1;
    const int windowHeight = int(std::min(m_totalHeight, kMaxColumnHeight));
    setFixedSize(int(documentWidth + 1), windowHeight);
    placeWindow(m_windowTop);
    if (repaint) {
        for (DocPage* p : pages) {
            if (p->shown)
                p->repaint();
        }
    }
}

void Document::placeWindow(qint64 top)
{
    const qint64 span = height();
    m_windowTop = std::clamp(top, qint64(0), std::max(qint64(0), m_totalHeight - span));
    for (int i = 0; i < pages.size() && i < m_pageTops.size(); ++i) {
        DocPage* p = pages[i];
        const qint64 y = m_pageTops[i] - m_windowTop;
        // Pages outside the part of the column the widget holds are hidden
        // until a move brings that part in.
        const bool inside = y + p->height() > 0 && y < span;
        if (inside) {
            p->move(1, int(y));
            p->shown = true;
            p->show();
        } else {
            p->shown = false;
            p->hide();
        }
    }
}

qint64 Document::columnHeight() const
{
    return m_totalHeight;
}

qint64 Document::pageTop(int index) const
{
    return index >= 0 && index < m_pageTops.size() ? m_pageTops[index] : -1;
}

double Document::screenZoom() const
{
    const int units = m_model->resolution() > 0 ? m_model->resolution() : 72;
    return double(physicalDpiX()) / units;
}

void Document::zoomPage(DocPage* p)
{
    // A page a loader still fills gets its objects zoomed at the hand-over.
    if (p->loaded)
        p->setZoom(zoom, false);
    else
        p->zoom = zoom;
}

int Document::applyZoom(double newZoom, int scroll)
{
    const double oldZoom = zoom;
    const qint64 columnScroll = m_windowTop + scroll;
    zoom = newZoom;
    for (DocPage* p : pages)
        zoomPage(p);
    rezooming = true;
    const qint64 target = qRound64(newZoom * double(columnScroll) / oldZoom);
    // Keep the view's point inside the part of the column the widget holds.
    if (target < m_windowTop || target >= m_windowTop + height())
        m_windowTop = target - kMaxColumnHeight / 4;
    layoutPages(false);
    rezooming = false;
    return int(qBound(qint64(0), target - m_windowTop, qint64(height())));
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
        zoomPage(p);
}

void Document::refreshCurrentPage()
{
    DocPage* p = page(currentPage);
    if (!p)
        return;
    zoomPage(p);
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
    m_undoEndReason.clear();
    emit contentChanged();
}

void Document::addRedo(int pageId)
{
    redoIds.append(pageId);
    emit contentChanged();
}

void Document::dropRedo(int pageId)
{
    redoIds.removeAll(pageId);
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
