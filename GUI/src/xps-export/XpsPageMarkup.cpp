// The content of a fixed page: text runs as Glyphs elements, paths as Path
// elements with their fill rule, stroke and clip, pictures as rectangles
// filled by an image brush over a picture part of their own.

#include "WordSpaces.h"
#include "XmlText.h"
#include "XpsWriter.h"

#include "ImageAlpha.h"
#include "JpegCompress.h"
#include "PathDots.h"
#include "input_bounds.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

namespace {

// Pictures whose RGB samples are fewer than this many bytes go as PNG.
constexpr qint64 kSmallPictureBytes = 500;
constexpr int kJpegQuality = 80;

QByteArray point(const QPointF& p)
{
    return xmlNumber(p.x()) + ',' + xmlNumber(p.y());
}

QByteArray capName(Qt::PenCapStyle cap)
{
    switch (cap) {
    case Qt::RoundCap: return "Round";
    case Qt::SquareCap: return "Square";
    default: return "Flat";
    }
}

QByteArray joinName(Qt::PenJoinStyle join)
{
    switch (join) {
    case Qt::RoundJoin: return "Round";
    case Qt::BevelJoin: return "Bevel";
    default: return "Miter";
    }
}

// Marks a JFIF stream as 96 dpi, the resolution the image brush's view box
// is given in.
void setJfifDensity(QByteArray& jpeg)
{
    if (jpeg.size() < 18 || !jpeg.mid(6, 5).startsWith("JFIF"))
        return;
    jpeg[13] = 1;
    jpeg[14] = 0;
    jpeg[15] = 96;
    jpeg[16] = 0;
    jpeg[17] = 96;
}

// The picture's bytes and file extension: PNG for small, one-bit and
// translucent pictures and for those enlarged with hard pixels (`blocks`),
// JPEG for the others; empty bytes when it cannot be
// encoded.
QByteArray encodePicture(const QImage& source, bool blocks, QByteArray* extension)
{
    QImage image = source;
    // 96 dpi: one pixel is one unit of the brush's view box.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    const bool small = qint64(image.width()) * image.height() * 3 < kSmallPictureBytes;
    if (small || blocks || image.depth() == 1 || imageHasTransparency(image)) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image))
            return QByteArray();
        *extension = "png";
        return png;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray packed;
    packed.reserve(qsizetype(rgb.width()) * 3 * rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        packed.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    QByteArray jpeg = jpegCompressRgb(reinterpret_cast<const uchar*>(packed.constData()), rgb.width(), rgb.height(),
                                      kJpegQuality);
    setJfifDensity(jpeg);
    *extension = "jpg";
    return jpeg;
}

// A glyph with its characters, in the run's own (unrotated) space.
struct PlacedGlyph {
    int id;
    QString chars;
    double x, y;    // offset from the run's first glyph, before the glyph matrix
};

// A picture shown with hard pixels at four times its size or more,
// enlarged by a whole factor to about its size at 96 dpi (readers of the
// package smooth every picture they enlarge, which turns a stencil's edges
// and a chart's cells to ramps of gray); any other picture as it is.
QImage hardEdged(const ExportImage& img)
{
    if (!img.hardPixels)
        return img.image;
    constexpr double kPixelsPerPoint = 96.0 / 72.0;
    const QTransform& t = img.placement;
    const double across = std::hypot(t.m11(), t.m12()) * kPixelsPerPoint;
    const double down = std::hypot(t.m21(), t.m22()) * kPixelsPerPoint;
    const int w = img.image.width(), h = img.image.height();
    if (!allFinite({across, down}))
        return img.image;
    const double wanted = std::min(across / w, down / h);
    const double room = double(bounds::kMaxExportEnlargedSide) / std::max(w, h);
    // Enlarged less than four times, as the page paints it, it is smoothed.
    const int factor = int(std::min(std::floor(wanted), std::floor(room)));
    if (wanted < 4 || factor < 2)
        return img.image;
    return img.image.scaled(w * factor, h * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

QByteArray XpsWriter::pathData(const QPainterPath& path, bool withFillRule)
{
    QByteArray out;
    if (withFillRule)
        out = path.fillRule() == Qt::WindingFill ? "F1 " : "F0 ";
    QPointF figureStart;
    QPointF last;
    int previous = -1;   // element type written last
    auto closeFigure = [&]() {
        // A figure that returns to its start is closed, so that the
        // corner is joined; an open one stays open.
        if (previous >= 0 && previous != QPainterPath::MoveToElement && last == figureStart)
            out += "Z ";
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!allFinite({e.x, e.y}))
            return QByteArray();
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeFigure();
            out += "M " + point(e) + ' ';
            figureStart = e;
            break;
        case QPainterPath::LineToElement:
            out += (previous == QPainterPath::LineToElement ? "" : "L ") + point(e) + ' ';
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= path.elementCount())
                return QByteArray();
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            if (!allFinite({c2.x, c2.y, end.x, end.y}))
                return QByteArray();
            out += (previous == QPainterPath::CurveToElement ? "" : "C ") + point(e) + ' ' + point(c2) + ' ' +
                   point(end) + ' ';
            i += 2;
            last = end;
            previous = QPainterPath::CurveToElement;
            continue;
        }
        default:
            break;
        }
        last = e;
        previous = e.type;
    }
    closeFigure();
    return out.trimmed();
}

QByteArray XpsWriter::clipAttribute(const QPainterPath& clip) const
{
    if (clip.isEmpty())
        return QByteArray();
    const QByteArray data = pathData(clip, true);
    return data.isEmpty() ? QByteArray() : " Clip=\"" + data + '"';
}

void XpsWriter::drawText(const ExportTextRun& run)
{
    if (m_pageCount == 0 || run.text.isEmpty() || run.origins.isEmpty() || run.glyphIds.size() != run.origins.size())
        return;
    const double E = run.fontSize;
    // The glyph matrix in XPS terms (y down): m11, m12, m21, m22.
    const double m11 = run.a, m12 = -run.b, m21 = -run.c, m22 = run.d;
    const double det = m11 * m22 - m12 * m21;
    if (!allFinite({E, m11, m12, m21, m22, det}) || !(E > 0) || std::fabs(det) < 1e-9)
        return;
    for (const QPointF& o : run.origins)
        if (!allFinite({o.x(), o.y()}))
            return;
    const QString font = fontPart(run.fontIndex);
    if (font.isEmpty())
        return;

    // Each drawn glyph with its characters, placed through the inverse of
    // the glyph matrix (x along the baseline, y down from it); ids of -1 hand
    // their characters to the glyph before. A word space, which no glyph
    // draws, opens the characters of the glyph after it: the cluster of the
    // two keeps that glyph's place and gives readers the blank.
    const QVector<bool> blankBefore = blankBeforeGlyphs(run);
    QVector<PlacedGlyph> glyphs;
    const QPointF first = run.origins.first();
    for (int i = 0; i < run.glyphIds.size(); ++i) {
        QString chars = i < run.text.size() ? QString(run.text[i]) : QString();
        if (blankBefore[i])
            chars.prepend(QLatin1Char(' '));
        if (run.glyphIds[i] < 0) {
            if (!glyphs.isEmpty())
                glyphs.last().chars += chars;
            continue;
        }
        const double dx = run.origins[i].x() - first.x(), dy = run.origins[i].y() - first.y();
        glyphs.append({run.glyphIds[i], chars, (dx * m22 - dy * m21) / det, (dy * m11 - dx * m12) / det});
    }
    if (glyphs.isEmpty())
        return;
    // A word space after the last glyph, and characters past it, belong to it.
    if (blankBefore.last())
        glyphs.last().chars += QLatin1Char(' ');
    if (run.text.size() > run.glyphIds.size())
        glyphs.last().chars += run.text.mid(run.glyphIds.size());

    // One Glyphs element for the run. The pen moves by the distance to the
    // next glyph (never backwards); a glyph the pen does not reach exactly,
    // off the baseline or behind the pen (a run that goes on on the next
    // line), is moved there by its offsets, so every glyph stands where the
    // page has it. Distances and offsets are hundredths of the em.
    QByteArray indices;
    QString unicode;
    bool mapped = true;   // every glyph carries at least one character
    double pen = 0;       // where the pen is, in the run's own units
    for (int k = 0; k < glyphs.size(); ++k) {
        const PlacedGlyph& g = glyphs[k];
        if (g.chars.isEmpty())
            mapped = false;
        if (k > 0)
            indices += ';';
        if (g.chars.size() > 1)
            indices += "(" + QByteArray::number(g.chars.size()) + ":1)";
        indices += QByteArray::number(g.id);
        const QByteArray u = xmlNumber((g.x - pen) * 100.0 / E, 3), v = xmlNumber(-g.y * 100.0 / E, 3);
        const bool offset = u != "0" || v != "0";
        QByteArray advance;
        if (k + 1 < glyphs.size()) {
            advance = xmlNumber(std::max(0.0, glyphs[k + 1].x - g.x) * 100.0 / E, 3);
            pen += advance.toDouble() * E / 100.0;
        } else if (offset) {
            advance = "0";  // the last glyph's own advance moves nothing
        }
        if (!advance.isEmpty())
            indices += ',' + advance;
        if (offset)
            indices += ',' + u + ',' + v;
        unicode += g.chars;
    }
    QByteArray element = "<Glyphs RenderTransform=\"" + xmlNumber(m11, 6) + ',' + xmlNumber(m12, 6) + ',' +
                        xmlNumber(m21, 6) + ',' + xmlNumber(m22, 6) + ',' + point(first) +
                        "\" OriginX=\"0\" OriginY=\"0\" FontUri=\"/" + font.toLatin1() +
                        "\" FontRenderingEmSize=\"" + xmlNumber(E) + "\" Fill=\"" + colourText(run.colour) +
                        "\" Indices=\"" + indices + '"';
    if (mapped && !unicode.isEmpty()) {
        // A string that starts with "{" would read as a markup extension
        // without the escape "{}".
        element += " UnicodeString=\"";
        if (unicode.startsWith(QLatin1Char('{')))
            element += "{}";
        element += xmlEscapedKeepingLength(unicode) + '"';
    }
    element += "/>\n";
    // A clip on a Glyphs element would be turned with the glyphs: the clip
    // in page units goes on a canvas around them, and so does a soft mask.
    const QByteArray clip = clipAttribute(run.clip);
    const QByteArray mask = opacityMask(run);
    if (clip.isEmpty() && mask.isEmpty())
        m_pageMarkup += element;
    else
        m_pageMarkup += "<Canvas" + clip + ">\n" + mask + element + "</Canvas>\n";
}

QByteArray XpsWriter::opacityMask(const ExportTextRun& run)
{
    const QTransform& m = run.opacityPlacement;
    if (run.opacity.isNull()
        || !allFinite({m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) || !m.isAffine())
        return QByteArray();
    QByteArray extension;
    const QByteArray bytes = encodePicture(run.opacity, true, &extension);
    if (bytes.isEmpty())
        return QByteArray();
    ++m_imageCount;
    const QString part = QStringLiteral("Documents/1/Resources/Images/%1.").arg(m_imageCount) +
                         QString::fromLatin1(extension);
    addPart(part, bytes);
    m_pageResources.append(part);
    // The picture's own pixels, carried onto the page by the brush's
    // transform; outside it the brush is clear and hides the run.
    const QByteArray W = QByteArray::number(run.opacity.width()), H = QByteArray::number(run.opacity.height());
    return "<Canvas.OpacityMask>\n<ImageBrush ImageSource=\"/" + part.toLatin1() + "\" Viewbox=\"0,0," + W + ',' + H +
           "\" TileMode=\"None\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\" Viewport=\"0,0," + W + ',' + H +
           "\" Transform=\"" + xmlNumber(m.m11(), 6) + ',' + xmlNumber(m.m12(), 6) + ',' + xmlNumber(m.m21(), 6) + ',' +
           xmlNumber(m.m22(), 6) + ',' + xmlNumber(m.dx(), 6) + ',' + xmlNumber(m.dy(), 6) +
           "\"/>\n</Canvas.OpacityMask>\n";
}

void XpsWriter::drawPath(const ExportPath& p)
{
    if (m_pageCount == 0 || p.path.isEmpty())
        return;
    const bool stroked = p.pen.style() != Qt::NoPen;
    const bool filled = p.brush.style() != Qt::NoBrush;
    if (!stroked && !filled)
        return;
    double width = p.pen.widthF();
    // A width of 0 is the thinnest line the device can show.
    if (!std::isfinite(width) || width <= 0)
        width = 0.75;
    // A subpath of no length stroked with round caps is a dot as wide as the
    // pen, which readers of the package draw from a stroke of no length in
    // their own ways or not at all: it goes as a filled circle after the
    // path. Other caps draw nothing there.
    QList<QPointF> dots = stroked ? pathDots(p.path) : QList<QPointF>();
    QPainterPath body = dots.isEmpty() ? p.path : pathWithoutDots(p.path);
    // So are the dashes of no length of a dash pattern under round caps
    // (a dotted line): the dashes with a length stay a solid stroke.
    bool solid = false;
    if (stroked && p.pen.capStyle() == Qt::RoundCap) {
        const QList<double> pattern = onOffPattern(p.dashes);
        QPainterPath pieces;
        QList<PointDash> points;
        if (hasDashOfNoLength(pattern) && cutDashes(body, pattern, p.dashPhase, pieces, points)) {
            for (const PointDash& d : points)
                dots.append(d.at);
            body = pieces;
            solid = true;
        }
    }
    const QByteArray data = body.isEmpty() ? QByteArray() : pathData(body, true);
    const bool roundDots = !dots.isEmpty() && p.pen.capStyle() == Qt::RoundCap;
    if (data.isEmpty()) {
        if (roundDots)
            drawDots(dots, width / 2, p.pen.color(), p.clip);
        return;
    }
    QByteArray element = "<Path Data=\"" + data + '"' + clipAttribute(p.clip);
    if (stroked) {
        element += " Stroke=\"" + colourText(p.pen.color()) + "\" StrokeThickness=\"" + xmlNumber(width) + '"';
        const QByteArray cap = capName(p.pen.capStyle());
        element += " StrokeStartLineCap=\"" + cap + "\" StrokeEndLineCap=\"" + cap + "\" StrokeDashCap=\"" + cap +
                   "\" StrokeLineJoin=\"" + joinName(p.pen.joinStyle()) + '"';
        const double miter = p.pen.miterLimit();
        if (p.pen.joinStyle() == Qt::MiterJoin || p.pen.joinStyle() == Qt::SvgMiterJoin)
            element += " StrokeMiterLimit=\"" + xmlNumber(std::isfinite(miter) && miter >= 1 ? miter : 10) + '"';
        // Dash lengths are counted in stroke widths. A dash of no length
        // draws its caps (a row of dots under round caps), so a pattern
        // goes as long as it has any length at all.
        QByteArray dashes;
        double total = 0;
        for (double d : p.dashes) {
            if (!std::isfinite(d) || d < 0) {
                dashes.clear();
                total = 0;
                break;
            }
            total += d;
            dashes += (dashes.isEmpty() ? "" : " ") + xmlNumber(d / width);
        }
        if (total > 0 && p.dashes.size() >= 2 && !solid) {
            element += " StrokeDashArray=\"" + dashes + '"';
            if (std::isfinite(p.dashPhase) && p.dashPhase != 0)
                element += " StrokeDashOffset=\"" + xmlNumber(p.dashPhase / width) + '"';
        }
    }
    if (filled)
        element += " Fill=\"" + colourText(p.brush.color()) + '"';
    m_pageMarkup += element + "/>\n";
    if (roundDots)
        drawDots(dots, width / 2, p.pen.color(), p.clip);
}

void XpsWriter::drawDots(const QList<QPointF>& dots, double radius, const QColor& colour, const QPainterPath& clip)
{
    QPainterPath circles;
    for (const QPointF& at : dots)
        circles.addEllipse(at, radius, radius);
    circles.setFillRule(Qt::WindingFill);
    const QByteArray data = pathData(circles, true);
    if (data.isEmpty())
        return;
    m_pageMarkup += "<Path Data=\"" + data + '"' + clipAttribute(clip) + " Fill=\"" + colourText(colour) + "\"/>\n";
}

void XpsWriter::drawImage(const ExportImage& img)
{
    const QRectF r = img.rect;
    if (m_pageCount == 0 || img.image.isNull() || !allFinite({r.x(), r.y(), r.width(), r.height()}) ||
        r.width() <= 0 || r.height() <= 0)
        return;
    const QImage picture = hardEdged(img);
    // A slanted picture's own pixel square onto the page.
    const QTransform m = QTransform::fromScale(1.0 / picture.width(), 1.0 / picture.height()) * img.placement;
    if (img.slanted &&
        (!allFinite({m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) || !m.isAffine() || !m.isInvertible()))
        return;
    QByteArray extension;
    const QByteArray bytes = encodePicture(picture, picture.size() != img.image.size(), &extension);
    if (bytes.isEmpty())
        return;
    ++m_imageCount;
    const QString part = QStringLiteral("Documents/1/Resources/Images/%1.").arg(m_imageCount) +
                         QString::fromLatin1(extension);
    addPart(part, bytes);
    m_pageResources.append(part);

    if (img.slanted) {
        // The picture's own pixel square, carried onto the page by the
        // element's transform; the clip, in page units, goes on a canvas
        // around it so that the transform leaves it alone.
        const QByteArray W = QByteArray::number(picture.width()), H = QByteArray::number(picture.height());
        QByteArray element = "<Path RenderTransform=\"" + xmlNumber(m.m11(), 6) + ',' + xmlNumber(m.m12(), 6) + ',' +
                             xmlNumber(m.m21(), 6) + ',' + xmlNumber(m.m22(), 6) + ',' + xmlNumber(m.dx(), 6) + ',' +
                             xmlNumber(m.dy(), 6) + "\" Data=\"M 0,0 L " + W + ",0 " + W + ',' + H + " 0," + H +
                             " Z\">\n<Path.Fill>\n<ImageBrush ImageSource=\"/" + part.toLatin1() + "\" Viewbox=\"0,0," + W +
                             ',' + H + "\" TileMode=\"None\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\" Viewport=\"0,0," +
                             W + ',' + H + "\"/>\n</Path.Fill>\n</Path>\n";
        const QByteArray clip = clipAttribute(img.clip);
        m_pageMarkup += clip.isEmpty() ? element : "<Canvas" + clip + ">\n" + element + "</Canvas>\n";
        return;
    }

    const QByteArray x0 = xmlNumber(r.left()), y0 = xmlNumber(r.top());
    const QByteArray x1 = xmlNumber(r.right()), y1 = xmlNumber(r.bottom());
    QByteArray element = "<Path Data=\"M " + x0 + ',' + y0 + " L " + x1 + ',' + y0 + ' ' + x1 + ',' + y1 + ' ' + x0 +
                         ',' + y1 + " Z\"" + clipAttribute(img.clip) + ">\n<Path.Fill>\n";
    element += "<ImageBrush ImageSource=\"/" + part.toLatin1() + "\" Viewbox=\"0,0," +
               QByteArray::number(picture.width()) + ',' + QByteArray::number(picture.height()) +
               "\" TileMode=\"None\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\" Viewport=\"" + x0 + ',' +
               y0 + ',' + xmlNumber(r.width()) + ',' + xmlNumber(r.height()) + "\"/>\n";
    element += "</Path.Fill>\n</Path>\n";
    m_pageMarkup += element;
}
