#pragma once
// The open document as a widget: its pages stacked in one column, the current
// page, the zoom shared by every page, the document font list, the object
// clipboard, and the builders through which the loaders fill pages.
//
// The Document is the content widget of the page scroll area and scrolls by
// moving itself: its y position is minus the scroll offset. Pages are created
// not loaded, as data only (a PageModel); layoutPages gives each its place in
// the column. A page's view (its DocPage widget, connected and set up) is
// made when the page first comes into view, that is when its place meets the
// part of the widget its parent shows (a viewport above and below it
// included; a document without a parent shows all of itself), or when code
// asks for the page's view (page(), pages()). The view then takes over the
// page's data: it is the same page, with the same objects and id. Until
// then the column shows nothing in the page's place.
//
// The document's data (pages' objects, fonts, the hand-over of loaded pages,
// the builders loaders call) is its DocumentModel, model(); the pages the
// model hands out are the page views' models (DocPage::model()). Until a page
// has received its loaded objects it counts as not loaded: a zoom only
// stores the zoom (the hand-over applies it); painting, thumbnails,
// selection and attachment renames skip the page.
//
// Modes and settings reach every page through their setters, present pages
// and pages made later alike.

#include "DocFont.h"
#include "DocumentModel.h"
#include "FileSettings.h"
#include "FormPropertiesEditor.h"
#include "PdfShape.h"
#include "SearchResult.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class DocPage;
class AttachmentsPanel;
struct StrokeStyle;
class QUrl;
class QPrinter;

class Document : public QWidget {
    Q_OBJECT
public:
    Document(QWidget* parent, int width, int height, const QString& programDir);
    ~Document() override;

    // Empties the document for the next file. The font list is kept while
    // the object clipboard holds objects, so that their font indexes and
    // faces stay valid; page ids are never reused.
    void clear();

    // ---- pages --------------------------------------------------------
    // A new page at the end; it becomes the current page. It keeps zoom 1.0
    // until the next rezoom.
    void addPage(double width, double height, float left, float top, float right, float bottom);
    // A new page at index (appended for -1 or an index past the end), given
    // the document zoom; the current page does not change.
    void insertPage(double width, double height, float left, float top, float right, float bottom,
                    int index);
    int pageCount() const;
    // Width of the page added or inserted last (0 before the first).
    double documentWidth() const { return m_documentWidth; }
    int currentPageIndex() const;
    // Every page's view in column order; views not made yet are made now,
    // so this is for code that needs them all (tools and tests). The list
    // holds until the next call.
    const QList<DocPage*>& pages() const;
    // The page at index, its view made now when it has none; null when the
    // index is out of range.
    DocPage* page(int index) const;
    // The page's data without making its view (the view itself once it is
    // made); null when the index is out of range. The pointer holds until
    // the page's view is made.
    PageModel* pageData(int index) const;
    // True when page `index` has its view.
    bool hasView(int index) const;
    // Size of the current page, of the first page when there is no current
    // one, 0.0 without pages.
    double currentPageWidth() const;
    double currentPageHeight() const;
    // Writes the current page's size and margins (left, top, right, bottom);
    // writes nothing when there is no current page.
    void currentPageLayout(double* width, double* height, float margins[4]) const;
    // Changes the size and margins of page `page` (nothing for an index out
    // of range), then lays the pages out when relayout is set. An open
    // in-place text edit ends first (endTextEditing).
    void setPageLayout(double width, double height, float left, float top, float right, float bottom,
                       bool relayout, int page);

    // ---- navigation (each emits pageChange) ---------------------------
    int firstPage();
    int lastPage();
    int nextPage();
    int previousPage();
    // Nothing when n is the current page; pageChange also for an index out
    // of range, which keeps the current page.
    void gotoPage(int n);

    // ---- layout and zoom ----------------------------------------------
    // The tallest the widget grows (Qt's widget size limit). A longer page
    // column is held in part: the widget shows the part around the view,
    // and navigation moves that part so that every page can be reached.
    static constexpr qint64 kMaxColumnHeight = QWIDGETSIZE_MAX;
    // Places the pages in one column, two rows apart, at the zoom; with
    // repaint, pages not yet loaded count as loaded (at the zoom).
    void layoutPages(bool repaint);
    // Height of the whole column in pixels, and the top of page `index` in
    // it (-1 for an index out of range), as of the last layout.
    qint64 columnHeight() const;
    qint64 pageTop(int index) const;
    // Column row at the widget's top.
    qint64 windowTop() const { return m_windowTop; }
    // Zoom to the screen's physical resolution; returns the vertical scroll
    // position that keeps the same document point at the top of the view.
    int actualSize();
    // Zoom in quarter steps of actual size (1 = 25 %, 4 = 100 %, 24 = 600 %);
    // returns the new vertical scroll position. Steps below 1 are refused.
    int setZoomStep(const int& step);
    // Zoom to `zoom` (above 0; anything else is refused): every page takes
    // it (a page not loaded yet only stores it) and the pages are laid out;
    // returns the vertical scroll position that keeps the same document
    // point at the top of the view.
    int setZoom(double zoom);
    void rezoomAllPages();
    // The zoom every page shows (page units times zoom pixels).
    double zoom() const { return m_zoom; }
    void refreshCurrentPage();

    // ---- rendering pages for other views ------------------------------
    void paintPage(QImage* image, const int& maxSize, int page);
    void renderPageAtZoom(QImage* image, const double& zoom, int page);

    // The image of page `index` (from 0) rendered at zoom in ARGB32, as the
    // page paints itself (renderPageAtZoom); null when there is no such page.
    // The image export (savePageImages) and printing draw pages with it.
    QImage pageImageAtZoom(int index, double zoom);

    // Prints the printer's page range (from 1; both 0: every page; pages
    // past the last one are left out) as the pages paint themselves, each
    // rendered at zoom 3.3 and fitted to the printer's viewport with its
    // proportions kept, one sheet per page. The printer's settings are used
    // as they stand. GUI thread; pages not yet loaded print blank.
    void print(QPrinter* printer);

    // ---- the document's data ---------------------------------------------
    // The model the loaders, the device and the save road work on; its pages
    // are this document's page views. Owned by the document.
    DocumentModel* model() const;
    DocFontList* fontList();
    // The object clipboard: copies of the objects last copied or cut, in
    // stacking order. Its objects' font indexes point into fontList().
    const QList<PdfShape>& clipboard() const { return m_clipboard; }
    void setClipboard(const QList<PdfShape>& objects) { m_clipboard = objects; }
    // GUI thread: page `index` receives its delivered objects whole
    // (DocumentModel::updatePage), at the document zoom, and is repainted.
    bool updatePage(int index);

    // Moves every object of the current page still waiting for its
    // placement (pendingPlacement) by offset; no undo step.
    void moveNewShapesBy(const QPoint& offset);
    // Deletes the attachment object with that number from the first page
    // that has one; false when none has.
    bool deleteAttachment(int number);
    // Hands the values of every open note window to its note (each window
    // that does makes one undo step); the windows stay open. The save road
    // reads the model, so this runs before a save.
    void applyNoteEditors();
    // Ends the in-place text edit of every page that has one open, keeping
    // what was typed as one undo step, as a click beside the editor does.
    // Every road that writes, prints or changes pages runs this first: the
    // typed text lives in the editor until then. The model's page operations
    // and imports reach it through DocumentModel::endOpenEdits.
    void endTextEditing();

    // ---- modes, tools and settings handed to every page ----------------
    void setTool(int tool);
    // Disarms the insertion tool on every page (DocPage::clearTool).
    void clearTool();
    // Moves the open note windows of every page by dy (the view scrolled).
    void moveNoteEditors(int dy);
    void setEditTextMode(bool on);
    void setSelectTextMode(bool on);
    void setLockFields(bool on);
    void setHighlightFields(bool on);
    void setAntialiasing(const bool& on);
    void setSelectOnHover(const bool& on);
    void setMouseMoveTime(int ms);
    void setCtrlHeld(bool held);
    void setHighlightColors(QRgb normal, QRgb required);
    void setDefaultFontName(const QString& name);
    // The panel that lists the attachment objects' files; handed to every
    // page, present and future. Not owned.
    void setAttachments(AttachmentsPanel* panel);
    // The editor of a form control's properties; handed to every page,
    // present and future.
    void setFormPropertiesEditor(FormPropertiesEditor editor);
    // Height of the visible part of the scroll area; navigation scrolls a
    // position into that part.
    void setViewHeight(int height) { m_viewHeight = height; }

    // The modes and settings as last set (new pages start with them).
    bool editTextMode() const { return m_editTextMode; }
    bool selectTextMode() const { return m_selectTextMode; }
    bool lockFields() const { return m_lockFields; }
    bool highlightFields() const { return m_highlightFields; }
    bool antialiasing() const { return m_antialiasing; }
    bool selectOnHover() const { return m_selectOnHover; }
    int mouseMoveTime() const { return m_mouseMoveTime; }
    bool ctrlHeld() const { return m_ctrlHeld; }
    QRgb highlightColor() const { return m_highlightColor; }
    QRgb requiredHighlightColor() const { return m_requiredHighlightColor; }
    const QString& defaultFontName() const { return m_defaultFontName; }

    // ---- text style on the current page ---------------------------------
    void setLineWidth(const double& width);
    void setBold(const bool& on);
    void setItalic(const bool& on);
    void changeFontSize(const int& direction);
    void setTextColor(const QColor& fill, const QColor& stroke);
    void setTextMode(int mode);
    void setShapeFont(int fontIndex);
    // 0 nothing chosen (or no pages), 1 objects chosen but no text, 2 text
    // chosen or being edited in place.
    int textSelectionState() const;
    PdfShape currentShape() const;

    // ---- undo and redo: the order of the pages edited -------------------
    // Page ids in the order of their undo and redo steps, the latest last.
    const QVector<int>& undoOrder() const { return m_undoIds; }
    const QVector<int>& redoOrder() const { return m_redoIds; }
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    int findPageById(int id) const;
    void dropPageFromUndo(int pageIndex);

    // ---- commands on the current page's selection -----------------------
    void deleteSelectedShapes();
    void sendToBack();
    void bringToFront();
    bool hasFormFields() const;

    // ---- search -----------------------------------------------------------
    // One searchRes per page with hits, in page order.
    void searchAll(const QString& text, bool caseSensitive);
    void gotoSearchResult(int page, int shapeIndex, const QString& text, bool caseSensitive, int position = -1);
    // The next hit from the current page on, wrapping once; false when no
    // page has the text.
    bool findNext(const QString& text);

    // ---- page operations (0-based indexes unless said) -------------------
    // Page operations, search and object commands wait for the load: while
    // a loader still fills a page (a page not loaded, or objects waiting in
    // the hand-over), page operations refuse (change nothing), search skips
    // that page and object commands leave it alone.
    bool pagesSettled() const;
    // Set by the window while a loader thread fills pages of this document.
    void setLoaderActive(bool active) { m_loaderActive = active; }
    bool loaderActive() const { return m_loaderActive; }
    void deletePageRange(int from, int to);
    void deletePages(const QList<int>& indexes);
    // direction 0 clockwise 90 degrees, 1 180 degrees, 2 counterclockwise.
    void rotatePages(int from, int to, int direction);
    // from, to and dest are page numbers from 1; -1 when nothing moved.
    int movePageRange(int from, int to, int dest);
    // indexes ascending; pages before dest are pulled to it, later ones
    // placed behind it in order.
    void movePages(const QList<int>& indexes, int dest);

    // How a link's address is confirmed and opened; tests replace them.
    // The default (an empty function) asks with a question box showing the
    // whole address and opens it with the desktop's handler.
    void setUrlHandlers(std::function<bool(const QString& url)> confirm,
                        std::function<void(const QUrl& url)> open);

signals:
    void ShowMessage(QString text);
    // A page's passing note (DocPage::ShowNote).
    void ShowNote(QString text);
    void wheel_event(int delta);
    void moveDoc(int dx, int dy);
    void currentShapeChanged(PdfShape shape);
    void needReloadDoc(int page);
    void add_new_control(PdfShape::Type type, QPoint point);
    void isUnSelected();
    void isSelectedText();
    void pageChange();
    void addClipboardText(QString text);
    void searchRes(const QList<search_st_t> hits);
    // Pages moved by movePages (the thumbnail strip's drag): page indexes
    // named before, such as search hits, no longer hold.
    void pagesMoved();
    // The content changed: an edit, undo or redo recorded by a page, or a
    // page operation that moved, rotated or deleted pages. Selection and
    // navigation do not emit it.
    void contentChanged();

public slots:
    void activatePage(int index);
    void reloadDoc();
    void addUndo(int pageId);
    void addRedo(int pageId);
    // A page's new edit dropped its redo steps: its ids leave the redo order.
    void dropRedo(int pageId);
    // The object clipboard, connected from every page.
    void CopyToClipboard();
    void CutToClipboard();
    void isPasteFromClipboard();
    // A link or button asks to go to page pageNo (from 1) or open url.
    void openAction(QString url, int pageNo);

private slots:
    // Page signals re-emitted under the document's own.
    void WheelEvent(int delta);
    void IsUnSelected();
    void IsSelectedText();
    void MoveDoc(int dx, int dy);
    void ShapeChanged(PdfShape shape);
    void new_control(PdfShape::Type type, QPoint point);
    void AddClipboardText(QString text);
    void showMessage(QString text);

protected:
    void moveEvent(QMoveEvent* event) override;
    // The parent's resizes make the pages that come into view.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // While set, moves of the widget leave the current page alone: the
    // pages are being laid out anew (a zoom change sets it around the
    // layout).
    void setRezooming(bool on) { m_rezooming = on; }

private:
    // One page of the column: its data, and its view once made. Until then
    // `data` is a PageModel the document owns; the view takes its contents
    // over and from then on `data` is the view itself.
    struct PageSlot {
        PageModel* data = nullptr;
        DocPage* view = nullptr;
        // The document's search was reset since the page was made.
        bool searchReset = false;
        // Page state the document sets on the pages present (not on pages
        // made later), kept here until the view is made; tool -1: none set.
        int tool = -1;
        bool ctrlHeld = false;
    };
    // A new page's data: its size, margins and id.
    PageSlot createPage(double width, double height, const page_margin_t& margins);
    static void deleteSlot(const PageSlot& slot);
    // The view of page `index`, made (set up, connected, placed as the last
    // layout places it) when it has none.
    DocPage* makeView(int index);
    void connectPage(DocPage* page);
    // Places the view of page `index` as the last layout has it: moved and
    // shown inside the part of the column the widget holds, else hidden.
    void placeView(int index);
    // Makes the views of the pages whose places meet the part of the widget
    // in view.
    void makeVisibleViews();
    // Rows of the widget in view, widened by one view height each side.
    void rowsInView(qint64* top, qint64* bottom) const;
    void scrollToPage(int index);
    // Shows the part of the column from row `top` (clamped) in the widget.
    void placeWindow(qint64 top);
    // Stores a new zoom, gives it to every page and lays them out; returns
    // the scroll position that keeps the view's top document point.
    int applyZoom(double newZoom, int scroll);
    double screenZoom() const;
    void resetSearch();
    // Takes the shown hit (the marked text) off every page but `keep`.
    void clearSearchMarks(const DocPage* keep);
    // The current page when it may be edited (loaded), else null.
    DocPage* editablePage() const;
    void deleteOnePage(int index);
    // After a deletion: the current page inside the list, the column laid
    // out, pageChange.
    void afterPagesDeleted();
    // Scrolls so that position y inside page `index` is in view.
    void showPagePosition(int index, int y);
    // Zoom of one page as the document zoom changes: stored only while the
    // page is not loaded.
    void zoomPage(const PageSlot& slot);

    AttachmentsPanel* m_attachments = nullptr;
    bool m_ctrlHeld = false;
    QString m_defaultFontName;
    QString m_programDir;
    int m_viewHeight = 0;
    QRgb m_highlightColor = qRgb(255, 224, 15);
    QRgb m_requiredHighlightColor = qRgb(255, 0, 0);
    // A new page starts with 150 ms; the main window then applies the user's
    // "mouse_move_time" setting, whose own default is 100 ms.
    int m_mouseMoveTime = 150;
    bool m_rezooming = false;
    int m_nextPageId = 0;
    QVector<int> m_undoIds;       // page ids in the order of their undo steps
    QVector<int> m_redoIds;       // page ids in the order of their redo steps
    bool m_lockFields = false;
    bool m_selectTextMode = false;
    bool m_editTextMode = false;
    QList<PageSlot> m_pages;
    mutable QList<DocPage*> m_allViews;   // what pages() hands out
    int m_currentPage = -1;
    double m_documentWidth = 0;
    double m_zoom = 1.0;
    bool m_highlightFields = false;
    bool m_selectOnHover = false;
    bool m_antialiasing = true;
    QList<PdfShape> m_clipboard;
    bool m_loaderActive = false;
    std::function<bool(const QString& url)> m_confirmOpenUrl;
    std::function<void(const QUrl& url)> m_openUrl;
    FormPropertiesEditor m_formEditor;

    QVector<qint64> m_pageTops;   // column row of each page's top
    QVector<QSize> m_pageSizes;   // each page's widget size in the last layout
    bool m_layoutCurrent = false; // the page list has not changed since the layout
    QPointer<QWidget> m_watchedParent;  // the parent whose resizes are watched
    qint64 m_totalHeight = 0;     // column height
    qint64 m_windowTop = 0;       // column row at the widget's top
    bool m_explicitMove = false;  // navigation is moving the widget

    class PagesModel;
    std::unique_ptr<DocumentModel> m_model;  // a PagesModel: the data; its pages are the views
};
