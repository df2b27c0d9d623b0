// Painting a page's objects, one painter per kind, and the page's objects
// into an image (PagePaint.h).

#include "GlyphMemo.h"
#include "PagePaint.h"
#include "PathElements.h"

#include "KeptFace.h"

#include "StrokePaint.h"

#include "PageGeometry.h"
#include "PageModel.h"
#include "StandardFonts.h"

#include "PdfLog.h"
#include "input_bounds.h"

#include <QCache>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QPainter>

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

// The rectangle a picture at `rect` is drawn into when the device keeps the
// axes (scales, moves, quarter turns): on whole device pixels, from the
// pixel its left (top) edge lies in, as many pixels as its width (height)
// rounded up, so at least one each way. A rule drawn as a picture a
// fraction of a pixel wide then shows as one whole pixel instead of a faint
// or vanished sliver, and a small picture (a bitmap glyph) keeps the
// pixel grid other readers give it. Under a device that turns or shears,
// `rect` as it is.
QRectF onWholePixels(const QRectF& rect, const QTransform& device)
{
    const bool keepsAxes = (device.m12() == 0 && device.m21() == 0) || (device.m11() == 0 && device.m22() == 0);
    if (!device.isAffine() || !keepsAxes)
        return rect;
    bool invertible = false;
    const QTransform back = device.inverted(&invertible);
    if (!invertible)
        return rect;
    const QRectF shown = device.mapRect(rect);
    // Coordinates that reach us through single precision miss whole
    // numbers by a little: that little does not take another pixel.
    constexpr double kSlack = 1e-3;
    const auto snap = [](double low, double high, double& from, double& to) {
        low = bounds::clampPageCoordinate(low);
        high = bounds::clampPageCoordinate(high);
        from = std::floor(low + kSlack);
        to = from + std::max(1.0, std::ceil(high - low - kSlack));
    };
    double x0, x1, y0, y1;
    snap(shown.left(), shown.right(), x0, x1);
    snap(shown.top(), shown.bottom(), y0, y1);
    return back.mapRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
}

// A unit square placed on the device by `unit` (a parallelogram), made at
// least one device pixel thick across each pair of sides, about its middle:
// a rule drawn as a picture a fraction of a pixel wide at a slant shows
// whole, as an upright one does (onWholePixels).
QTransform atLeastOnePixelThick(const QTransform& unit)
{
    const double ux = unit.m11(), uy = unit.m12(), vx = unit.m21(), vy = unit.m22();
    const double area = std::fabs(ux * vy - uy * vx);
    const double u = std::hypot(ux, uy), v = std::hypot(vx, vy);
    if (!(area > 0) || !(u > 0) || !(v > 0))
        return unit;
    // Thickness across the u sides is area / |u|: v grows to make it 1.
    const double kv = std::max(1.0, u / area), ku = std::max(1.0, v / area);
    if (kv == 1.0 && ku == 1.0)
        return unit;
    const double dx = -(ku - 1) / 2 * ux - (kv - 1) / 2 * vx;
    const double dy = -(ku - 1) / 2 * uy - (kv - 1) / 2 * vy;
    return QTransform(ux * ku, uy * ku, vx * kv, vy * kv, unit.dx() + dx, unit.dy() + dy);
}

void setHints(QPainter& painter, const PagePaintSettings& settings)
{
    if (settings.antialiasing)
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

// Qt's paint engine keeps, inside a path it draws, the path's points over
// again in a form of its own (over a kilobyte a path, kept for as long as
// the path): an object's outline is drawn through a copy of its own, so that
// that form goes with the copy, and a page of a million marks does not
// double its memory once it is painted.
QPainterPath drawnCopy(const QPainterPath& path)
{
    QPainterPath copy = path;
    if (copy.elementCount() > 0) {
        const QPainterPath::Element first = copy.elementAt(0);
        copy.setElementPositionAt(0, first.x, first.y);   // a record of its own
    }
    return copy;
}

void drawPathShape(QPainter& painter, const PdfShape& shape, double zoom, const PagePaintSettings& settings)
{
    painter.save();
    setHints(painter, settings);
    painter.setBrush(shape.brush);
    // The clip (set by the caller) is in display pixels, the path in page
    // units: the path is drawn under the object's zoom, which also widens
    // the pen by it (a zero-width pen stays one pixel wide).
    QPen pen = shape.pen;
    if (shape.zoom > 0 && shape.zoom != zoom)
        pen.setWidthF(pen.widthF() * zoom / shape.zoom);
    if (shape.zoom > 0)
        painter.scale(shape.zoom, shape.zoom);
    const QPainterPath outline = drawnCopy(shape.unzoomedPath);
    if (pen.style() == Qt::NoPen) {
        painter.setPen(pen);
        painter.drawPath(outline);
    } else {
        strokeShapePath(painter, outline, pen, *shape.strokeStyle);
    }
    painter.restore();
}

void drawHighlightShape(QPainter& painter, const PdfShape& shape, const PagePaintSettings& settings)
{
    painter.save();
    setHints(painter, settings);
    painter.setBrush(QBrush(shape.props->borderColor));
    painter.setPen(shape.props->borderColor);
    painter.drawPath(shape.path());
    painter.restore();
}

void drawTextShape(QPainter& painter, const PdfShape& shape, const PagePaintSettings& settings)
{
    if (shape.fontIndex < 0 || shape.renderMode == 3)
        return;
    painter.save();
    setHints(painter, settings);
    QImage glyphs = shape.renderMode == 0 ? shape.renderGlyphsFill() : shape.renderGlyphsStroke();
    if (!glyphs.isNull()) {
        const QRect target = roundedRect(shape.rect);
        const QRect source = shape.imageRect.width() > 0 && shape.imageRect.height() > 0
                                 ? shape.imageRect
                                 : glyphs.rect();
        if (shape.softMask && !source.isEmpty()) {
            // The glyphs' pixels on the page: through the source rectangle
            // onto the target, display pixels to page units.
            const double z = shape.zoom > 0 ? shape.zoom : 1.0;
            const QTransform toPage = QTransform::fromTranslate(-source.x(), -source.y())
                                      * QTransform::fromScale(double(target.width()) / source.width(),
                                                              double(target.height()) / source.height())
                                      * QTransform::fromTranslate(target.x(), target.y())
                                      * QTransform::fromScale(1.0 / z, 1.0 / z);
            applySoftMask(glyphs, *shape.softMask, toPage);
        }
        painter.drawImage(target, glyphs, source);
    }
    painter.restore();
}

void drawClipImageTextShape(QPainter& painter, const PdfShape& shape, const PagePaintSettings& settings)
{
    if (shape.fontIndex < 0 || shape.renderMode == 3)
        return;
    painter.save();
    setHints(painter, settings);
    const QImage picture = shape.renderClipImageText();
    if (!picture.isNull())
        painter.drawImage(roundedRect(shape.rect), picture, picture.rect());
    painter.restore();
}

void drawImageShape(QPainter& painter, const PdfShape& shape, const PagePaintSettings& settings)
{
    painter.save();
    setHints(painter, settings);
    if (shape.slanted()) {
        // Its own pixels at its own angle, over the unit square the
        // placement maps onto its box, at least a pixel thick.
        const QTransform device = painter.deviceTransform();
        bool invertible = false;
        const QTransform back = device.inverted(&invertible);
        if (!invertible) {
            painter.restore();
            return;
        }
        const QTransform placed = atLeastOnePixelThick(shape.pictureOnto(shape.rect) * device);
        const QSizeF shown(std::hypot(placed.m11(), placed.m12()), std::hypot(placed.m21(), placed.m22()));
        if (shownBlocky(shape, shown))
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setWorldTransform(placed * back * painter.worldTransform());
        painter.drawImage(QRectF(0, 0, 1, 1), shape.image, QRectF(shape.imageRect));
        painter.restore();
        return;
    }
    const QTransform& device = painter.deviceTransform();
    const QRectF target = onWholePixels(shape.rect, device);
    const QSizeF shown = device.mapRect(target).size();
    if (settings.antialiasing && device.type() <= QTransform::TxScale) {
        const QImage smaller = oneBitShownSmaller(shape.image, shape.imageRect, shown);
        if (!smaller.isNull()) {
            painter.drawImage(target, smaller);
            painter.restore();
            return;
        }
        if (oneBitShownLarger(shape, shown))
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    if (shownBlocky(shape, shown))
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A shading is drawn again at the resolution shown instead of stretching
    // the pixels it was loaded with.
    if (shape.pictureSource && shape.imageRect == shape.image.rect()) {
        const double scale =
            std::max(shown.width() / shape.image.width(), shown.height() / shape.image.height());
        if (scale > 1.01) {
            const QImage sharper = shape.pictureSource->render(scale);
            if (!sharper.isNull()) {
                painter.drawImage(target, sharper, QRectF(sharper.rect()));
                painter.restore();
                return;
            }
        }
    }
    painter.drawImage(target, shape.image, QRectF(shape.imageRect));
    painter.restore();
}

void drawFieldBox(QPainter& painter, const PdfShape& shape, const PagePaintSettings& settings, QRectF& rect)
{
    const pdf_field_prop_t& p = *shape.props;
    if (!settings.highlightFields)
        painter.setBrush(QBrush(p.fillColor));
    else
        painter.setBrush(QBrush((p.fieldFlags & 2) ? settings.requiredHighlightColor : settings.highlightColor));
    QPen pen;
    pen.setWidth(p.borderWidth);
    pen.setColor(p.borderColor);
    painter.setPen(pen);
    const int b = p.borderWidth + 1;
    rect = QRectF(rect.x() + b, rect.y() + b, rect.width() - 2 * b, rect.height() - 2 * b);
    painter.drawRects(&rect, 1);
}

// Turns the painter so that a field's box, turned by the field's rotation
// entry (counterclockwise degrees), stands upright, and returns the box in
// that frame: at 90 and 270 its width is the box's height. The caller saves
// and restores the painter.
QRectF uprightFieldFrame(QPainter& painter, const QRectF& rect, int rotation)
{
    const int turn = ((rotation % 360) + 360) % 360;
    if (turn == 0)
        return rect;
    painter.translate(rect.center());
    painter.rotate(-turn);  // the painter turns clockwise on the screen
    const bool sideways = turn == 90 || turn == 270;
    const double w = sideways ? rect.height() : rect.width();
    const double h = sideways ? rect.width() : rect.height();
    return QRectF(-w / 2, -h / 2, w, h);
}

// A field's value or caption on one line inside rect, along the field.
void drawFieldText(QPainter& painter, const QRectF& rect, int rotation, int flags, const QString& text)
{
    painter.save();
    painter.drawText(uprightFieldFrame(painter, rect, rotation), flags, text);
    painter.restore();
}

// The value of a multi-line field in its box (before the border is taken
// off), laid out as the face the writer draws lays it out: lines from the
// top, broken between words, the capitals of the first one the border and
// padding below the top, each next line a fixed number of font sizes lower,
// nothing outside the border.
void drawFieldLines(QPainter& painter, const QRectF& box, const pdf_field_prop_t& p, double zoom, Qt::Alignment h)
{
    painter.save();
    const QRectF frame = uprightFieldFrame(painter, box, p.rotation);
    const double border = p.borderInset() * zoom;
    const double pad = p.textInset() * zoom;
    painter.setClipRect(frame.adjusted(border, border, -border, -border), Qt::IntersectClip);
    const QRectF inner = frame.adjusted(pad, pad, -pad, -pad);
    const QFont font = painter.font();
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    const double em = font.pointSizeF() * (dpi > 0 ? dpi : 72) / 72.0;
    const double step = em * pdf_field_prop_t::kTextLineSpacing;
    QTextOption option(h);
    option.setWrapMode(QTextOption::WordWrap);
    double baseline = inner.top() + QFontMetricsF(font, painter.device()).capHeight();
    QString text = p.shownValue();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (baseline > frame.bottom() + em)
            break;
        QTextLayout layout(paragraph, font, painter.device());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(0.0, inner.width()));
            line.setPosition(QPointF(0, baseline - line.ascent() - inner.top()));
            baseline += step;
        }
        layout.endLayout();
        layout.draw(&painter, inner.topLeft());
    }
    painter.restore();
}

void drawTextFieldShape(QPainter& painter, const PdfShape& shape, double zoom, const PagePaintSettings& settings,
                        QRectF& rect)
{
    const QRectF box = rect;
    drawFieldBox(painter, shape, settings, rect);
    const pdf_field_prop_t& p = *shape.props;
    if (p.value.isEmpty())
        return;
    QFont font = fontFamilyToStandard14(p.fontName);
    if (p.fontSize < 1) {
        font.setPointSizeF(font.pointSizeF() * zoom * 0.7);
    } else {
        // The field's size in points of the page, as the saved face shows
        // it, whatever the resolution of the device.
        const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
        font.setPointSizeF(p.fontSize * zoom * 72.0 / (dpi > 0 ? dpi : 72));
    }
    painter.setFont(font);
    painter.setPen(p.textColor);
    Qt::Alignment h = p.alignment == 1 ? Qt::AlignHCenter : p.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
    if (p.fieldFlags & pdf_field_prop_t::FlagMultiline)
        drawFieldLines(painter, box, p, zoom, h);
    else
        drawFieldText(painter, rect, p.rotation, int(h | Qt::AlignVCenter), p.shownValue());
}

void drawPushButtonShape(QPainter& painter, const PdfShape& shape, double zoom, const PagePaintSettings& settings,
                         QRectF& rect)
{
    // A button with a face of its own (the objects of its key) is that face;
    // a hidden one (the Hidden flag, or not visible: NoView) shows nothing.
    if (shape.annotKey >= 0 || (shape.props->annotFlags & 2) || !shape.props->visible)
        return;
    drawFieldBox(painter, shape, settings, rect);
    const pdf_field_prop_t& p = *shape.props;
    if (p.caption.isEmpty())
        return;
    QFont font = fontFamilyToStandard14(p.fontName);
    const double size = p.fontSize >= 1 ? double(p.fontSize) : font.pointSizeF();
    font.setPointSizeF(size * zoom * 0.7);
    painter.setFont(font);
    painter.setPen(p.textColor);
    drawFieldText(painter, rect, p.rotation, Qt::AlignCenter, p.caption);
}

// The face a check box or radio button kept for the state it is in,
// fitted from the rectangle it was drawn into to `rect` (display pixels).
void drawStateFace(QPainter& painter, const KeptFace* faces, bool on, const QRectF& rect,
                   const PagePaintSettings& settings)
{
    const QList<PdfShape>& objects = on ? faces->objects : faces->offObjects;
    if (objects.isEmpty() || !(faces->box.width() > 0) || !(faces->box.height() > 0))
        return;
    for (const PdfShape& o : objects) {
        const double z = o.zoom > 0 ? o.zoom : 1.0;
        painter.save();
        painter.translate(rect.topLeft());
        painter.scale(rect.width() / (faces->box.width() * z), rect.height() / (faces->box.height() * z));
        painter.translate(-faces->box.topLeft() * z);
        QRectF local = o.rect;
        paintPageObject(painter, o, z, settings, local);
        painter.restore();
    }
}

// A font of `size` units of the page at `zoom`, in pixels whatever the
// resolution of the device: the size the saved face shows it at.
void setFieldFontSize(QPainter& painter, QFont& font, double size, double zoom)
{
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    font.setPointSizeF(std::max(0.01, size * zoom * 72.0 / (dpi > 0 ? dpi : 72)));
}

// The symbol font of check marks and radio dots, whose character codes
// are the marks themselves (/MK /CA "4" a check, "l" a dot).
QFont symbolFont()
{
    QFont font(QStringLiteral("ZapfDingbats"));
    font.setStyleHint(QFont::Decorative, QFont::PreferMatch);
    return font;
}

// A check box or radio button: its box, and its mark when it is on, in the
// field's colour and size (automatic: four fifths of the box's smaller
// side), centred, as the face the writer draws for it.
void drawCheckShape(QPainter& painter, const PdfShape& shape, double zoom, const PagePaintSettings& settings,
                    QRectF& rect)
{
    const KeptFace* faces = shape.props->keptFace.get();
    if (faces && faces->byState) {
        // Highlighted fields show the highlight under their face.
        if (settings.highlightFields)
            painter.fillRect(rect, (shape.props->fieldFlags & 2) ? settings.requiredHighlightColor
                                                                  : settings.highlightColor);
        drawStateFace(painter, faces, shape.props->checked, rect, settings);
        return;
    }
    const QRectF box = rect;
    drawFieldBox(painter, shape, settings, rect);
    const pdf_field_prop_t& p = *shape.props;
    if (!p.checked)
        return;
    const QString mark = !p.checkChar.isEmpty() ? p.checkChar
                         : p.kind == pdf_field_prop_t::KindRadioButton ? QStringLiteral("l")
                                                                        : QStringLiteral("4");
    painter.save();
    setHints(painter, settings);
    const QRectF frame = uprightFieldFrame(painter, box, p.rotation);
    const double z = zoom > 0 ? zoom : 1.0;
    const double size = p.fontSize > 0 ? p.fontSize : std::min(frame.width(), frame.height()) / z * 0.8;
    QFont font = symbolFont();
    setFieldFontSize(painter, font, size, z);
    painter.setFont(font);
    painter.setPen(p.textColor.isValid() ? p.textColor : QColor(Qt::black));
    painter.drawText(frame, Qt::AlignCenter, mark);
    painter.restore();
}

// The font of a field's text: its default appearance's, at its size, or
// at `automatic` units of the page when it has none.
QFont choiceFont(QPainter& painter, const pdf_field_prop_t& p, double zoom, double automatic)
{
    QFont font = fontFamilyToStandard14(p.fontName);
    setFieldFontSize(painter, font, p.fontSize >= 1 ? double(p.fontSize) : automatic, zoom);
    return font;
}

// The entry a choice field's value names (-1 for none).
int chosenEntry(const pdf_field_prop_t& p)
{
    return p.entryForValue(p.exportValue.isEmpty() ? p.value : p.exportValue);
}

// A combo box shows the chosen entry's text (a value no entry holds as it
// is), on one line, left, vertically centred.
void drawComboShape(QPainter& painter, const PdfShape& shape, double zoom, const PagePaintSettings& settings,
                    QRectF& rect)
{
    const QRectF box = rect;
    drawFieldBox(painter, shape, settings, rect);
    const pdf_field_prop_t& p = *shape.props;
    const int chosen = chosenEntry(p);
    const QString text = chosen >= 0 ? p.items.value(chosen) : p.value.isEmpty() ? p.exportValue : p.value;
    if (text.isEmpty())
        return;
    painter.save();
    const QRectF frame = uprightFieldFrame(painter, box, p.rotation);
    const double pad = p.textInset() * zoom;
    const double automatic = std::min(12.0, std::max(1.0, frame.height() / (zoom > 0 ? zoom : 1.0) - 2 * pad / zoom));
    painter.setFont(choiceFont(painter, p, zoom, automatic));
    painter.setPen(p.textColor.isValid() ? p.textColor : QColor(Qt::black));
    const QRectF inner = frame.adjusted(pad, 0, -pad, 0);
    painter.setClipRect(frame.adjusted(p.borderInset() * zoom, p.borderInset() * zoom, -p.borderInset() * zoom,
                                       -p.borderInset() * zoom),
                        Qt::IntersectClip);
    painter.drawText(inner, int(Qt::AlignLeft | Qt::AlignVCenter), text);
    painter.restore();
}

// The band behind a list box's chosen entry.
const QColor kChosenBand(153, 193, 218);

// A list box shows its entries from the top, one a line, the chosen one on
// a band, as the face the writer draws for it; what does not fit is cut
// at the border.
void drawListShape(QPainter& painter, const PdfShape& shape, double zoom, const PagePaintSettings& settings,
                   QRectF& rect)
{
    const QRectF box = rect;
    drawFieldBox(painter, shape, settings, rect);
    const pdf_field_prop_t& p = *shape.props;
    if (p.items.isEmpty())
        return;
    painter.save();
    const QRectF frame = uprightFieldFrame(painter, box, p.rotation);
    const double z = zoom > 0 ? zoom : 1.0;
    const double inset = p.borderInset() * z;
    const double pad = p.textInset() * z;
    const QRectF inside = frame.adjusted(inset, inset, -inset, -inset);
    painter.setClipRect(inside, Qt::IntersectClip);
    const QFont font = choiceFont(painter, p, z, 12.0);
    painter.setFont(font);
    const double size = (p.fontSize >= 1 ? double(p.fontSize) : 12.0) * z;
    const double line = size * pdf_field_prop_t::kTextLineSpacing;
    const int chosen = chosenEntry(p);
    const QColor ink = p.textColor.isValid() ? p.textColor : QColor(Qt::black);
    for (int k = 0; k < p.items.size(); ++k) {
        const QRectF row(inside.left(), inside.top() + k * line, inside.width(), line);
        if (row.top() >= inside.bottom())
            break;
        if (k == chosen)
            painter.fillRect(row, kChosenBand);
        painter.setPen(ink);
        painter.drawText(QRectF(frame.left() + pad, row.top(), std::max(0.0, frame.width() - 2 * pad), line),
                         int(Qt::AlignLeft | Qt::AlignVCenter), p.items[k]);
    }
    painter.restore();
}

// The thinnest link border shown, in pixels.
constexpr double kMinStrokePixels = 1.0;

void drawLinkShape(QPainter& painter, const PdfShape& shape, double zoom, const PagePaintSettings& settings,
                   QRectF& rect)
{
    const pdf_field_prop_t& p = *shape.props;
    if (!settings.highlightFields)
        painter.setBrush(QBrush(p.fillColor));
    else
        painter.setBrush(QBrush((p.fieldFlags & 2) ? settings.requiredHighlightColor : settings.highlightColor));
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

// The kinds of object painted under their clip.
bool takesClip(PdfShape::Type type)
{
    return type == PdfShape::Path || type == PdfShape::Text || type == PdfShape::ClipImageText ||
           type == PdfShape::Image;
}

void drawObject(QPainter& painter, const PdfShape& s, double pageZoom, const PagePaintSettings& settings,
                QRectF& rect)
{
    if (s.hidden())
        return;   // in a layer the document keeps off
    switch (s.type) {
    case PdfShape::Path: drawPathShape(painter, s, pageZoom, settings); break;
    case PdfShape::Text: drawTextShape(painter, s, settings); break;
    case PdfShape::ClipImageText: drawClipImageTextShape(painter, s, settings); break;
    case PdfShape::Image: drawImageShape(painter, s, settings); break;
    case PdfShape::CheckBox:
    case PdfShape::RadioBox: drawCheckShape(painter, s, pageZoom, settings, rect); break;
    case PdfShape::ComboBox: drawComboShape(painter, s, pageZoom, settings, rect); break;
    case PdfShape::ListBox: drawListShape(painter, s, pageZoom, settings, rect); break;
    case PdfShape::Sig: drawFieldBox(painter, s, settings, rect); break;
    case PdfShape::TextField: drawTextFieldShape(painter, s, pageZoom, settings, rect); break;
    case PdfShape::PushButton: drawPushButtonShape(painter, s, pageZoom, settings, rect); break;
    case PdfShape::Link: drawLinkShape(painter, s, pageZoom, settings, rect); break;
    case PdfShape::Highlight: drawHighlightShape(painter, s, settings); break;
    default: break; // None, Popup and Attach draw nothing
    }
}

bool finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Clips of at most this many elements that are not one record are compared
// element by element.
constexpr int kComparedClipElements = 32;
// An object is tested against a clip of at most this many elements for
// lying wholly inside it.
constexpr int kTestedClipElements = 1024;

// True when the two clips are one: one record, or short ones equal element
// by element.
bool sameClip(const QPainterPath& a, const QPainterPath& b)
{
    return samePathElements(a, b, true, kComparedClipElements);
}

// The clip as a rectangle in display units, when it is one with its corners
// on whole display units that `device` maps onto whole device pixels: so
// painted as a clip rectangle it hides exactly what the outline hides.
// False for any other outline.
bool pixelRect(const QPainterPath& clip, const QTransform& device, QRect& out)
{
    const int n = clip.elementCount();
    if (n < 4 || n > 6 || clip.elementAt(0).type != QPainterPath::MoveToElement)
        return false;
    QPointF corners[6];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = clip.elementAt(i);
        if (i > 0 && e.type != QPainterPath::LineToElement)
            return false;
        const QPointF p(e.x, e.y);
        if (count == 0 || p != corners[count - 1])
            corners[count++] = p;
    }
    if (count > 1 && corners[count - 1] == corners[0])
        --count;
    if (count != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QPointF& a = corners[i];
        const QPointF& b = corners[(i + 1) % 4];
        // Each side runs along one axis, and the sides take turns.
        const bool across = a.y() == b.y() && a.x() != b.x();
        const bool down = a.x() == b.x() && a.y() != b.y();
        if (across == down)
            return false;
        const QPointF& c = corners[(i + 2) % 4];
        if (across ? !(b.x() == c.x()) : !(b.y() == c.y()))
            return false;
    }
    const QRectF shown = QRectF(corners[0], corners[2]).normalized();
    const QRectF onDevice = device.mapRect(shown);
    constexpr double kLargest = 1 << 30;
    const auto whole = [](double v) { return std::fabs(v) < kLargest && v == std::floor(v); };
    for (const QRectF& r : {shown, onDevice}) {
        if (!whole(r.left()) || !whole(r.top()) || !whole(r.right()) || !whole(r.bottom()))
            return false;
    }
    if (!(shown.width() > 0) || !(shown.height() > 0))
        return false;
    out = QRect(int(shown.left()), int(shown.top()), int(shown.width()), int(shown.height()));
    return true;
}

// Where an object that takes a clip paints, in display units, with `room`
// to spare on every side: pixels touched by its smoothed edges, pens at least
// a device pixel wide (`pixel` display units), miters, and pictures put on
// whole pixels.
QRectF paintedBounds(const PdfShape& s, double pageZoom, double pixel)
{
    const double room = 2 * pixel;
    switch (s.type) {
    case PdfShape::Path: {
        const double z = s.zoom > 0 ? s.zoom : 1.0;
        const QRectF c = s.unzoomedPath.controlPointRect();
        const QRectF r(c.x() * z, c.y() * z, c.width() * z, c.height() * z);
        double reach = 0;
        if (s.pen.style() != Qt::NoPen) {
            const double width = s.pen.widthF();
            const double w = std::max({width * (s.zoom > 0 ? pageZoom : 1.0), width * pixel, pixel});
            const double miter = std::max({double(s.pen.miterLimit()), double(s.strokeStyle->miter_limit), 1.0});
            reach = w * (miter + 1);
        }
        return r.adjusted(-reach - room, -reach - room, reach + room, reach + room);
    }
    case PdfShape::Image:
        return s.rect.adjusted(-room - pixel, -room - pixel, room + pixel, room + pixel);
    default:
        return QRectF(roundedRect(s.rect)).adjusted(-room, -room, room, room);
    }
}

} // namespace

void paintPageObject(QPainter& painter, const PdfShape& s, double pageZoom, const PagePaintSettings& settings,
                     QRectF& rect)
{
    if (takesClip(s.type) && s.unzoomedClipPath.elementCount() > 0) {
        painter.save();
        setHints(painter, settings);
        painter.setClipPath(s.clipPath(), Qt::IntersectClip);
        drawObject(painter, s, pageZoom, settings, rect);
        painter.restore();
        return;
    }
    drawObject(painter, s, pageZoom, settings, rect);
}

PageObjectPainter::PageObjectPainter(QPainter& painter, double pageZoom, const PagePaintSettings& settings)
    : m_painter(painter), m_pageZoom(pageZoom), m_settings(settings)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() <= QTransform::TxScale) {
        const double scale = std::min(std::fabs(device.m11()), std::fabs(device.m22()));
        if (scale > 0 && std::isfinite(scale) && std::isfinite(1.0 / scale))
            m_pixel = 1.0 / scale;
    }
}

void PageObjectPainter::paint(const PdfShape& s, QRectF& rect)
{
    if (!takesClip(s.type) || s.unzoomedClipPath.elementCount() == 0) {
        finish();
        drawObject(m_painter, s, m_pageZoom, m_settings, rect);
        return;
    }
    if ((s.type == PdfShape::Text || s.type == PdfShape::ClipImageText) && (s.fontIndex < 0 || s.renderMode == 3))
        return;   // draws nothing
    if (!m_inRun || m_recordZoom != s.zoom || !sameClip(m_record, s.unzoomedClipPath))
        startRun(s);
    if (m_pixel > 0) {
        const QRectF painted = paintedBounds(s, m_pageZoom, m_pixel);
        if (finite(painted)) {
            // Wholly outside: nothing of it would show.
            if (!painted.intersects(m_shownBounds))
                return;
            const bool inside = m_isRect ? QRectF(m_rect).contains(painted)
                                         : m_shown.elementCount() <= kTestedClipElements &&
                                               m_shownBounds.contains(painted) && m_shown.contains(painted);
            if (inside) {
                if (m_clipping) {
                    m_painter.setClipping(false);
                    m_clipping = false;
                }
                drawObject(m_painter, s, m_pageZoom, m_settings, rect);
                return;
            }
        }
    }
    clipOn();
    drawObject(m_painter, s, m_pageZoom, m_settings, rect);
}

void PageObjectPainter::startRun(const PdfShape& s)
{
    finish();
    m_inRun = true;
    m_record = s.unzoomedClipPath;
    m_recordZoom = s.zoom;
    m_shown = s.clipPath();
    m_shownBounds = m_shown.controlPointRect();
    m_isRect = m_pixel > 0 && pixelRect(m_shown, m_painter.deviceTransform(), m_rect);
}

void PageObjectPainter::clipOn()
{
    if (!m_saved) {
        m_painter.save();
        setHints(m_painter, m_settings);
        if (m_isRect)
            m_painter.setClipRect(m_rect, Qt::IntersectClip);
        else
            m_painter.setClipPath(m_shown, Qt::IntersectClip);
        m_saved = true;
        m_clipping = true;
    } else if (!m_clipping) {
        m_painter.setClipping(true);
        m_clipping = true;
    }
}

void PageObjectPainter::finish()
{
    // The run itself is kept: its next object sets the clip again.
    if (m_saved)
        m_painter.restore();
    m_saved = false;
    m_clipping = false;
}

QVector<QRectF> highlightRects(const QList<PdfShape>& shapes)
{
    QVector<QRectF> rects;
    for (const PdfShape& s : shapes) {
        if (s.type == PdfShape::Highlight)
            rects.append(s.rect);
    }
    return rects;
}

bool overlapsAny(const QRectF& r, const QVector<QRectF>& rects)
{
    for (const QRectF& h : rects) {
        if (interiorsOverlap(r, h))
            return true;
    }
    return false;
}

void measureDirtyText(PageModel& page)
{
    for (PdfShape& s : page.shapes) {
        if (s.type == PdfShape::Text && s.boundsDirty)
            s.updateTextBounds();
    }
}

QImage paintPageImage(PageModel& page, int maxSide, const PagePaintSettings& settings, QImage::Format format)
{
    const int W = qRound(bounds::clampPageCoordinate(page.pageWidth * page.zoom));
    const int H = qRound(bounds::clampPageCoordinate(page.pageHeight * page.zoom));
    if (!bounds::fitsPageImage(W, H)) {
        pdfLog("paintPageImage: page image too large");
        return QImage();
    }
    QImage image(W, H, format == QImage::Format_Invalid ? QImage::Format_ARGB32_Premultiplied : format);
    image.fill(Qt::white);
    {
        // A glyph is loaded once for the page: its measure and every phase
        // it is drawn at come from the one outline.
        const GlyphOutlineScope outlines;
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        measureDirtyText(page);
        // Const access: painting neither detaches the list (which an undo
        // snapshot may share) nor the objects' properties.
        const QList<PdfShape>& shapes = std::as_const(page.shapes);
        const QVector<QRectF> highlights = highlightRects(shapes);
        // Highlights are part of the printed and exported page; text under
        // one is drawn last, as on screen, so that it stays readable.
        QVector<int> deferred;
        PageObjectPainter objects(painter, page.zoom, settings);
        for (int i = 0; i < shapes.size(); ++i) {
            if (shapes[i].type == PdfShape::Text && overlapsAny(shapes[i].rect, highlights)) {
                deferred.append(i);
                continue;
            }
            QRectF local = shapes[i].rect;
            objects.paint(shapes[i], local);
        }
        for (int i : deferred) {
            QRectF local = shapes[i].rect;
            objects.paint(shapes[i], local);
        }
        objects.finish();
    }
    if (maxSide < 1)
        return image;
    // Scale so that the longer side becomes maxSide and the other keeps the
    // page's proportions.
    float s = W > H ? float(W) / float(maxSide) : float(H) / float(maxSide);
    if (s == 0)
        s = 1;
    const QSize target(qRound(W / s), qRound(H / s));
    return image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage renderPageAtZoom(PageModel& page, double zoom, const PagePaintSettings& settings, QImage::Format format)
{
    const double remembered = page.zoom;
    page.applyZoom(zoom);
    QImage image = paintPageImage(page, 0, settings, format);
    page.applyZoom(remembered);
    return image;
}
