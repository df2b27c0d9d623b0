/*
 * Shows the held widget in a scrolling viewport, and can hand wheel and scroll movement to
 * listeners instead of acting on it. One flag, wheelForward, steers both wheelEvent and
 * scrollContentsBy; while it is set the bar can move away from the widget, and scrollToWidgetTop
 * brings the two together again. Presses on the bar travel from privateScrollBar through the slots
 * here to signals of the same name. The connector wedge is plain stored state: the setters record
 * it and ask for a repaint, paintEvent draws it, and a resize hides it.
 */
#include "ScrollArea.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

void privateScrollBar::mousePressEvent(QMouseEvent* event)
{
    // Emitted before the base class acts, so a directly connected listener still sees the bar's
    // value from before the click.
    emit MousePress();
    event->accept();
    QScrollBar::mousePressEvent(event);
}

void privateScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseRelease();
    event->accept();
    QScrollBar::mouseReleaseEvent(event);
}

ScrollArea::ScrollArea(QWidget* parent)
    : QScrollArea(parent)
    , privateBar(new privateScrollBar(Qt::Vertical))
{
    // Until this call the new bar has no parent; the base takes it over and deletes the bar it had
    // made itself.
    setVerticalScrollBar(privateBar);
    connect(privateBar, &privateScrollBar::MousePress, this, &ScrollArea::mousePress);
    connect(privateBar, &privateScrollBar::MouseRelease, this, &ScrollArea::mouseRelease);
}

// The bar was reparented into the base's scroll-bar container by
// setVerticalScrollBar and goes with it; the base keeps a pointer to it, so
// deleting it here first would leave that pointer dangling.
ScrollArea::~ScrollArea() = default;

void ScrollArea::setWheelForward(bool on)
{
    wheelForward = on;
}

void ScrollArea::setHighlight(bool shown)
{
    if (highlightShown == shown)
        return;
    highlightShown = shown;
    viewport()->update();
}

void ScrollArea::setHighlightShape(const QPoint& tip, QRect rect, const QColor& colour)
{
    highlightPoint = tip;
    highlightRect = rect;
    highlightColor = colour;
    highlightShown = true;
    viewport()->update();
}

void ScrollArea::setHighlightShape(const QPoint& apex, int left, int top, int right, int bottom,
                                   const QColor& colour)
{
    // The two-point QRect constructor counts both corners as inside: left 10 and right 19 give a
    // width of 10, which is what highlightWedge expects.
    setHighlightShape(apex, QRect(QPoint(left, top), QPoint(right, bottom)), colour);
}

void ScrollArea::scrollToWidgetTop()
{
    // A widget at y = -300 is scrolled by 300 pixels, so the bar is set to 300.
    if (QWidget* held = widget())
        verticalScrollBar()->setValue(-held->y());
}

void ScrollArea::mousePress()
{
    emit MousePress();
}

void ScrollArea::mouseRelease()
{
    emit MouseRelease();
}

void ScrollArea::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (wheelForward) {
        emit wheel_event(event->angleDelta().y());
        return;
    }
    QScrollArea::wheelEvent(event);
}

void ScrollArea::scrollContentsBy(int dx, int dy)
{
    // The bar already has its new value here; skipping the base call is what keeps the widget in
    // place. scrollBy goes out either way, with dy as old value minus new: a bar moving from 100
    // to 140 gives -40.
    if (!wheelForward)
        QScrollArea::scrollContentsBy(dx, dy);
    emit scrollBy(dy);
}

void ScrollArea::resizeEvent(QResizeEvent* event)
{
    // The stored tip and rectangle belong to the old layout, so the wedge stays hidden until a
    // setter shows it again. setWidth follows the base call so that listeners find the bars
    // already updated.
    highlightShown = false;
    QScrollArea::resizeEvent(event);
    emit setWidth();
}

QPainterPath ScrollArea::highlightWedge(const QPoint& tip, const QRect& rect)
{
    const int px = tip.x(), py = tip.y();
    const int L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();
    const double w = R + 1 - L, h = B + 1 - T;
    enum Edge { Top, Bottom, Right, Left } edge;
    // A tip above or below the rectangle and within its width gets a negative gap, so the vertical
    // distance wins; on a tie the side edge is taken. With L = 100, R = 199, T = 50, B = 99, a tip
    // at (300, 60) has gap 101 and picks Right, whose base runs from y = 50 + 20 = 70 to 99 - 20 =
    // 79.
    const bool rightSide = px >= R;
    const int gap = rightSide ? px - R : L - px;
    if (py < T && T - py > gap)
        edge = Top;
    else if (py > B && py - B > gap)
        edge = Bottom;
    else
        edge = rightSide ? Right : Left;

    QPointF first, second;
    switch (edge) {
    case Top:
        first = QPointF(L + w / 2.5, T);
        second = QPointF(R - w / 2.5, T);
        break;
    case Bottom:
        first = QPointF(L + w / 2.5, B);
        second = QPointF(R - w / 2.5, B);
        break;
    case Right:
        first = QPointF(R, T + h / 2.5);
        second = QPointF(R, B - h / 2.5);
        break;
    case Left:
        first = QPointF(L, T + h / 2.5);
        second = QPointF(L, B - h / 2.5);
        break;
    }
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(first);
    path.lineTo(second);
    path.lineTo(tip);
    return path;
}

void ScrollArea::paintEvent(QPaintEvent*)
{
    if (!highlightShown)
        return;
    // Paint events of a scroll area are meant for its viewport, so the painter must be opened
    // there and not on this widget.
    QPainter painter(viewport());
    painter.setPen(QPen(highlightColor));
    painter.setBrush(QBrush(highlightColor, Qt::SolidPattern));
    painter.drawPath(highlightWedge(highlightPoint, highlightRect));
}
