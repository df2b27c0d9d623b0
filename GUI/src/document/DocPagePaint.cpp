// Painting a page: every object by kind in stacking order, then selection
// frames, handles, the rubber band, margins, text selection, the creation
// drag, the border and a note's connector. paintTo renders the objects alone
// into an image for thumbnails, printing and image export.

#include "DocPage.h"

#include "PageGeometry.h"
#include "PageNeighbours.h"
#include "StandardFonts.h"

#include "PdfLog.h"
#include "input_bounds.h"

#include <QCache>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Interiors intersect: touching edges do not count.
bool interiorsOverlap(const QRectF& a, const QRectF& b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

bool overlapsAny(const QRectF& r, const QVector<QRectF>& list)
{
    for (const QRectF& h : list) {
        if (interiorsOverlap(r, h))
            return true;
    }
    return false;
}

// A one-bit picture (scans, fax and JBIG2 pages, stencils) shown at less
// than half its size: its pixels are averaged down to the device pixels it
// covers, so that fine black and white turns gray instead of breaking up
// or going black under the painter's point sampling. Null when the picture
// is not one-bit or not made that much smaller. Results are kept per thread
// for the next paint of the same picture at the same size.
QImage oneBitShownSmaller(const QImage& picture, const QRect& part, const QSizeF& m_shown)
{
    if (picture.depth() != 1 || part.isEmpty())
        return QImage();
    const int w = qCeil(m_shown.width()), h = qCeil(m_shown.height());
    if (w < 1 || h < 1 || qint64(w) * 2 > part.width() || qint64(h) * 2 > part.height())
        return QImage();
    thread_local QCache<QString, QImage> kept(64 * 1024 * 1024);
    const QString key = QStringLiteral("%1:%2,%3,%4,%5:%6x%7")
                            .arg(picture.cacheKey())
                            .arg(part.x()).arg(part.y()).arg(part.width()).arg(part.height())
                            .arg(w).arg(h);
    if (const QImage* hit = kept.object(key))
        return *hit;
    QImage averaged = picture.copy(part)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                          .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (averaged.isNull())
        return QImage();
    kept.insert(key, new QImage(averaged), qsizetype(w) * h * 4);
    return averaged;
}

// True for a one-bit picture (a scan or a stencil mask) shown at least as
// large as its pixels: such a picture is drawn with hard cell edges, as
// smoothing would spread a gray ramp across each enlarged pixel.
// A picture without /Interpolate shown four times its size or more (where
// other viewers stop smoothing too).
bool shownBlocky(const PdfShape& shape, const QSizeF& m_shown)
{
    return shape.blocky && (m_shown.width() >= 4.0 * shape.imageRect.width() ||
                            m_shown.height() >= 4.0 * shape.imageRect.height());
}

bool oneBitShownLarger(const PdfShape& shape, const QSizeF& m_shown)
{
    if (!shape.isMask && shape.image.depth() != 1)
        return false;
    return m_shown.width() >= shape.imageRect.width() && m_shown.height() >= shape.imageRect.height();
}

} // namespace

void DocPage::setHints(QPainter& painter) const
{
    if (m_antialiasing)
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

void DocPage::applyClip(QPainter& painter, const PdfShape& shape)
{
    const QPainterPath clip = shape.clipPath();
    if (clip.elementCount() > 0) {
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.setClipping(true);
    } else {
        painter.setClipping(false);
    }
}

void DocPage::measureDirtyText()
{
    for (PdfShape& s : shapes) {
        if (s.type == PdfShape::Text && s.boundsDirty)
            s.updateTextBounds();
    }
}

void DocPage::paintShape(QPainter& painter, int index, QRectF& rect)
{
    // Const access: painting neither detaches the list (which an undo
    // snapshot may share) nor the objects' properties.
    const PdfShape& s = std::as_const(shapes)[index];
    switch (s.type) {
    case PdfShape::Path: drawPathShape(painter, s); break;
    case PdfShape::Text: drawTextShape(painter, s, rect); break;
    case PdfShape::ClipImageText: drawClipImageTextShape(painter, s, rect); break;
    case PdfShape::Image: drawImageShape(painter, s, rect); break;
    case PdfShape::CheckBox:
    case PdfShape::RadioBox:
    case PdfShape::ComboBox:
    case PdfShape::ListBox:
    case PdfShape::Sig: drawFieldBox(painter, s, rect); break;
    case PdfShape::TextField: drawTextFieldShape(painter, s, rect); break;
    case PdfShape::PushButton: drawPushButtonShape(painter, s, rect); break;
    case PdfShape::Link: drawLinkShape(painter, s, rect); break;
    case PdfShape::Highlight: drawHighlightShape(painter, s); break;
    default: break; // None, Popup and Attach draw nothing
    }
}

void DocPage::paintEvent(QPaintEvent* event)
{
    if (!m_shown || !loaded || m_cleared)
        return;
    const QRegion region = event->region();
    QPainter painter(this);

    QVector<QRectF> highlights;
    for (PdfShape& s : shapes) {
        if (s.type == PdfShape::Highlight)
            highlights.append(s.rect);
        else if (s.type == PdfShape::Text && s.boundsDirty)
            s.updateTextBounds();
    }

    QVector<int> deferred;
    const int count = int(shapes.size());
    for (int i = 0; i < count; ++i) {
        const PdfShape& s = shapes[i];
        if (!region.intersects(roundedRect(s.rect)) || i == m_editIndex)
            continue;
        QRectF local = s.rect;
        if (s.type == PdfShape::Text && overlapsAny(s.rect, highlights)) {
            // Text under a highlight is drawn after everything else so that
            // it stays readable on top of the markup.
            if (!deferred.contains(i))
                deferred.append(i);
        } else {
            paintShape(painter, i, local);
        }
        drawSelection(painter, i, local);
    }

    if (m_rubberBandActive && m_tool == 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(Qt::blue), 1.5, Qt::DotLine));
        painter.drawRect(QRectF(m_rubberBand.x(), m_rubberBand.y(), m_rubberBand.width() - 1,
                                m_rubberBand.height() - 1));
    }

    for (int i : deferred) {
        QRectF local = shapes[i].rect;
        paintShape(painter, i, local);
    }

    drawMargins(painter);

    if (!m_selectedTextRects.isEmpty()) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(65, 139, 212, 100));
        for (const QRect& r : m_selectedTextRects)
            painter.drawRect(r);
        painter.restore();
    }

    if (m_tool != 0 && m_createStart.x() != -1) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(Qt::blue), 0, Qt::DotLine));
        painter.drawRect(QRect(m_createStart, QPoint(int(m_mousePoint.x()), int(m_mousePoint.y()))));
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(m_focused ? QPen(QBrush(Qt::blue), 2) : QPen(QBrush(Qt::black), 1));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));

    if (!m_arrowShapeName.isEmpty())
        drawDecorations(painter);
}

void DocPage::drawSelection(QPainter& painter, int index, const QRectF& rect) const
{
    const PdfShape& s = shapes[index];
    const QRect r = roundedRect(rect);
    const QRect frame = s.interactive ? QRect(r.x() + 2, r.y() + 2, r.width() - 4, r.height() - 4)
                                      : QRect(r.x(), r.y(), r.width() - 2, r.height() - 2);

    if (s.isContent && (index == m_currentIndex || s.selected)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QBrush(Qt::blue), 0, Qt::DotLine));
        painter.drawRect(frame);
        if (s.type == PdfShape::Text || s.type == PdfShape::Path)
            return;
        painter.setPen(QPen(QBrush(Qt::blue), 0, Qt::SolidLine));
        painter.setBrush(QBrush(Qt::white));
        const int dx = s.interactive ? 2 : 0;
        const int dy = s.interactive ? 2 : 0;
        auto square = [](const QRectF& h, int mx, int my) {
            return QRectF(h.x() + mx, h.y() + my, h.width() - 2, h.height() - 2);
        };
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
        painter.setPen(QPen());
        painter.drawRect(frame);
    }
}

void DocPage::drawMargins(QPainter& painter) const
{
    const float W = float(pageWidth), H = float(pageHeight);
    const page_margin_t& m = marginBox;
    if (m.left == 0 && m.top == 0 && m.right >= W && m.bottom >= H)
        return;
    const double z = zoom;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(Qt::red), 1));
    painter.drawRect(QRectF(m.left * z, m.top * z, (m.right - m.left) * z, (m.bottom - m.top) * z));
    painter.setBrush(QBrush(Qt::black, Qt::Dense7Pattern));
    painter.setPen(Qt::NoPen);
    if (m.left != 0)
        painter.drawRect(QRectF(0, 0, m.left * z, pageHeight * z));
    if (m.top != 0)
        painter.drawRect(QRectF(0, 0, pageWidth * z, m.top * z));
    if (m.right < W)
        painter.drawRect(QRectF(m.right * z, 0, pageWidth * z - m.right * z, pageHeight * z));
    if (m.bottom < H)
        painter.drawRect(QRectF(0, m.bottom * z, pageWidth * z, pageHeight * z - m.bottom * z));
}

// ---- object painters --------------------------------------------------------

namespace {

// Thinnest stroke on the device, in pixels: thinner lines (0.1 pt hairlines
// at screen zoom) would be drawn as faint gray.
constexpr double kMinStrokePixels = 1.0;

// The pen a path is stroked with under `device` (page units to pixels): at
// least one pixel wide, and with the stroke's dash pattern, which Qt counts
// in pen widths, so that dashes keep their page lengths at every zoom.
QPen deviceStrokePen(QPen pen, const ShapeStroke& stroke, const QTransform& device)
{
    const double scale = std::sqrt(std::fabs(device.determinant()));
    if (!(scale > 0) || !std::isfinite(scale))
        return pen;
    if (pen.widthF() * scale < kMinStrokePixels)
        pen.setWidthF(kMinStrokePixels / scale);
    const double width = pen.widthF();
    if (stroke.dash_count < 1 || stroke.dashes.isEmpty() || !(width > 0))
        return pen;
    QList<qreal> pattern;
    const int count = int(std::min<qsizetype>(stroke.dash_count, stroke.dashes.size()));
    double total = 0;
    for (int i = 0; i < count; ++i) {
        const double v = std::isfinite(stroke.dashes[i]) ? std::fabs(double(stroke.dashes[i])) : 0.0;
        total += v;
        // Qt takes no zero-length dash; a tiny one draws the cap alone.
        pattern.append(std::max(v / width, 1e-3));
    }
    if (!(total > 0))
        return pen;   // a pattern of nothing draws solid
    if (pattern.size() % 2 == 1)
        pattern += pattern;   // an odd pattern repeats with on and off swapped
    pen.setDashPattern(pattern);
    pen.setDashOffset(std::isfinite(stroke.dash_phase) ? stroke.dash_phase / width : 0.0);
    return pen;
}

} // namespace

void DocPage::drawPathShape(QPainter& painter, const PdfShape& shape) const
{
    painter.save();
    setHints(painter);
    painter.setBrush(shape.brush);
    // The clip is in display pixels, the path in page units: the path is
    // drawn under the object's zoom, which also widens the pen by it (a
    // zero-width pen stays one pixel wide).
    applyClip(painter, shape);
    QPen pen = shape.pen;
    if (shape.zoom > 0 && shape.zoom != zoom)
        pen.setWidthF(pen.widthF() * zoom / shape.zoom);
    if (shape.zoom > 0)
        painter.scale(shape.zoom, shape.zoom);
    if (pen.style() != Qt::NoPen)
        pen = deviceStrokePen(pen, shape.strokeStyle, painter.deviceTransform());
    painter.setPen(pen);
    painter.drawPath(shape.unzoomedPath);
    painter.restore();
}

void DocPage::drawHighlightShape(QPainter& painter, const PdfShape& shape) const
{
    painter.save();
    setHints(painter);
    painter.setBrush(QBrush(shape.props->borderColor));
    painter.setPen(shape.props->borderColor);
    painter.drawPath(shape.path());
    painter.restore();
}

void DocPage::drawTextShape(QPainter& painter, const PdfShape& shape, const QRectF&) const
{
    if (shape.fontIndex < 0 || shape.renderMode == 3)
        return;
    painter.save();
    setHints(painter);
    applyClip(painter, shape);
    const QImage glyphs = shape.renderMode == 0 ? shape.renderGlyphsFill() : shape.renderGlyphsStroke();
    if (!glyphs.isNull()) {
        const QRect target = roundedRect(shape.rect);
        const QRect source = shape.imageRect.width() > 0 && shape.imageRect.height() > 0
                                 ? shape.imageRect
                                 : glyphs.rect();
        painter.drawImage(target, glyphs, source);
    }
    painter.restore();
}

void DocPage::drawClipImageTextShape(QPainter& painter, const PdfShape& shape, const QRectF&) const
{
    if (shape.fontIndex < 0 || shape.renderMode == 3)
        return;
    painter.save();
    setHints(painter);
    applyClip(painter, shape);
    const QImage picture = shape.renderClipImageText();
    if (!picture.isNull())
        painter.drawImage(roundedRect(shape.rect), picture, picture.rect());
    painter.restore();
}

void DocPage::drawImageShape(QPainter& painter, const PdfShape& shape, const QRectF&) const
{
    painter.save();
    setHints(painter);
    applyClip(painter, shape);
    const QTransform& device = painter.deviceTransform();
    if (m_antialiasing && device.type() <= QTransform::TxScale) {
        const QImage smaller = oneBitShownSmaller(shape.image, shape.imageRect, device.mapRect(shape.rect).size());
        if (!smaller.isNull()) {
            painter.drawImage(shape.rect, smaller);
            painter.restore();
            return;
        }
        if (oneBitShownLarger(shape, device.mapRect(shape.rect).size()))
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    if (shownBlocky(shape, device.mapRect(shape.rect).size()))
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A shading is drawn again at the resolution shown instead of stretching
    // the pixels it was loaded with.
    if (shape.pictureSource && shape.imageRect == shape.image.rect()) {
        const QSizeF m_shown = device.mapRect(shape.rect).size();
        const double scale =
            std::max(m_shown.width() / shape.image.width(), m_shown.height() / shape.image.height());
        if (scale > 1.01) {
            const QImage sharper = shape.pictureSource->render(scale);
            if (!sharper.isNull()) {
                painter.drawImage(shape.rect, sharper, QRectF(sharper.rect()));
                painter.restore();
                return;
            }
        }
    }
    painter.drawImage(shape.rect, shape.image, QRectF(shape.imageRect));
    painter.restore();
}

void DocPage::drawFieldBox(QPainter& painter, const PdfShape& shape, QRectF& rect) const
{
    const pdf_field_prop_t& p = *shape.props;
    if (!m_highlightFields)
        painter.setBrush(QBrush(p.fillColor));
    else
        painter.setBrush(QBrush((p.fieldFlags & 2) ? m_requiredHighlightColor : m_highlightColor));
    QPen pen;
    pen.setWidth(p.borderWidth);
    pen.setColor(p.borderColor);
    painter.setPen(pen);
    const int b = p.borderWidth + 1;
    rect = QRectF(rect.x() + b, rect.y() + b, rect.width() - 2 * b, rect.height() - 2 * b);
    painter.drawRects(&rect, 1);
}

void DocPage::drawTextFieldShape(QPainter& painter, const PdfShape& shape, QRectF& rect) const
{
    drawFieldBox(painter, shape, rect);
    const pdf_field_prop_t& p = *shape.props;
    if (p.value.isEmpty())
        return;
    QFont font = fontFamilyToStandard14(p.fontName);
    if (p.fontSize < 1)
        font.setPointSizeF(font.pointSizeF() * zoom * 0.7);
    else
        font.setPointSize(int(p.fontSize * zoom));
    painter.setFont(font);
    painter.setPen(p.textColor);
    Qt::Alignment h = p.alignment == 1 ? Qt::AlignHCenter : p.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(rect, int(h | Qt::AlignVCenter), p.value);
}

void DocPage::drawPushButtonShape(QPainter& painter, const PdfShape& shape, QRectF& rect) const
{
    drawFieldBox(painter, shape, rect);
    const pdf_field_prop_t& p = *shape.props;
    if (p.caption.isEmpty())
        return;
    QFont font = fontFamilyToStandard14(p.fontName);
    const double size = p.fontSize >= 1 ? double(p.fontSize) : font.pointSizeF();
    font.setPointSizeF(size * zoom * 0.7);
    painter.setFont(font);
    painter.setPen(p.textColor);
    painter.drawText(rect, Qt::AlignCenter, p.caption);
}

void DocPage::drawLinkShape(QPainter& painter, const PdfShape& shape, QRectF& rect) const
{
    const pdf_field_prop_t& p = *shape.props;
    if (!m_highlightFields)
        painter.setBrush(QBrush(p.fillColor));
    else
        painter.setBrush(QBrush((p.fieldFlags & 2) ? m_requiredHighlightColor : m_highlightColor));
    // The border is stroked centred on the link's rectangle, as wide as the
    // link says at the zoom shown (one pixel at the least).
    QPen pen;
    if (p.linkBorderWidth < 1) {
        pen.setColor(Qt::transparent);
    } else {
        pen.setWidthF(std::max(p.linkBorderWidth * zoom, kMinStrokePixels));
        pen.setColor(p.borderColor);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    painter.setPen(pen);
    painter.drawRects(&rect, 1);
}

// ---- note connector -------------------------------------------------------

void DocPage::drawDecorations(QPainter& painter)
{
    PageScrollArea* area = pageScrollArea();
    QWidget* areaWidget = area ? area->areaWidget() : nullptr;

    QPoint topLeft(m_arrowRect.left(), m_arrowRect.top());
    if (areaWidget)
        topLeft = mapFromGlobal(areaWidget->mapToGlobal(topLeft));
    const int L = topLeft.x(), T = topLeft.y();
    const int R = L + (m_arrowRect.right() - m_arrowRect.left());
    const int B = T + (m_arrowRect.bottom() - m_arrowRect.top());

    const int index = findShapeById(m_arrowShapeName);
    if (index < 0) {
        if (area)
            area->setHighlight(false);
        return;
    }
    const PdfShape& note = shapes[index];
    const QPoint c = roundedRect(note.rect).center();

    QColor colour = note.props->fillColor;
    colour.setAlpha(int(note.props->opacity * 120));
    painter.setPen(QPen(colour));
    painter.setBrush(QBrush(colour));

    QPointF first, second;
    bool vertical = true;
    int edge = 0, d = 0;
    if (c.x() < R) {
        edge = L;
        d = L - c.x();
    } else {
        edge = R;
        d = c.x() - R;
    }
    if (c.y() < T && T - c.y() > d) {
        vertical = false;
        edge = T;
    } else if (c.y() > B && c.y() - B > d) {
        vertical = false;
        edge = B;
    }
    if (vertical) {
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
        const QPoint apex = areaWidget->mapFromGlobal(mapToGlobal(c));
        area->setHighlightShape(apex, m_arrowRect.left(), m_arrowRect.top(), m_arrowRect.right(),
                                m_arrowRect.bottom(), colour);
    }
}

// ---- rendering into an image ------------------------------------------------

void DocPage::paintTo(QImage& out, const int& maxSide)
{
    if (!shapes.isEmpty() && shapes.first().zoom != zoom)
        setZoom(zoom, false);

    const int W = qRound(bounds::clampPageCoordinate(pageWidth * zoom));
    const int H = qRound(bounds::clampPageCoordinate(pageHeight * zoom));
    if (!bounds::fitsPageImage(W, H)) {
        pdfLog("DocPage::paintTo: page image too large");
        out = QImage();
        return;
    }
    // A caller may hand an image without a format; render in the format the
    // painters are fastest with then.
    const QImage::Format format =
        out.format() == QImage::Format_Invalid ? QImage::Format_ARGB32_Premultiplied : out.format();
    QImage image(W, H, format);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

        const bool savedHighlight = m_highlightFields;
        m_highlightFields = false;
        measureDirtyText();

        QVector<QRectF> highlights;
        for (const PdfShape& s : shapes) {
            if (s.type == PdfShape::Highlight)
                highlights.append(s.rect);
        }
        // Highlights are part of the printed and exported page; text under
        // one is drawn last, as on screen, so that it stays readable.
        QVector<int> deferred;
        for (int i = 0; i < shapes.size(); ++i) {
            if (shapes[i].type == PdfShape::Text && overlapsAny(shapes[i].rect, highlights)) {
                deferred.append(i);
                continue;
            }
            QRectF local = shapes[i].rect;
            paintShape(painter, i, local);
        }
        for (int i : deferred) {
            QRectF local = shapes[i].rect;
            paintShape(painter, i, local);
        }
        m_highlightFields = savedHighlight;
    }

    if (maxSide < 1) {
        out = image;
        return;
    }
    // Scale so that the longer side becomes maxSide and the other keeps the
    // page's proportions.
    float s = W > H ? float(W) / float(maxSide) : float(H) / float(maxSide);
    if (s == 0)
        s = 1;
    const QSize target(qRound(W / s), qRound(H / s));
    out = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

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
