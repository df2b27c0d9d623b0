#pragma once
// The scroll area that holds the document's column of pages (and, a second
// instance, the thumbnail strip). On top of a plain QScrollArea it reports
// presses and releases of its vertical bar, can turn wheel events and
// content scrolling into signals instead of moving the held widget, signals
// every resize, and paints the part of a note connector that lies outside
// the page: a wedge from a tip to the middle fifth of the facing edge of the
// note window's rectangle, drawn on the viewport.

#include "PageNeighbours.h"

#include <QColor>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>

// The vertical scroll bar of ScrollArea: a plain bar that reports presses
// and releases.
class privateScrollBar : public QScrollBar {
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;

signals:
    void MousePress();
    void MouseRelease();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class ScrollArea : public QScrollArea, public PageScrollArea {
    Q_OBJECT
public:
    explicit ScrollArea(QWidget* parent = nullptr);
    ~ScrollArea() override;

    // While set, wheel events leave as wheel_event and scrolling does not
    // move the held widget (the main window zooms with Ctrl + wheel).
    void setWheelForward(bool on);
    bool wheelForwarding() const { return wheelForward; }

    // Shows or hides the connector wedge; repaints only on a change.
    void setHighlight(bool shown) override;
    // Stores the wedge (tip and rectangle in scroll-area coordinates) and
    // shows it.
    void setHighlightShape(const QPoint& tip, QRect rect, const QColor& colour);
    void setHighlightShape(const QPoint& apex, int left, int top, int right, int bottom,
                           const QColor& colour) override;
    QWidget* areaWidget() override { return this; }
    QRect pageViewRect() override { return viewport()->geometry(); }
    bool highlightVisible() const { return highlightShown; }

    // Puts the vertical bar where the held widget really is (after scrolling
    // that did not move it).
    void scrollToWidgetTop();

    // The wedge from tip to the middle fifth of the edge of rect that faces
    // it (rect in inclusive coordinates).
    static QPainterPath highlightWedge(const QPoint& tip, const QRect& rect);

signals:
    void setWidth();
    void scrollBy(int dy);
    void wheel_event(int delta);
    void MousePress();
    void MouseRelease();

public slots:
    void mousePress();
    void mouseRelease();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool wheelForward = false;
    bool highlightShown = false;
    QPoint highlightPoint;
    QRect highlightRect;
    QColor highlightColor;
    privateScrollBar* privateBar = nullptr;
};
