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

    int pageCount() const override { return int(m_view.m_pages.size()); }
    PageModel* pageModel(int index) const override
    {
        DocPage* p = m_view.page(index);
        return p ? &p->model() : nullptr;
    }
    int currentPageIndex() const override { return m_view.m_currentPage; }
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
    , m_programDir(dir)
    , m_documentWidth(width)
    , m_model(std::make_unique<PagesModel>(*this))
{
    setGeometry(QRect(0, 0, width, height));
    connect(m_model.get(), &DocumentModel::imagePlaced, this, &Document::needReloadDoc);
}

Document::~Document()
{
    m_model->freeFonts();
    qDeleteAll(m_pages);
    m_pages.clear();
    m_clipboard.clear();
    m_undoIds.clear();
    m_redoIds.clear();
}

void Document::clear()
{
    m_undoIds.clear();
    m_redoIds.clear();
    m_undoEndReason.clear();
    if (m_clipboard.isEmpty())
        m_model->freeFonts();
    while (!m_pages.isEmpty()) {
        DocPage* p = m_pages.takeFirst();
        p->clearPage();
        p->setShown(false);
        p->hide();
        delete p;
    }
    m_currentPage = -1;
    m_zoom = 1.0;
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
    if (!delivered && p->model().loaded)
        return false;
    p->model().takeObjects(std::move(objects));
    if (m_model->takeCutShort(index))
        p->model().objectsCutShort = true;
    p->model().loaded = true;
    p->setZoom(m_zoom, false);
    p->repaint();
    return true;
}

// ---- pages -----------------------------------------------------------------

DocPage* Document::createPage(double width, double height)
{
    auto* p = new DocPage(this, width, height, m_programDir, m_model->fontList());
    p->setDefaultFontName(m_defaultFontName);
    p->setSelectOnHover(m_selectOnHover);
    p->setAntialiasing(m_antialiasing);
    p->setMouseMoveTime(m_mouseMoveTime);
    p->setHighlightFields(m_highlightFields);
    p->setLockFields(m_lockFields);
    p->setSelectTextMode(m_selectTextMode);
    p->setEditTextMode(m_editTextMode);
    p->model().pageId = m_nextPageId++;
    p->setHighlightColors(QColor::fromRgba(m_highlightColor), QColor::fromRgba(m_requiredHighlightColor));
    p->setAttachments(m_attachments);
    p->setFormPropertiesEditor(m_formEditor);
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
    m_documentWidth = width;
    DocPage* p = createPage(width, height);
    connectPage(p);
    m_pages.append(p);
    m_currentPage = int(m_pages.size()) - 1;
    p->setShown(false);
    p->hide();
    p->model().marginBox = page_margin_t{left, top, right, bottom};
    p->setPageIndex(m_currentPage);
}

void Document::insertPage(double width, double height, float left, float top, float right, float bottom,
                          int index)
{
    m_documentWidth = width;
    DocPage* p = createPage(width, height);
    p->model().marginBox = page_margin_t{left, top, right, bottom};
    connectPage(p);
    zoomPage(p);
    // An index past the end appends like -1 instead of reaching outside the list.
    if (index < 0 || index > m_pages.size())
        index = int(m_pages.size());
    m_pages.insert(index, p);
    p->setPageIndex(index);
    p->setShown(false);
    p->hide();
}

int Document::pageCount() const
{
    return int(m_pages.size());
}

int Document::currentPageIndex() const
{
    return m_currentPage;
}

DocPage* Document::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

double Document::currentPageWidth() const
{
    if (m_pages.isEmpty())
        return 0.0;
    const DocPage* p = page(m_currentPage);
    return (p ? p : m_pages.first())->model().pageWidth;
}

double Document::currentPageHeight() const
{
    if (m_pages.isEmpty())
        return 0.0;
    const DocPage* p = page(m_currentPage);
    return (p ? p : m_pages.first())->model().pageHeight;
}

void Document::currentPageLayout(double* width, double* height, float margins[4]) const
{
    const DocPage* p = page(m_currentPage);
    if (!p)
        return;
    if (width)
        *width = p->model().pageWidth;
    if (height)
        *height = p->model().pageHeight;
    if (margins) {
        margins[0] = p->model().marginBox.left;
        margins[1] = p->model().marginBox.top;
        margins[2] = p->model().marginBox.right;
        margins[3] = p->model().marginBox.bottom;
    }
}

void Document::setPageLayout(double width, double height, float left, float top, float right, float bottom,
                             bool relayout, int index)
{
    if (DocPage* p = page(index)) {
        p->model().pageWidth = width;
        p->model().pageHeight = height;
        p->model().marginBox = page_margin_t{left, top, right, bottom};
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
        const qint64 bottom = top + m_pages[index]->height();
        if (top < m_windowTop || bottom > m_windowTop + height())
            placeWindow(top - height() / 4);
    }
    // The probe line must not pick another page during the explicit move
    // (a page shorter than the view would hand over to the next one).
    m_explicitMove = true;
    move(x(), -m_pages[index]->y());
    m_explicitMove = false;
}

int Document::firstPage()
{
    if (!m_pages.isEmpty()) {
        m_currentPage = 0;
        placeWindow(0);
        m_explicitMove = true;
        move(x(), 0);
        m_explicitMove = false;
    }
    emit pageChange();
    return m_currentPage;
}

int Document::lastPage()
{
    m_currentPage = int(m_pages.size()) - 1;
    if (m_currentPage >= 0)
        scrollToPage(m_currentPage);
    emit pageChange();
    return m_currentPage;
}

int Document::nextPage()
{
    if (m_currentPage < m_pages.size() - 1) {
        ++m_currentPage;
        scrollToPage(m_currentPage);
    }
    emit pageChange();
    return m_currentPage;
}

int Document::previousPage()
{
    if (m_currentPage > 0) {
        --m_currentPage;
        scrollToPage(m_currentPage);
    }
    emit pageChange();
    return m_currentPage;
}

void Document::gotoPage(int n)
{
    if (n == m_currentPage)
        return;
    if (n >= 0 && n < m_pages.size()) {
        m_currentPage = n;
        scrollToPage(n);
    }
    emit pageChange();
}

void Document::activatePage(int index)
{
    if (index == m_currentPage || !page(index))
        return;
    m_currentPage = index;
    // Focus borders change on the other pages.
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i != index)
            m_pages[i]->repaint();
    }
}

void Document::reloadDoc()
{
    emit needReloadDoc(m_currentPage);
}

void Document::moveEvent(QMoveEvent* event)
{
    event->accept();
    if (m_rezooming || m_explicitMove || m_pages.isEmpty() || m_pageTops.size() != m_pages.size())
        return;
    // The probe line: half a mean page height below the top of the view, in
    // column coordinates.
    const qint64 n = m_pages.size();
    const qint64 probe = m_windowTop - y() + (m_totalHeight / n) / 2;
    // The last page whose top is at or above the probe.
    const auto after = std::upper_bound(m_pageTops.cbegin(), m_pageTops.cend(), probe);
    if (after == m_pageTops.cbegin())
        return;
    const int i = int(after - m_pageTops.cbegin()) - 1;
    if (probe < m_pageTops[i] + m_pages[i]->height() - 1 && i != m_currentPage) {
        m_currentPage = i;
        emit needReloadDoc(i);
    }
}

// ---- layout and zoom ---------------------------------------------------------

void Document::layoutPages(bool repaint)
{
    // The column is summed in 64 bits: its height can pass what a widget
    // holds (and what an int holds) for long documents at high zooms.
    m_documentWidth = 30.0;
    m_pageTops.resize(m_pages.size());
    qint64 bottom = -1;  // last row of the previous page
    for (int i = 0; i < m_pages.size(); ++i) {
        DocPage* p = m_pages[i];
        const int w = qRound(m_zoom * p->model().pageWidth);
        const int h = qRound(m_zoom * p->model().pageHeight);
        // Inclusive corners: the widget is w + 1 by h + 1 pixels and two
        // empty rows separate it from the page above.
        m_pageTops[i] = bottom + 3;
        p->resize(w + 1, h + 1);
        bottom = bottom + 3 + h;
        m_documentWidth = qMax(m_documentWidth, double(w));
        p->setPageIndex(i);
        if (repaint && !p->model().loaded) {
            p->model().loaded = true;
            p->setZoom(m_zoom, false);
        }
    }
    m_totalHeight = bottom + 1;
    const int windowHeight = int(std::min(m_totalHeight, kMaxColumnHeight));
    setFixedSize(int(m_documentWidth + 1), windowHeight);
    placeWindow(m_windowTop);
    if (repaint) {
        for (DocPage* p : m_pages) {
            if (p->shown())
                p->repaint();
        }
    }
}

void Document::placeWindow(qint64 top)
{
    const qint64 span = height();
    m_windowTop = std::clamp(top, qint64(0), std::max(qint64(0), m_totalHeight - span));
    for (int i = 0; i < m_pages.size() && i < m_pageTops.size(); ++i) {
        DocPage* p = m_pages[i];
        const qint64 y = m_pageTops[i] - m_windowTop;
        // Pages outside the part of the column the widget holds are hidden
        // until a move brings that part in.
        const bool inside = y + p->height() > 0 && y < span;
        if (inside) {
            p->move(1, int(y));
            p->setShown(true);
            p->show();
        } else {
            p->setShown(false);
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
    if (p->model().loaded)
        p->setZoom(m_zoom, false);
    else
        p->model().zoom = m_zoom;
}

int Document::applyZoom(double newZoom, int scroll)
{
    const double oldZoom = m_zoom;
    const qint64 columnScroll = m_windowTop + scroll;
    m_zoom = newZoom;
    for (DocPage* p : m_pages)
        zoomPage(p);
    m_rezooming = true;
    const qint64 target = qRound64(newZoom * double(columnScroll) / oldZoom);
    // Keep the view's point inside the part of the column the widget holds.
    if (target < m_windowTop || target >= m_windowTop + height())
        m_windowTop = target - kMaxColumnHeight / 4;
    layoutPages(false);
    m_rezooming = false;
    return int(qBound(qint64(0), target - m_windowTop, qint64(height())));
}

int Document::actualSize()
{
    const double newZoom = screenZoom();
    const int scroll = -y();
    if (newZoom == m_zoom)
        return scroll;
    return applyZoom(newZoom, scroll);
}

int Document::setZoomStep(const int& step)
{
    const int scroll = -y();
    // A step below 1 would give a zoom of zero or less.
    if (step < 1)
        return scroll;
    if (step > 24 && m_zoom > 6.0)
        return scroll;
    return applyZoom(screenZoom() * step * 0.25, scroll);
}

int Document::setZoom(double zoom)
{
    const int scroll = -y();
    if (!(zoom > 0) || zoom == m_zoom)
        return scroll;
    return applyZoom(zoom, scroll);
}

void Document::rezoomAllPages()
{
    for (DocPage* p : m_pages)
        zoomPage(p);
}

void Document::refreshCurrentPage()
{
    DocPage* p = page(m_currentPage);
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

QImage Document::pageImageAtZoom(int index, double zoom)
{
    DocPage* p = page(index);
    if (!p)
        return QImage();
    QImage image(1, 1, QImage::Format_ARGB32);
    p->renderAtZoom(image, zoom);
    return image;
}

// ---- re-emitted page signals and the undo order --------------------------------

void Document::resetSearch()
{
    for (DocPage* p : m_pages) {
        p->resetSearch();
    }
}

void Document::addUndo(int pageId)
{
    m_undoIds.append(pageId);
    m_undoEndReason.clear();
    emit contentChanged();
}

void Document::addRedo(int pageId)
{
    m_redoIds.append(pageId);
    emit contentChanged();
}

void Document::dropRedo(int pageId)
{
    m_redoIds.removeAll(pageId);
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
