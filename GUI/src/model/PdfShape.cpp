#include "PdfShape.h"

#include "AsReadDictionary.h"
#include "GoToView.h"
#include "KeptFace.h"
#include "PageGeometry.h"
#include "PathDots.h"

#include "GlyphOutline.h"
#include "geometry.h"
#include "input_bounds.h"
#include "PdfLog.h"

#include <QPainter>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// A picture source turned by a quarter turn, as the object's image was.
class TurnedPicture final : public PictureSource {
public:
    TurnedPicture(SharedPictureSource inner, int angle) : m_inner(std::move(inner)), m_angle(angle) {}
    QImage render(double scale) const override
    {
        const QImage picture = m_inner->render(scale);
        return picture.isNull() ? picture : picture.transformed(QTransform().rotate(m_angle), Qt::FastTransformation);
    }

private:
    SharedPictureSource m_inner;
    int m_angle;
};

// tan 15 degrees as a single-precision constant: the skew of synthetic italic.
constexpr float kItalicSkew = 0.2679492f;

QPointF scaled(const QPointF& p, double zoom, bool round)
{
    const double x = p.x() * zoom;
    const double y = p.y() * zoom;
    if (!round) return QPointF(x, y);
    // Rounded in double: a coordinate past the int range (a hostile page can
    // place one there) must not go through an int.
    return QPointF(std::round(x), std::round(y));
}

// The path rebuilt element by element from `source` at `zoom`, with its
// fill rule.
QPainterPath zoomedPath(const QPainterPath& source, double zoom, bool round)
{
    QPainterPath out;
    out.setFillRule(source.fillRule());
    const int count = source.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = source.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveTo(scaled(e, zoom, round));
            break;
        case QPainterPath::LineToElement: {
            const QPointF to = scaled(e, zoom, round);
            if (i > 0 && to == out.currentPosition())
                appendZeroLengthLine(out);   // a dot stays a dot
            else
                out.lineTo(to);
            break;
        }
        case QPainterPath::CurveToElement:
            if (i + 2 < count) {
                out.cubicTo(scaled(e, zoom, round), scaled(source.elementAt(i + 1), zoom, round),
                            scaled(source.elementAt(i + 2), zoom, round));
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;  // consumed with its curve element
        }
    }
    return out;
}

// The page rotation of one point for a page of width x height.
QPointF rotatePoint(double x, double y, double width, double height, int angle)
{
    switch (angle) {
    case 90: return QPointF(width - y, x);
    case 180: return QPointF(width - x, height - y);
    case 270: return QPointF(y, height - x);
    default: {
        const double r = angle * M_PI / 180.0;
        const double c = std::cos(r), s = std::sin(r);
        return QPointF(x * c - y * s, x * s + y * c);
    }
    }
}

} // namespace

PdfShape::PdfShape(Type shapeType, const QColor& color, const QString& shapeText,
                   const QRectF& shapeRect)
    : text(shapeText), rect(shapeRect), unzoomedRect(shapeRect), fillColor(color), type(shapeType)
{
}

PdfShape::PdfShape() : PdfShape(None, QColor(), QString(), QRectF()) {}

QString PdfShape::readableText() const
{
    if (!text.contains(QChar(0)))
        return text;
    return QString(text).remove(QChar(0));
}

QString PdfShape::typeName(int value)
{
    switch (value) {
    case Path: return QStringLiteral("Path");
    case Text: return QStringLiteral("Text");
    case ClipImageText: return QStringLiteral("ClipImageText");
    case Image: return QStringLiteral("Image");
    case CheckBox: return QStringLiteral("CheckBox");
    case RadioBox: return QStringLiteral("RadioBox");
    case ComboBox: return QStringLiteral("ComboBox");
    case ListBox: return QStringLiteral("ListBox");
    case TextField: return QStringLiteral("TextField");
    case PushButton: return QStringLiteral("PushButton");
    case Link: return QStringLiteral("Link");
    case Sig: return QStringLiteral("Sig");
    case Highlight: return QStringLiteral("Highlight");
    case Popup: return QStringLiteral("Popup");
    case Attach: return QStringLiteral("Attach");
    default: return QStringLiteral("None");
    }
}

void PdfShape::setTextMatrix(float a, float b, float c, float d, float e, float f)
{
    textMatrix.a = a;
    textMatrix.b = b;
    textMatrix.c = c;
    textMatrix.d = d;
    textMatrix.e = e;
    textMatrix.f = f;
}

// ---- text style ----------------------------------------------------------

void PdfShape::setFontSize(double size, bool adjustMatrix)
{
    if (size == fontSize) return;
    if (adjustMatrix) {
        const double delta = fontSize - size;
        textMatrix.a = float(textMatrix.a - delta);
        textMatrix.d = float(textMatrix.d - delta);
        if (textMatrix.a < 0.0f) textMatrix.a = 1.0f;
        if (textMatrix.d < 0.0f) textMatrix.d = 1.0f;
    }
    fontSize = size;
}

void PdfShape::setItalic(bool on, bool apply)
{
    if (apply) {
        const float v = textMatrix.c == 0.0f ? textMatrix.a : textMatrix.c;
        if (!italic && on) {
            textMatrix.c = float(qRound(v * kItalicSkew));
        } else if (italic && !on) {
            // Remove the skew only when it is the one italic made; a skew the
            // document brought is scaled back instead.
            if (qRound(kItalicSkew * textMatrix.a) == qRound(v))
                textMatrix.c = 0.0f;
            else
                textMatrix.c = float(qRound(v / kItalicSkew));
        }
    }
    italic = on;
}

void PdfShape::setBold(bool on, bool apply)
{
    bold = on;
    if (!apply) return;
    if (on) {
        strokeColor = fillColor;
        renderMode = 2;
        float width = textMatrix.a / 10.0f * 0.3f;
        if (!(width > 0.02f)) width = 0.02f;
        lineWidth = width;
    } else {
        renderMode = 0;
    }
}

void PdfShape::setStrokeStyle(const StrokeStyle& style, const double& scale)
{
    ShapeStroke made = *strokeStyle;
    made.start_cap = style.start_cap;
    made.dash_cap = style.dash_cap;
    made.end_cap = style.end_cap;
    made.line_join = style.line_join;
    made.miter_limit = style.miter_limit;
    made.line_width = float(style.line_width * scale);
    made.dash_phase = float(style.dash_phase * scale);
    const int count = qBound(0, style.dash_count, STROKE_MAX_DASHES);
    made.dash_count = count;
    // Entries past the new count stay as they were, as with a fixed array;
    // a solid stroke allocates nothing.
    if (made.dashes.size() < count)
        made.dashes.resize(count);
    for (int i = 0; i < count; ++i)
        made.dashes[i] = float(scale * style.dashes[i]);
    if (made == *strokeStyle)
        return;
    // Paths drawn one after another mostly share their stroke: the last
    // record made on this thread is shared when it is the same.
    thread_local SharedStroke last;
    if (made == *last) {
        strokeStyle = last;
        return;
    }
    strokeStyle.edit() = std::move(made);
    last = strokeStyle;
}

SharedStroke::SharedStroke()
{
    // One default record for every new handle; the function-local static
    // keeps it alive (its count never reaches zero).
    static const QSharedDataPointer<Data> plain(new Data);
    d = plain;
}

StrokeStyle ShapeStroke::toStrokeStyle() const
{
    StrokeStyle out;
    out.start_cap = start_cap;
    out.dash_cap = dash_cap;
    out.end_cap = end_cap;
    out.line_join = line_join;
    out.line_width = line_width;
    out.miter_limit = miter_limit;
    out.dash_phase = dash_phase;
    const int count = int(qMin<qsizetype>(qBound(0, dash_count, STROKE_MAX_DASHES), dashes.size()));
    out.dash_count = count;
    for (int i = 0; i < count; ++i)
        out.dashes[i] = dashes[i];
    return out;
}

// ---- zoom ------------------------------------------------------------------

void PdfShape::setZoom(double value, bool add, bool fromUnzoomed)
{
    if (value == 0.0) return;
    if (add) {
        zoom += value;
        applyZoom(zoom);
        return;
    }
    if (value == zoom)
        return;
    zoom = value;
    if (fromUnzoomed) {
        applyZoom(zoom);
        return;
    }
    rect.setWidth(unzoomedRect.width() * zoom);
    rect.setHeight(unzoomedRect.height() * zoom);
    const QSizeF size = unzoomedRect.size();
    unzoomedRect = QRectF(rect.x() / zoom, rect.y() / zoom, size.width(), size.height());
}

void PdfShape::applyZoom(double value)
{
    zoom = value;
    const double x = unzoomedRect.x() * zoom;
    const double y = unzoomedRect.y() * zoom;
    rect = QRectF(x, y, (unzoomedRect.x() + unzoomedRect.width()) * zoom - x,
                  (unzoomedRect.y() + unzoomedRect.height()) * zoom - y);
}

QPainterPath PdfShape::path() const
{
    // At zoom 1 the display path is the page path itself (shared).
    if (zoom == 1.0 || unzoomedPath.isEmpty())
        return unzoomedPath;
    return zoomedPath(unzoomedPath, zoom, false);
}

QPainterPath PdfShape::clipPath() const
{
    // A clip of a lone point has no area and hides everything: it is kept.
    if (unzoomedClipPath.elementCount() == 0)
        return QPainterPath();
    return zoomedPath(unzoomedClipPath, zoom, true);
}

bool samePathRecord(const QPainterPath& a, const QPainterPath& b)
{
    // A QPainterPath is one pointer to its implicitly shared record (a
    // layout Qt keeps across its major version): copies that neither
    // changed hold the same pointer.
    static_assert(sizeof(QPainterPath) == sizeof(void*));
    void* first = nullptr;
    void* second = nullptr;
    std::memcpy(&first, static_cast<const void*>(&a), sizeof first);
    std::memcpy(&second, static_cast<const void*>(&b), sizeof second);
    return first == second;
}

bool PdfShape::sharesClipWith(const PdfShape& other) const
{
    return samePathRecord(unzoomedClipPath, other.unzoomedClipPath);
}

// ---- handles ---------------------------------------------------------------

QRectF PdfShape::bottomLeftHandle() const
{
    return QRectF(rect.x(), rect.y() + rect.height() - 6, 6, 6);
}

QRectF PdfShape::bottomRightHandle() const
{
    return QRectF(rect.x() + rect.width() - 6, rect.y() + rect.height() - 6, 6, 6);
}

QRectF PdfShape::bottomMiddleHandle() const
{
    return QRectF(rect.x() + rect.width() / 2 - 3, rect.y() + rect.height() - 6, 6, 6);
}

QRectF PdfShape::topLeftHandle() const
{
    return QRectF(rect.x(), rect.y(), 6, 6);
}

QRectF PdfShape::topRightHandle() const
{
    return QRectF(rect.x() + rect.width() - 6, rect.y(), 6, 6);
}

QRectF PdfShape::topMiddleHandle() const
{
    return QRectF(rect.x() + rect.width() / 2 - 3, rect.y(), 6, 6);
}

QRectF PdfShape::rightMiddleHandle() const
{
    return QRectF(rect.x() + rect.width() - 6, rect.y() + rect.height() / 2 - 3, 6, 6);
}

QRectF PdfShape::leftMiddleHandle() const
{
    return QRectF(rect.x(), rect.y() + rect.height() / 2 - 3, 6, 6);
}

// ---- geometry --------------------------------------------------------------

void PdfShape::translateGlyphs(double dx, double dy)
{
    for (qsizetype i = 0; i < glyphPositions.size(); ++i) {
        const glyph_pos_t g = glyphPositions[i];
        glyphPositions.setOrigin(i, float(g.x + dx), float(g.y + dy));
    }
}

void PdfShape::scaleText(const double& step)
{
    const double f = step < 0 ? 0.9 : 1.1;
    const double x0 = unzoomedRect.x();
    const double y0 = unzoomedRect.y();
    unzoomedRect.setWidth(unzoomedRect.width() * f);
    unzoomedRect.setHeight(unzoomedRect.height() * f);
    rect.setWidth(unzoomedRect.width() * zoom);
    rect.setHeight(unzoomedRect.height() * zoom);
    textMatrix.a = float(textMatrix.a * f);
    textMatrix.b = float(textMatrix.b * f);
    textMatrix.c = float(textMatrix.c * f);
    textMatrix.d = float(textMatrix.d * f);
    for (qsizetype i = 0; i < glyphPositions.size(); ++i) {
        const glyph_pos_t g = glyphPositions[i];
        glyphPositions.setOrigin(i, float((g.x - x0) * f + x0), float((g.y - y0) * f + y0));
    }
}

void PdfShape::rotateGlyphs(double width, double height, int angle)
{
    for (qsizetype i = 0; i < glyphPositions.size(); ++i) {
        const glyph_pos_t g = glyphPositions[i];
        const QPointF p = rotatePoint(g.x, g.y, width, height, angle);
        glyphPositions.setOrigin(i, float(p.x()), float(p.y()));
    }
}

namespace {

QTransform quarterTurn(double width, double height, int angle)
{
    QTransform t;
    if (angle == 90)
        t.translate(width, 0);
    else if (angle == 270)
        t.translate(0, height);
    else if (angle == 180)
        t.translate(width, height);
    t.rotate(angle);
    return t;
}

} // namespace

void PdfShape::rotatePathQuarter(double width, double height, int angle, QPainterPath& target)
{
    target = quarterTurn(width, height, angle).map(target);
}

namespace {

// A page-unit rectangle turned with its page by a quarter turn (width and
// height: the page's after the turn).
QRectF turnedRect(const QRectF& r, int angle, double width, double height)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    if (angle == 90)
        return QRectF(width - h - y, x, h, w);
    if (angle == 180)
        return QRectF(width - w - x, height - h - y, w, h);
    if (angle == 270)
        return QRectF(y, height - w - x, h, w);
    return r;
}

} // namespace

QTransform PdfShape::pictureInBox() const
{
    const TextMatrix& m = textMatrix;
    return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
}

void PdfShape::setPictureInBox(const QTransform& p)
{
    textMatrix = {float(p.m11()), float(p.m12()), float(p.m21()), float(p.m22()), float(p.dx()), float(p.dy())};
}

bool PdfShape::slanted() const
{
    const TextMatrix& m = textMatrix;
    return type == Image && !(m.a == 1.0f && m.b == 0.0f && m.c == 0.0f && m.d == 1.0f && m.e == 0.0f && m.f == 0.0f);
}

QTransform PdfShape::pictureOnto(const QRectF& box) const
{
    return pictureInBox() * QTransform::fromScale(box.width(), box.height())
           * QTransform::fromTranslate(box.x(), box.y());
}

void PdfShape::rotate(int angle, double width, double height)
{
    unzoomedRect = turnedRect(unzoomedRect, angle, width, height);
    rect = QRectF(unzoomedRect.x() * zoom, unzoomedRect.y() * zoom, unzoomedRect.width() * zoom,
                  unzoomedRect.height() * zoom);

    if (slanted()) {
        // The picture keeps its pixels; its place in the box turns with the
        // box, about the box's centre.
        const QTransform turn = QTransform::fromTranslate(-0.5, -0.5) * QTransform().rotate(angle)
                                * QTransform::fromTranslate(0.5, 0.5);
        setPictureInBox(pictureInBox() * turn);
    } else if (!image.isNull()) {
        const bool asRead = pictureAsRead();
        image = image.transformed(QTransform().rotate(angle), Qt::FastTransformation);
        imageRect = image.rect();
        if (asRead) {
            auto turned = std::make_shared<FilePicture>(*filePicture);
            turned->key = image.cacheKey();
            turned->turn = composeTurns(filePicture->turn, pageTurn(angle));
            filePicture = std::move(turned);
        }
        if (pictureSource)
            pictureSource = std::make_shared<TurnedPicture>(pictureSource, angle);
    }

    // The display paths follow from the page-unit ones.
    rotatePathQuarter(width, height, angle, unzoomedPath);
    rotatePathQuarter(width, height, angle, unzoomedClipPath);
    softMask = mappedSoftMask(softMask, quarterTurn(width, height, angle));

    // A form field turns with its page: its rotation entry (counterclockwise
    // degrees, as /MK /R has it) takes the page's clockwise turn, so its
    // value, caption and marks keep reading along the page's content.
    if ((type >= CheckBox && type <= PushButton) || type == Sig)
        props->rotation = ((props->rotation - angle) % 360 + 360) % 360;
    // A widget's kept face turns with it (read through the const handle:
    // most objects share the empty record and must not copy it).
    if (const std::shared_ptr<const KeptFace> kept = std::as_const(props)->keptFace) {
        auto turned = std::make_shared<KeptFace>(*kept);
        for (PdfShape& o : turned->objects)
            o.rotate(angle, width, height);
        for (PdfShape& o : turned->offObjects)
            o.rotate(angle, width, height);
        turned->box = turnedRect(kept->box, angle, width, height);
        props->keptFace = std::move(turned);
    }
    // An annotation kept as read: its page space lands where the page now
    // puts it (a point turns as turnedRect turns a rectangle).
    if (const std::shared_ptr<const AsReadDictionary> kept = std::as_const(props)->asRead) {
        auto turned = std::make_shared<AsReadDictionary>(*kept);
        turned->toPage = kept->toPage * pageTurnMap(angle, width, height);
        props->asRead = std::move(turned);
    }

    if (!glyphPositions.isEmpty()) {
        rotateGlyphs(width, height, angle);
        const TextMatrix& t = textMatrix;
        const matrix turned = matrix_multiply({t.a, t.b, t.c, t.d, t.e, t.f}, matrix_rotation(float(-angle)));
        textMatrix = {turned.a, turned.b, turned.c, turned.d, turned.e, turned.f};
    }
}

// ---- rendering -------------------------------------------------------------

QImage PdfShape::renderClipImageText() const
{
    const int width = qRound(rect.width());
    const int height = qRound(rect.height());
    if (width <= 0 || height <= 0) return QImage();
    if (!bounds::fitsSamples(width, height, 4)) {
        pdfLog("PdfShape::renderClipImageText: image too large");
        return QImage();
    }
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull()) return QImage();
    out.fill(0);
    if (!face || glyphIds.isEmpty()) return out;

    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The result is shown at the rectangle rounded to whole pixels: the
    // glyphs and the picture are placed relative to that, so that they stay
    // where they are on the page whatever the rounding.
    const QRect placed = roundedRect(rect);
    const double z = zoom;
    const double s = fontSize;
    const FT_Fixed unitsScale = FT_Fixed(face->units_per_EM) * 64;
    QPainterPath clip;
    FT_Set_Char_Size(face, 0x10000, 0x10000, 72, 72);
    FT_Matrix m;
    m.xx = FT_Fixed(textMatrix.a * 64 * z * s);
    m.xy = FT_Fixed(textMatrix.c * 64 * z * s);
    m.yx = FT_Fixed(textMatrix.b * 64 * z * s);
    m.yy = FT_Fixed(textMatrix.d * 64 * z * s);
    FT_Set_Transform(face, &m, nullptr);
    const qsizetype count = std::min(glyphIds.size(), glyphPositions.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (FT_Load_Glyph(face, FT_UInt(glyphIds[i]), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            continue;
        // Outline points are relative to the glyph origin, so the outline is
        // placed at the glyph position itself; adding the bitmap's left
        // bearing as well would shift every glyph's clip right by it.
        const glyph_pos_t g = glyphPositions[i];
        const QPointF origin(g.x * z - placed.x() - lineWidth * z, g.y * z - placed.y());
        outlineToPainterPath(face, face->glyph, origin, &clip, unitsScale, unitsScale);
    }
    // The face belongs to the document font list; leave no transform behind.
    FT_Set_Transform(face, nullptr, nullptr);

    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setClipping(true);
    // The picture may come at its own resolution: it fills the whole rectangle.
    painter.drawImage(QRectF(rect.x() - placed.x(), rect.y() - placed.y(), rect.width(), rect.height()), image);
    painter.end();
    return out;
}

quint32 type3GroupDigest(const PdfShape& text, const QList<PdfShape>& shapes, const QList<qsizetype>& pictures)
{
    size_t h = qHash(text.type3Mark);
    const auto mix = [&h](auto v) { h = qHashMulti(h, v); };
    for (qsizetype i = 0; i < std::min(text.glyphIds.size(), text.glyphPositions.size()); ++i) {
        const glyph_pos_t p = text.glyphPositions.at(i);
        mix(text.glyphIds.at(i));
        mix(p.x);
        mix(p.y);
    }
    const PdfShape::TextMatrix& m = text.textMatrix;
    for (const float v : {m.a, m.b, m.c, m.d})
        mix(v);
    mix(text.fillColor.rgba());
    mix(text.alpha);
    mix(text.fontIndex);
    for (const qsizetype k : pictures) {
        if (k < 0 || k >= shapes.size() || shapes[k].type != PdfShape::Image)
            return 0;
        const PdfShape& p = shapes[k];
        const QRectF r = p.unzoomedRect;
        for (const qreal v : {r.x(), r.y(), r.width(), r.height()})
            mix(v);
        const QRectF clip = p.unzoomedClipPath.boundingRect();
        for (const qreal v : {clip.x(), clip.y(), clip.width(), clip.height()})
            mix(v);
        mix(p.image.cacheKey());
        mix(p.imageRect.width());
        mix(p.imageRect.height());
        mix(p.fillColor.rgba());
        mix(p.textMatrix.a);
        mix(p.textMatrix.b);
        mix(p.textMatrix.c);
        mix(p.textMatrix.d);
    }
    const quint32 digest = quint32(h) ^ quint32(quint64(h) >> 32);
    return digest ? digest : 1;
}
