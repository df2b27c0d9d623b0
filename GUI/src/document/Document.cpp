// The Document's pages: construction, the page list, navigation, the layout
// of the page column and the zoom.

#include "Document.h"
#include "PageRetarget.h"

#include "DocPage.h"

#include <QMoveEvent>

#include <algorithm>

namespace {

// The data side of a page's zoom (DocPage::setZoom without a view): the zoom,
// and every object's rectangles computed for it.
void zoomObjects(PageModel& page, double zoom)
{
    page.zoom = zoom;
    for (PdfShape& s : page.shapes)
        s.applyZoom(zoom);
}

} // namespace

// The model whose pages are the document's page views.
class Document::PagesModel final : public DocumentModel {
public:
    explicit PagesModel(Document& view) : m_view(view) {}

    int pageCount() const override { return int(m_view.m_pages.size()); }
    // The data alone: the save road and the builders make no views.
    PageModel* pageModel(int index) const override { return m_view.pageData(index); }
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
    // The pages' in-place text editors hand over what was typed.
    void endOpenEdits() override { m_view.endTextEditing(); }

protected:
    // The page operations move and delete the view's own pages.
    void movePageInList(int from, int to) override
    {
        m_view.m_layoutCurrent = false;
        m_view.m_pages.move(from, to);
    }
    void removePageAt(int index) override { m_view.deleteOnePage(index); }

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
    // Copied links keep naming the pages they named when pasted.
    connect(m_model.get(), &DocumentModel::pagesRenumbered, this,
            [this](const QVector<int>& newNumbers) { retargetObjects(m_clipboard, newNumbers); });
    if (parent) {
        m_watchedParent = parent;
        parent->installEventFilter(this);
    }
}

Document::~Document()
{
    m_model->freeFonts();
    for (const PageSlot& slot : std::as_const(m_pages))
        deleteSlot(slot);
    m_pages.clear();
    m_clipboard.clear();
    m_undoIds.clear();
    m_redoIds.clear();
}

void Document::clear()
{
    m_undoIds.clear();
    m_redoIds.clear();
    m_fieldEditsWhileLoading.clear();
    if (m_clipboard.isEmpty())
        m_model->freeFonts();
    while (!m_pages.isEmpty())
        deleteSlot(m_pages.takeFirst());
    m_allViews.clear();
    m_currentPage = -1;
    m_zoom = 1.0;
    m_pageTops.clear();
    m_pageSizes.clear();
    m_layoutCurrent = false;
    m_windowTop = 0;
    m_totalHeight = 0;
    // Objects delivered for pages that are gone; the loader has stopped.
    m_model->dropDeliveries();
    m_model->dropPlacedPictures();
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
    PageModel* p = pageData(index);
    if (!p)
        return false;
    QList<PdfShape> objects;
    const bool delivered = m_model->takeDelivered(index, &objects);
    if (!delivered && p->loaded)
        return false;
    p->takeObjects(std::move(objects));
    if (m_model->takeCutShort(index))
        p->objectsCutShort = true;
    if (m_model->takeKeptWhole(index))
        p->keptWhole = true;
    p->loaded = true;
    takeFieldEditsWhileLoading(*p);
    // A page out of view takes the zoom as data; its view, made later,
    // paints what it holds.
    if (DocPage* view = m_pages[index].view) {
        view->setZoom(m_zoom, false);
        view->repaint();
    } else {
        zoomObjects(*p, m_zoom);
    }
    return true;
}

// ---- pages -----------------------------------------------------------------

Document::PageSlot Document::createPage(double width, double height, const page_margin_t& margins)
{
    m_documentWidth = width;
    m_layoutCurrent = false;
    PageSlot slot;
    slot.data = new PageModel(width, height);
    slot.data->marginBox = margins;
    slot.data->pageId = m_nextPageId++;
    return slot;
}

void Document::deleteSlot(const PageSlot& slot)
{
    if (slot.view) {
        slot.view->clearPage();
        slot.view->setShown(false);
        slot.view->hide();
        delete slot.view;
    } else {
        delete slot.data;
    }
}

DocPage* Document::makeView(int index)
{
    PageSlot& slot = m_pages[index];
    if (slot.view)
        return slot.view;
    auto* p = new DocPage(this, slot.data->pageWidth, slot.data->pageHeight, m_programDir, m_model->fontList());
    // The view takes the page's data over (the lists are shared, not
    // copied); the page stays the same page.
    p->model() = *slot.data;
    delete slot.data;
    slot.data = &p->model();
    slot.view = p;
    p->setDefaultFontName(m_defaultFontName);
    p->setSelectOnHover(m_selectOnHover);
    p->setAntialiasing(m_antialiasing);
    p->setMouseMoveTime(m_mouseMoveTime);
    p->setHighlightFields(m_highlightFields);
    p->setLockFields(m_lockFields);
    p->setSelectTextMode(m_selectTextMode);
    p->setEditTextMode(m_editTextMode);
    p->setCtrlHeld(slot.ctrlHeld);
    p->setHighlightColors(QColor::fromRgba(m_highlightColor), QColor::fromRgba(m_requiredHighlightColor));
    p->setAttachments(m_attachments);
    p->setFormPropertiesEditor(m_formEditor);
    if (slot.tool >= 0)
        p->setTool(slot.tool);
    if (slot.searchReset)
        p->resetSearch();
    connectPage(p);
    p->setPageIndex(index);
    p->setShown(false);
    p->hide();
    if (m_layoutCurrent) {
        p->resize(m_pageSizes[index]);
        placeView(index);
    }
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
    connect(p, &DocPage::fieldEdited, this, &Document::takeFieldEdit);
    connect(p, &DocPage::ShowMessage, this, &Document::showMessage);
    connect(p, &DocPage::ShowNote, this, &Document::ShowNote);
    connect(p, &DocPage::openAction, this, &Document::openAction);
    connect(p, &DocPage::isCopyToClipboard, this, &Document::CopyToClipboard);
    connect(p, &DocPage::isCutToClipboard, this, &Document::CutToClipboard);
    connect(p, &DocPage::isPasteFromClipboard, this, &Document::isPasteFromClipboard);
}

void Document::addPage(double width, double height, float left, float top, float right, float bottom)
{
    m_pages.append(createPage(width, height, page_margin_t{left, top, right, bottom}));
    m_currentPage = int(m_pages.size()) - 1;
}

void Document::insertPage(double width, double height, float left, float top, float right, float bottom,
                          int index)
{
    const PageSlot slot = createPage(width, height, page_margin_t{left, top, right, bottom});
    zoomPage(slot);
    // An index past the end appends like -1 instead of reaching outside the list.
    if (index < 0 || index > m_pages.size())
        index = int(m_pages.size());
    m_pages.insert(index, slot);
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
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    // Asking for the view makes it: the page is the same either way.
    return const_cast<Document*>(this)->makeView(index);
}

const QList<DocPage*>& Document::pages() const
{
    m_allViews.clear();
    m_allViews.reserve(m_pages.size());
    for (int i = 0; i < m_pages.size(); ++i)
        m_allViews.append(page(i));
    return m_allViews;
}

PageModel* Document::pageData(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].data : nullptr;
}

bool Document::hasView(int index) const
{
    return index >= 0 && index < m_pages.size() && m_pages[index].view;
}

double Document::currentPageWidth() const
{
    if (m_pages.isEmpty())
        return 0.0;
    const PageModel* p = pageData(m_currentPage);
    return (p ? p : m_pages.first().data)->pageWidth;
}

double Document::currentPageHeight() const
{
    if (m_pages.isEmpty())
        return 0.0;
    const PageModel* p = pageData(m_currentPage);
    return (p ? p : m_pages.first().data)->pageHeight;
}

void Document::currentPageLayout(double* width, double* height, float margins[4]) const
{
    const PageModel* p = pageData(m_currentPage);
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
    // The page's new size meets the text still in its editor too.
    endTextEditing();
    if (PageModel* p = pageData(index)) {
        p->pageWidth = width;
        p->pageHeight = height;
        p->marginBox = page_margin_t{left, top, right, bottom};
        // Trim, bleed and art boxes describe the page as it was laid out.
        p->keptBoxes.clear();
    }
    if (relayout)
        layoutPages(false);
}

// ---- navigation --------------------------------------------------------------

void Document::scrollToPage(int index)
{
    // A page outside the part of the column the widget holds brings that
    // part to it first.
    DocPage* p = page(index);
    const qint64 view = parentWidget() ? parentWidget()->height() : 0;
    if (index < m_pageTops.size()) {
        const qint64 top = m_pageTops[index];
        const qint64 bottom = top + p->height();
        if (top < m_windowTop || bottom > m_windowTop + height() || top + view > m_windowTop + height())
            placeWindow(top - height() / 4);
    }
    // The probe line must not pick another page during the explicit move
    // (a page shorter than the view would hand over to the next one). Near
    // the end of the column the view cannot bring the page's top to its
    // top: the move stops where the scroll bar ends, so that no later
    // scroll to the widget's top moves it again and makes a later page the
    // current one.
    const int lowest = -int(std::max<qint64>(0, height() - view));
    m_explicitMove = true;
    move(x(), std::max(-p->y(), lowest));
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
    if (index == m_currentPage || index < 0 || index >= m_pages.size())
        return;
    m_currentPage = index;
    // Focus borders change on the other pages.
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i != index && m_pages[i].view)
            m_pages[i].view->repaint();
    }
}

void Document::reloadDoc()
{
    emit needReloadDoc(m_currentPage);
}

void Document::moveEvent(QMoveEvent* event)
{
    event->accept();
    // Pages scrolled into view get their views before they are painted.
    makeVisibleViews();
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
    if (probe < m_pageTops[i] + m_pageSizes[i].height() - 1 && i != m_currentPage) {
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
    m_pageSizes.resize(m_pages.size());
    qint64 bottom = -1;  // last row of the previous page
    for (int i = 0; i < m_pages.size(); ++i) {
        const PageSlot& slot = m_pages[i];
        PageModel* p = slot.data;
        const int w = qRound(m_zoom * p->pageWidth);
        const int h = qRound(m_zoom * p->pageHeight);
        // Inclusive corners: the widget is w + 1 by h + 1 pixels and two
        // empty rows separate it from the page above.
        m_pageTops[i] = bottom + 3;
        m_pageSizes[i] = QSize(w + 1, h + 1);
        bottom = bottom + 3 + h;
        m_documentWidth = qMax(m_documentWidth, double(w));
        if (slot.view) {
            slot.view->resize(m_pageSizes[i]);
            slot.view->setPageIndex(i);
        }
        if (repaint && !p->loaded) {
            p->loaded = true;
            if (slot.view)
                slot.view->setZoom(m_zoom, false);
            else
                zoomObjects(*p, m_zoom);
        }
    }
    m_layoutCurrent = true;
    m_totalHeight = bottom + 1;
    const int windowHeight = int(std::min(m_totalHeight, kMaxColumnHeight));
    setFixedSize(int(m_documentWidth + 1), windowHeight);
    placeWindow(m_windowTop);
    if (repaint) {
        for (const PageSlot& slot : std::as_const(m_pages)) {
            if (slot.view && slot.view->shown())
                slot.view->repaint();
        }
    }
}

void Document::placeWindow(qint64 top)
{
    const qint64 span = height();
    m_windowTop = std::clamp(top, qint64(0), std::max(qint64(0), m_totalHeight - span));
    if (!m_layoutCurrent)
        return;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].view)
            placeView(i);
    }
    makeVisibleViews();
}

void Document::placeView(int index)
{
    DocPage* p = m_pages[index].view;
    const qint64 y = m_pageTops[index] - m_windowTop;
    // Pages outside the part of the column the widget holds are hidden
    // until a move brings that part in.
    const bool inside = y + p->height() > 0 && y < height();
    if (inside) {
        p->move(1, int(y));
        p->setShown(true);
        p->show();
    } else {
        p->setShown(false);
        p->hide();
    }
}

void Document::rowsInView(qint64* top, qint64* bottom) const
{
    const QWidget* area = parentWidget();
    if (!area) {
        *top = 0;
        *bottom = height();
        return;
    }
    // The parent shows rows -y() .. -y() + its height of the widget.
    const qint64 view = area->height();
    *top = qint64(-y()) - view;
    *bottom = qint64(-y()) + 2 * view;
}

void Document::makeVisibleViews()
{
    if (!m_layoutCurrent || m_pages.isEmpty())
        return;
    qint64 top = 0, bottom = 0;
    rowsInView(&top, &bottom);
    top = std::max<qint64>(top, 0);
    bottom = std::min<qint64>(bottom, height());
    if (bottom <= top)
        return;
    // Column rows of that part; the first page that ends below its top.
    const qint64 columnTop = m_windowTop + top, columnBottom = m_windowTop + bottom;
    auto after = std::upper_bound(m_pageTops.cbegin(), m_pageTops.cend(), columnTop);
    int i = after == m_pageTops.cbegin() ? 0 : int(after - m_pageTops.cbegin()) - 1;
    for (; i < m_pages.size() && m_pageTops[i] < columnBottom; ++i) {
        if (!m_pages[i].view && m_pageTops[i] + m_pageSizes[i].height() > columnTop)
            makeView(i);
    }
}

bool Document::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        if (m_watchedParent)
            m_watchedParent->removeEventFilter(this);
        m_watchedParent = parentWidget();
        if (m_watchedParent)
            m_watchedParent->installEventFilter(this);
        makeVisibleViews();
    }
    return QWidget::event(event);
}

bool Document::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        makeVisibleViews();
    return QWidget::eventFilter(watched, event);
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

void Document::zoomPage(const PageSlot& slot)
{
    // A page a loader still fills gets its objects zoomed at the hand-over.
    if (!slot.data->loaded)
        slot.data->zoom = m_zoom;
    else if (slot.view)
        slot.view->setZoom(m_zoom, false);
    else
        zoomObjects(*slot.data, m_zoom);
}

int Document::applyZoom(double newZoom, int scroll)
{
    const double oldZoom = m_zoom;
    const qint64 columnScroll = m_windowTop + scroll;
    // The row at the top of the view is held as a page and a place in it:
    // the pages grow with the zoom but the rows between them do not, so
    // scaling the whole column position drifts by the gaps above the view
    // (a fifth of a page by page 700 of a long document at 200 %).
    int anchor = -1;
    qint64 inPage = 0;
    if (!m_pages.isEmpty() && m_pageTops.size() == m_pages.size()) {
        const auto after = std::upper_bound(m_pageTops.cbegin(), m_pageTops.cend(), columnScroll);
        anchor = after == m_pageTops.cbegin() ? 0 : int(after - m_pageTops.cbegin()) - 1;
        inPage = columnScroll - m_pageTops[anchor];
    }
    const qint64 oldHeight = anchor >= 0 ? m_pageSizes[anchor].height() : 0;
    m_zoom = newZoom;
    for (const PageSlot& slot : std::as_const(m_pages))
        zoomPage(slot);
    m_rezooming = true;
    layoutPages(false);
    qint64 target = 0;
    if (anchor < 0) {
        target = qRound64(newZoom * double(columnScroll) / oldZoom);
    } else if (inPage < 0 || inPage >= oldHeight) {
        // Above the first page or in the rows after a page: those rows keep
        // their height.
        const qint64 pageEnd = m_pageTops[anchor] + m_pageSizes[anchor].height();
        target = inPage < 0 ? m_pageTops[anchor] + inPage : pageEnd + (inPage - oldHeight);
    } else {
        target = m_pageTops[anchor] + qRound64(newZoom * double(inPage) / oldZoom);
    }
    target = std::clamp<qint64>(target, 0, std::max<qint64>(0, m_totalHeight - 1));
    // Keep the view's point inside the part of the column the widget holds.
    if (target < m_windowTop || target >= m_windowTop + height())
        placeWindow(target - kMaxColumnHeight / 4);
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
    for (const PageSlot& slot : std::as_const(m_pages))
        zoomPage(slot);
}

void Document::refreshCurrentPage()
{
    DocPage* p = page(m_currentPage);
    if (!p)
        return;
    zoomPage(m_pages[m_currentPage]);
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
    for (PageSlot& slot : m_pages) {
        if (slot.view)
            slot.view->resetSearch();
        else
            slot.searchReset = true;
    }
}

void Document::addUndo(int pageId)
{
    m_undoIds.append(pageId);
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
