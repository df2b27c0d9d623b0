// Painting a page: its objects through the page painter (PagePaint.h), the
// one the thumbnails, printing and exports use, then what the view adds:
// selection frames, handles, the rubber band, margins, text selection, the
// creation drag, the border and a note's connector. paintTo renders the
// objects alone into an image for thumbnails, printing and image export.

#include "DocPage.h"

#include "PageGeometry.h"
#include "PageNeighbours.h"
#include "PagePaint.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <utility>

// Gathers the view's drawing options into the form the page painter takes. Both paintEvent and
// paintTo start from it, and paintTo then turns the field highlight off.
PagePaintSettings DocPage::paintSettings() const
{
    PagePaintSettings settings;
    settings.antialiasing = m_antialiasing;
    settings.highlightFields = m_highlightFields;
    settings.highlightColor = m_highlightColor;
    settings.requiredHighlightColor = m_requiredHighlightColor;
    return settings;
}

// The device area to repaint for an object, wide enough for its frame and stroke. Edges are
// rounded outwards and two pixels added: a left edge of 10.3 and a right edge of 20.6 give columns
// 10 to 21, then at least 8 to 23. paintEvent culls with this same area, so an update() with it is
// sure to reach the object.
QRect DocPage::paintedArea(const QRectF& rect)
{
    // Clamped first: a rectangle from a file may lie beyond what int holds.
    const double left = bounds::clampPageCoordinate(rect.left());
    const double top = bounds::clampPageCoordinate(rect.top());
    const double right = bounds::clampPageCoordinate(rect.right());
    const double bottom = bounds::clampPageCoordinate(rect.bottom());
    const QRect whole(QPoint(int(std::floor(left)), int(std::floor(top))),
                      QPoint(int(std::ceil(right)), int(std::ceil(bottom))));
    return whole.united(roundedRect(rect)).adjusted(-2, -2, 2, 2);
}

void DocPage::paintEvent(QPaintEvent* event)
{
    // Nothing is drawn while m_shown is off; renderAtZoom relies on this while the page briefly
    // stands at another zoom.
    if (!m_shown || !loaded || m_cleared)
        return;
    const QRegion region = event->region();
    QPainter painter(this);

    // Text bounds are brought up to date before the loop, because both the region test and the
    // highlight overlap test read s.rect.
    measureDirtyText(*this);
    const QVector<QRectF> highlights = highlightRects(shapes);
    const PagePaintSettings settings = paintSettings();

    QVector<int> deferred;
    // Objects under one clip are painted with it set once; the clip is
    // taken off before anything of the view is drawn.
    PageObjectPainter objects(painter, zoom, settings);
    const int count = int(shapes.size());
    for (int i = 0; i < count; ++i) {
        const PdfShape& s = shapes[i];
        // Only objects touching the exposed region are painted. The object being edited is left
        // out of this pass.
        if (!region.intersects(paintedArea(s.rect)) || i == m_editIndex)
            continue;
        QRectF local = s.rect;
        if (s.type == PdfShape::Text && overlapsAny(s.rect, highlights)) {
            // Text under a highlight is drawn after everything else so that
            // it stays readable on top of the markup.
            if (!deferred.contains(i))
                deferred.append(i);
        } else {
            objects.paint(std::as_const(shapes)[i], local);
        }
        // The frame is drawn in the object's turn, so objects later in the list can cover it. For
        // a deferred text the frame comes first and the text is painted over it further down.
        if (framed(i)) {
            objects.finish();
            drawSelection(painter, i, local);
        }
    }
    objects.finish();

    if (m_rubberBandActive && m_tool == 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(Qt::blue), 1.5, Qt::DotLine));
        painter.drawRect(QRectF(m_rubberBand.x(), m_rubberBand.y(), m_rubberBand.width() - 1,
                                m_rubberBand.height() - 1));
    }

    // The indices were collected in list order, so deferred texts keep their stacking among
    // themselves.
    for (int i : deferred) {
        QRectF local = shapes[i].rect;
        objects.paint(std::as_const(shapes)[i], local);
    }
    objects.finish();

    drawTurnedEdit(painter, settings);
    drawMargins(painter);

    if (!m_selectedTextRects.isEmpty()) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(65, 139, 212, 100));
        for (const QRect& r : m_selectedTextRects)
            painter.drawRect(r);
        painter.restore();
    }

    // An x of -1 in m_createStart means that no creation drag has begun.
    if (m_tool != 0 && m_createStart.x() != -1) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(Qt::blue), 0, Qt::DotLine));
        painter.drawRect(QRect(m_createStart, QPoint(int(m_mousePoint.x()), int(m_mousePoint.y()))));
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(m_focused ? QPen(QBrush(Qt::blue), 2) : QPen(QBrush(Qt::black), 1));
    // Both corners of this QRect are inclusive, and drawRect strokes one pixel past its right and
    // bottom. For a width of 100 the corners run from 0 to 98 and the right line falls on column
    // 99, the last one of the widget.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));

    if (!m_arrowShapeName.isEmpty())
        drawDecorations(painter);
}

// Whether paintEvent should call drawSelection for the object. The two conditions are tested again
// there to choose the style, so a change to one place must be made in the other. Hovering frames
// objects that are not content too; being current or selected does not.
bool DocPage::framed(int index) const
{
    const PdfShape& s = shapes[index];
    return (s.isContent && (index == m_currentIndex || s.selected)) || (m_selectOnHover && index == m_hoverIndex);
}

void DocPage::drawSelection(QPainter& painter, int index, const QRectF& rect) const
{
    const PdfShape& s = shapes[index];
    const QRect r = roundedRect(rect);
    // Interactive objects get their frame two pixels in on each side, others keep the top left
    // corner and lose two pixels in size. A 100 by 40 box at (10, 10) becomes 96 by 36 at (12,
    // 12), or 98 by 38 at (10, 10).
    const QRect frame = s.interactive ? QRect(r.x() + 2, r.y() + 2, r.width() - 4, r.height() - 4)
                                      : QRect(r.x(), r.y(), r.width() - 2, r.height() - 2);

    if (s.isContent && (index == m_currentIndex || s.selected)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(Qt::blue), 0, Qt::DotLine));
        painter.drawRect(frame);
        // Text and paths show the dotted frame alone, without resize handles.
        if (s.type == PdfShape::Text || s.type == PdfShape::Path)
            return;
        painter.setPen(QPen(QBrush(Qt::blue), 0, Qt::SolidLine));
        painter.setBrush(QBrush(Qt::white));
        const int dx = s.interactive ? 2 : 0;
        const int dy = s.interactive ? 2 : 0;
        auto square = [](const QRectF& h, int mx, int my) {
            return QRectF(h.x() + mx, h.y() + my, h.width() - 2, h.height() - 2);
        };
        // Handles on the left move right by dx and those on the top move down by dy, to follow the
        // inset frame. Those on the right and bottom need no shift, as shrinking each square by
        // two already draws its far edges in.
        painter.drawRect(square(s.leftMiddleHandle(), dx, 0));
        painter.drawRect(square(s.bottomLeftHandle(), dx, 0));
        painter.drawRect(square(s.topLeftHandle(), dx, dy));
        painter.drawRect(square(s.topRightHandle(), 0, dy));
        painter.drawRect(square(s.topMiddleHandle(), 0, dy));
        painter.drawRect(square(s.bottomRightHandle(), 0, 0));
        painter.drawRect(square(s.rightMiddleHandle(), 0, 0));
        painter.drawRect(square(s.bottomMiddleHandle(), 0, 0));
    } else if (m_selectOnHover && index == m_hoverIndex) {
        painter.setBrush(Qt::NoBrush);
        // A default QPen is solid black and one pixel wide, which tells a hovered object from a
        // selected one.
        painter.setPen(QPen());
        painter.drawRect(frame);
    }
}

void DocPage::drawMargins(QPainter& painter) const
{
    const float W = float(pageWidth), H = float(pageHeight);
    const page_margin_t& m = marginBox;
    // A margin box that covers the whole page means no margins, so neither outline nor shading is
    // drawn.
    if (m.left == 0 && m.top == 0 && m.right >= W && m.bottom >= H)
        return;
    const double z = zoom;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(Qt::red), 1));
    painter.drawRect(QRectF(m.left * z, m.top * z, (m.right - m.left) * z, (m.bottom - m.top) * z));
    painter.setBrush(QBrush(Qt::black, Qt::Dense7Pattern));
    painter.setPen(Qt::NoPen);
    // Margins are in unzoomed page units. With a page width of 600, a right margin edge of 550 and
    // zoom 2, the right strip starts at 1100 and is 100 wide.
    if (m.left != 0)
        painter.drawRect(QRectF(0, 0, m.left * z, pageHeight * z));
    if (m.top != 0)
        painter.drawRect(QRectF(0, 0, pageWidth * z, m.top * z));
    if (m.right < W)
        painter.drawRect(QRectF(m.right * z, 0, pageWidth * z - m.right * z, pageHeight * z));
    if (m.bottom < H)
        painter.drawRect(QRectF(0, m.bottom * z, pageWidth * z, pageHeight * z - m.bottom * z));
}

// ---- note connector -------------------------------------------------------

void DocPage::drawDecorations(QPainter& painter)
{
    PageScrollArea* area = pageScrollArea();
    QWidget* areaWidget = area ? area->areaWidget() : nullptr;

    // m_arrowRect is in the area widget's coordinates; its corner is mapped through global ones
    // into the page's. Only the corner is mapped, and the size is carried over.
    QPoint topLeft(m_arrowRect.left(), m_arrowRect.top());
    if (areaWidget)
        topLeft = mapFromGlobal(areaWidget->mapToGlobal(topLeft));
    const int L = topLeft.x(), T = topLeft.y();
    const int R = L + (m_arrowRect.right() - m_arrowRect.left());
    const int B = T + (m_arrowRect.bottom() - m_arrowRect.top());

    const int index = findShapeById(m_arrowShapeName);
    if (index < 0) {
        // The note is no longer on this page, so the area's part of the connector is switched off
        // as well.
        if (area)
            area->setHighlight(false);
        return;
    }
    const PdfShape& note = shapes[index];
    const QPoint c = roundedRect(note.rect).center();

    QColor colour = note.props->fillColor;
    // Keeps the wedge translucent: full opacity gives an alpha of 120 out of 255, half gives 60.
    colour.setAlpha(int(note.props->opacity * 120));
    painter.setPen(QPen(colour));
    painter.setBrush(QBrush(colour));

    QPointF first, second;
    bool vertical = true;
    int edge = 0, d = 0;
    // Picks the edge of the target rectangle that the wedge ends on, starting with the left or
    // right one. d is the horizontal distance to it and is negative when the note's centre lies
    // between L and R.
    if (c.x() < R) {
        edge = L;
        d = L - c.x();
    } else {
        edge = R;
        d = c.x() - R;
    }
    // The top or bottom edge wins when the note is farther away vertically. With the centre at
    // (100, 50), L at 200 and T at 400, d is 100 and the vertical distance 350, so the top edge is
    // taken.
    if (c.y() < T && T - c.y() > d) {
        vertical = false;
        edge = T;
    } else if (c.y() > B && c.y() - B > d) {
        vertical = false;
        edge = B;
    }
    if (vertical) {
        // The wedge's base is about the middle fifth of the edge: a height of 100 puts its ends at
        // T + 40 and T + 59.
        const double h = B - T + 1;
        first = QPointF(edge, T + h / 2.5);
        second = QPointF(edge, B - h / 2.5);
    } else {
        const double w = R - L + 1;
        first = QPointF(L + w / 2.5, edge);
        second = QPointF(R - w / 2.5, edge);
    }
    QPainterPath wedge;
    wedge.moveTo(c);
    wedge.lineTo(first);
    wedge.lineTo(second);
    wedge.lineTo(c);
    painter.drawPath(wedge);

    if (area && areaWidget) {
        // The area gets the same apex in its own coordinates and m_arrowRect unmapped, since that
        // is already in them.
        const QPoint apex = areaWidget->mapFromGlobal(mapToGlobal(c));
        area->setHighlightShape(apex, m_arrowRect.left(), m_arrowRect.top(), m_arrowRect.right(),
                                m_arrowRect.bottom(), colour);
    }
}

// ---- rendering into an image ------------------------------------------------

void DocPage::paintTo(QImage& out, const int& maxSide)
{
    // The first object's zoom stands for all of them; if it differs from the page's, the objects
    // are brought to the page's zoom before rendering.
    if (!shapes.isEmpty() && shapes.first().zoom != zoom)
        setZoom(zoom, false);
    // Printed and exported pages show fields in their own colours.
    PagePaintSettings settings = paintSettings();
    settings.highlightFields = false;
    // The caller chooses the pixel format by passing an image that has it; its former contents are
    // replaced.
    out = paintPageImage(*this, maxSide, settings, out.format());
}

// Renders at another zoom by changing the page's own zoom and putting it back. m_shown is off
// meanwhile, so a paint event arriving in between draws nothing, and the final repaint() shows the
// page at its restored zoom.
void DocPage::renderAtZoom(QImage& out, const double& z)
{
    const double remembered = zoom;
    m_shown = false;
    setZoom(z, false);
    paintTo(out, 0);
    setZoom(remembered, false);
    m_shown = true;
    repaint();
}
