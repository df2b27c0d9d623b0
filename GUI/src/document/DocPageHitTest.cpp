// What is under the pointer: the topmost object at a point, the resize
// handle pressed, the rectangle a dragged handle gives, and the hover cursor.
// All coordinates are widget pixels; handle squares are 6 x 6 at any zoom.

#include "DocPage.h"

#include "FieldWidgets.h"

namespace {

bool hasNoHandles(const PdfShape& s)
{
    return s.type == PdfShape::Text || s.type == PdfShape::Path;
}

} // namespace

int DocPage::shapeAt(const QPoint& p) const
{
    const QPointF pt(p);
    for (int i = int(shapes.size()) - 1; i >= 0; --i) {
        const PdfShape& s = shapes[i];
        if (m_editTextMode && s.type != PdfShape::Text)
            continue;
        // What the document's optional content hides is not there to pick.
        if (s.hidden())
            continue;
        if (s.rect.contains(pt))
            return i;
    }
    return -1;
}

bool DocPage::hitHandle(PdfShape& object, int x, int y)
{
    m_handleFlags.fill(false);
    // Of the objects of an annotation group only a push button with a face
    // of its own resizes: its face follows it.
    if (hasNoHandles(object) || (object.annotKey >= 0 && !hasOwnFace(object)))
        return false;

    const QPointF pt(x, y);
    const QRectF& r = object.rect;
    const double left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();

    struct Probe {
        QRectF square;
        Handle flag;
    };
    const Probe order[] = {
        {object.bottomRightHandle(), HandleBottomRight}, {object.bottomMiddleHandle(), HandleBottomMiddle},
        {object.bottomLeftHandle(), HandleBottomLeft},   {object.topLeftHandle(), HandleTopLeft},
        {object.topMiddleHandle(), HandleTopMiddle},     {object.topRightHandle(), HandleTopRight},
        {object.rightMiddleHandle(), HandleRightMiddle}, {object.leftMiddleHandle(), HandleLeftMiddle},
    };
    for (const Probe& probe : order) {
        if (!probe.square.contains(pt))
            continue;
        m_handleFlags[probe.flag] = true;
        m_resizing = true;
        // The grabbed edge keeps its distance to the pointer while dragging;
        // an axis the handle does not move keeps its old anchor.
        switch (probe.flag) {
        case HandleBottomRight: m_anchor = QPointF(right - x, bottom - y); break;
        case HandleBottomMiddle: m_anchor.setY(bottom - y); break;
        case HandleBottomLeft: m_anchor = QPointF(left - x, bottom - y); break;
        case HandleTopLeft: m_anchor = QPointF(left - x, top - y); break;
        case HandleTopMiddle: m_anchor.setY(top - y); break;
        case HandleTopRight: m_anchor = QPointF(right - x, top - y); break;
        case HandleRightMiddle: m_anchor.setX(right - x); break;
        case HandleLeftMiddle: m_anchor.setX(left - x); break;
        default: break;
        }
        return true;
    }
    m_resizing = false;
    m_anchor = QPointF(x - left, y - top);
    return false;
}

QRectF DocPage::resizedRect(PdfShape& object, int x, int y) const
{
    const QRectF& r = object.rect;
    const double X = r.x(), Y = r.y(), W = r.width(), H = r.height();
    const double nx = x + m_anchor.x();
    const double ny = y + m_anchor.y();

    // Not normalised: an edge dragged past the opposite one gives a negative
    // size, which the move handler's minimum replaces.
    if (m_handleFlags[HandleBottomMiddle])
        return QRectF(X, Y, W, ny - Y);
    if (m_handleFlags[HandleBottomLeft])
        return QRectF(nx, Y, X + W - nx, ny - Y);
    if (m_handleFlags[HandleTopLeft])
        return QRectF(nx, ny, X + W - nx, Y + H - ny);
    if (m_handleFlags[HandleTopMiddle])
        return QRectF(X, ny, W, Y + H - ny);
    if (m_handleFlags[HandleTopRight])
        return QRectF(X, ny, nx - X, Y + H - ny);
    if (m_handleFlags[HandleRightMiddle])
        return QRectF(X, Y, nx - X, H);
    if (m_handleFlags[HandleLeftMiddle])
        return QRectF(nx, Y, X + W - nx, H);
    return QRectF(X, Y, nx - X, ny - Y); // bottom-right, or no flag
}

QRectF DocPage::clampedResizeRect(PdfShape& object, int x, int y) const
{
    QRectF r = resizedRect(object, x, y);
    r.setWidth(qMax(r.width(), kMinResizeSide));
    r.setHeight(qMax(r.height(), kMinResizeSide));
    return r;
}

void DocPage::updateHoverCursor(int x, int y)
{
    if (m_hoverIndex < 0 || m_hoverIndex >= shapes.size())
        return;
    const PdfShape& s = shapes[m_hoverIndex];
    if (hasNoHandles(s)) {
        setCursor(m_modeCursor);
        return;
    }
    const QPointF pt(x, y);
    const struct {
        QRectF square;
        Qt::CursorShape cursor;
    } order[] = {
        {s.bottomRightHandle(), Qt::SizeFDiagCursor}, {s.bottomMiddleHandle(), Qt::SizeVerCursor},
        {s.bottomLeftHandle(), Qt::SizeBDiagCursor},  {s.topLeftHandle(), Qt::SizeFDiagCursor},
        {s.topMiddleHandle(), Qt::SizeVerCursor},     {s.topRightHandle(), Qt::SizeBDiagCursor},
        {s.rightMiddleHandle(), Qt::SizeHorCursor},   {s.leftMiddleHandle(), Qt::SizeHorCursor},
    };
    for (const auto& probe : order) {
        if (probe.square.contains(pt)) {
            setCursor(probe.cursor);
            m_modeCursorShown = false;
            return;
        }
    }
    setCursor(m_modeCursor);
    m_modeCursorShown = true;
}
