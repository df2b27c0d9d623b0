#pragma once
// The thumbnail strip of the side panel's "Pages" tab: one square cell per
// page, laid out in rows, each showing a small rendering of its page and
// the page number. It marks the current page, keeps a multiple selection
// (Ctrl-click, Shift-click, rubber band), moves the selected pages by drag
// (through Document::movePages) and shows the clicked page
// (Document::gotoPage).
//
// The strip loads nothing itself: the opening roads add one slot per page,
// not loaded, and the page hand-over marks a slot loaded. A loaded slot is
// rendered (longer side 350 pixels) the first time its cell is painted.
// While a load runs (setLoadRunning) pages cannot be dragged. GUI thread
// only; the strip emits no signals.

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

class Document;
class QKeyEvent;

struct ThumbnailItem {
    QImage image;          // 350 x 350 transparent until rendered
    bool rendered = false;
    int x = 0;             // cell's top-left in strip coordinates
    int y = 0;
    bool loaded = false;   // the page's content may be rendered
    bool selected = false;
};

class QThumbnailsList : public QWidget {
    Q_OBJECT
public:
    explicit QThumbnailsList(QWidget* parent = nullptr);
    ~QThumbnailsList() override;

    void setDocument(Document* doc);
    void addImage(bool loaded);
    void insertImage(int index, bool loaded);
    void clear();
    void setCurrentPage(int index);
    void refreshPage(int index);
    // Marks slot index loaded and repaints its cell (the page hand-over).
    void setPageLoaded(int index);
    void resetThumbnails();
    void setAllLoaded();
    // Ascending indexes of the selected slots and the current one.
    void selectedPages(QList<int>* pages) const;
    void removeRange(int from, int to);
    void removePages(const QList<int>& pages);
    // Cell size grows or shrinks by a third; false once the limit (350 or
    // 60) is reached.
    bool enlargeItems();
    bool reduceItems();
    void setControlKey(QKeyEvent* event);
    void clearControlKeys();
    void layoutItems();
    QRect imageRect(int index) const;
    void moveSelectedPages();
    // While set, a press selects but never starts a drag.
    void setLoadRunning(bool running) { loadRunning = running; }

    // ---- state (read by the main window and the tests) --------------------
    QList<ThumbnailItem*> items;
    int itemCount = 0;
    int currentIndex = -1;
    int cellSize = 200;
    Document* document = nullptr;
    bool ctrlPressed = false;
    bool shiftPressed = false;
    QRect rubberBand{0, 0, 0, 0};
    bool rubberBandActive = false;
    int rubberBandHit = -1;
    bool multiColumn = false;
    int dropIndex = -100;
    bool dropAfter = false;
    int dragSource = -1;
    bool dragging = false;
    bool loadRunning = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static ThumbnailItem* newItem(bool loaded);
    void updateCell(int index);
    // First slot whose cell strictly contains p; -1 none.
    int cellAt(const QPoint& p) const;
    void updateDropMarker(const QPoint& p);
    void clampCurrent();
};
