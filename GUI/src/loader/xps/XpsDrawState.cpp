/*
 * Turns the fills, strokes, images, gradients and glyph spans of a page into path shapes, image
 * runs and text runs of the Document. Drawing adds nothing without a document, under an empty clip
 * or with a matrix that is not finite; otherwise the geometry is brought to points through kToPage
 * and handed over with m_clipPath attached. pushClip and popClip keep m_clipPath and m_clippedAway
 * equal to the top of the stack, and the drawing methods read only these two. reset has to come
 * before a page's first object, since it sets the page index and the size gradients are cut to.
 */
#include "XpsDrawState.h"

#include "DeviceConvert.h"
#include "DocumentModel.h"
#include "graphics_log.h"
#include "input_bounds.h"

#include <QBrush>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const matrix kToPage = matrix_scaling(float(XpsDrawState::kScale), float(XpsDrawState::kScale));

QColor rgbColor(const colorspace* cs, const float* components, float alpha)
{
    // Without a colour space the components are not read and the colour is black.
    float rgb[3] = {0, 0, 0};
    if (cs)
        color_convert(cs, components, colorspace_device_rgb, rgb);
    // Colours are cut down and alpha is rounded: 0.5 gives 127 for a colour and 128 for alpha.
    auto byte = [](float v) { return std::clamp(int(v * 255.0f), 0, 255); };
    return QColor(byte(rgb[0]), byte(rgb[1]), byte(rgb[2]), std::clamp(int(std::lround(alpha * 255.0f)), 0, 255));
}

Qt::PenJoinStyle penJoin(int join)
{
    return join == 1 ? Qt::RoundJoin : join == 2 ? Qt::BevelJoin : Qt::MiterJoin;
}

Qt::PenCapStyle penCap(int cap)
{
    return cap == 1 ? Qt::RoundCap : cap == 2 ? Qt::SquareCap : Qt::FlatCap;
}

bool finite(matrix m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f);
}

// The font's part name after its last '/', without ".odttf".
QString fontEntryName(const font* f)
{
    QString name = QString::fromUtf8(f->resource_name);
    // Without a '/' lastIndexOf gives -1, so mid(0) keeps the whole name.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const int odttf = name.lastIndexOf(QLatin1String(".odttf"), -1, Qt::CaseInsensitive);
    if (odttf >= 0)
        name.remove(odttf, 6);
    return name;
}

// Parameter of the gradient at the point (gradient space); false where the
// gradient does not reach (outside a radial cone).
bool gradientParameter(const XpsGradient& g, double px, double py, double* t)
{
    if (!g.radial) {
        const double dx = g.x1 - g.x0, dy = g.y1 - g.y0;
        // The point is projected on the axis: from x 10 to 30, a point at 15 gives 5 * 20 / 400 =
        // 0.25. Points beyond the ends give values outside 0..1, which the caller clamps; an axis
        // of no length gives 0 everywhere.
        const double len2 = dx * dx + dy * dy;
        *t = len2 > 0 ? ((px - g.x0) * dx + (py - g.y0) * dy) / len2 : 0.0;
        return true;
    }
    // Circles c(s) = f + s (c - f) of radius s r1: the largest s >= 0 whose
    // circle passes through the point.
    const double dx = g.x1 - g.x0, dy = g.y1 - g.y0, r = g.r1;
    const double qx = px - g.x0, qy = py - g.y0;
    // Squaring |q - s d| = s r gives a s² + b s + c = 0. With the focus in the centre, r 10 and a
    // point 5 away: a = -100, b = 0, c = 25, so s is -0.5 or 0.5, and 0.5 is taken.
    const double a = dx * dx + dy * dy - r * r;
    const double b = -2.0 * (qx * dx + qy * dy);
    const double c = qx * qx + qy * qy;
    double s;
    // The focus lies on the end circle: the square term vanishes and b s + c = 0 is left, which
    // has no single solution when b is 0 as well.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) < 1e-12)
            return false;
        s = -c / b;
    } else {
        const double disc = b * b - 4 * a * c;
        if (disc < 0)
            return false;
        const double root = std::sqrt(disc);
        const double s1 = (-b + root) / (2 * a), s2 = (-b - root) / (2 * a);
        s = std::max(s1, s2);
        if (s < 0)
            s = std::min(s1, s2);
    }
    // Written as a negation so that NaN is refused along with negative values.
    if (!(s >= 0))
        return false;
    *t = s;
    return true;
}

} // namespace

XpsDrawState::XpsDrawState() = default;

void XpsDrawState::reset(int pageIndex, double pageWidth, double pageHeight)
{
    m_pageIndex = pageIndex;
    m_pageWidth = pageWidth;
    m_pageHeight = pageHeight;
    // Levels a page left open must not cut the next page's objects.
    m_clipStack.clear();
    m_clipPath = QPainterPath();
    m_clippedAway = false;
}

QPainterPath XpsDrawState::toPage(const path* p, matrix ctm) const
{
    return pathToPainterPath(p, matrix_multiply(ctm, kToPage));
}

QRectF XpsDrawState::pageRect() const
{
    return QRectF(0, 0, m_pageWidth, m_pageHeight);
}

void XpsDrawState::pushClip(const path* p, bool evenOdd, matrix ctm)
{
    // A level starts out as clipped away; only an outline with an area that meets the clip in
    // force clears that.
    ClipLevel level{QPainterPath(), true};
    if (!m_clippedAway) {
        QPainterPath outline = finite(ctm) ? toPage(p, ctm) : QPainterPath();
        // Set before the intersection, whose result depends on which parts of the outline count as
        // inside.
        outline.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        const QRectF box = outline.controlPointRect();
        // A degenerate outline, or one that does not meet the clip in force:
        // nothing drawn inside can show.
        if (box.width() > 0 && box.height() > 0) {
            // The level keeps the intersection, not its own outline, so popClip can restore the
            // outer clip without computing it again.
            level.combined = m_clipStack.isEmpty() ? outline : outline.intersected(m_clipPath);
            level.clippedAway = level.combined.isEmpty();
        }
    }
    // Pushed even when nothing is left to see, so that the matching popClip removes this level and
    // not an outer one.
    m_clipStack.append(level);
    m_clipPath = level.combined;
    // An empty m_clipPath alone could mean no clip or a clip that hides everything; this flag
    // tells the two apart.
    m_clippedAway = level.clippedAway;
}

void XpsDrawState::popClip()
{
    if (m_clipStack.isEmpty())
        return;
    m_clipStack.removeLast();
    m_clipPath = m_clipStack.isEmpty() ? QPainterPath() : m_clipStack.last().combined;
    m_clippedAway = !m_clipStack.isEmpty() && m_clipStack.last().clippedAway;
}

void XpsDrawState::fillPath(const path* p, bool evenOdd, matrix ctm, const colorspace* cs, const float* components,
                            float alpha)
{
    if (!m_document || alpha == 0.0f || m_clippedAway || !finite(ctm))
        return;
    QPainterPath outline = toPage(p, ctm);
    if (outline.isEmpty())
        return;
    outline.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    QPen pen(Qt::NoPen);
    const QBrush brush(rgbColor(cs, components, alpha), Qt::SolidPattern);
    m_document->addPathShape(nullptr, double(matrix_expansion(ctm)) * kScale, -1, outline, m_clipPath, brush, pen,
                             m_pageIndex);
}

void XpsDrawState::strokePath(const path* p, const StrokeStyle& style, matrix ctm, const colorspace* cs,
                              const float* components, float alpha)
{
    if (!m_document || alpha == 0.0f || m_clippedAway || !finite(ctm))
        return;
    const QPainterPath outline = toPage(p, ctm);
    if (outline.isEmpty())
        return;
    // Lengths grow by the transform and by the unit scale: with an expansion of 2, a line width of
    // 4 becomes 2 * 0.75 * 4 = 6 points.
    const double e = double(matrix_expansion(ctm)) * kScale;
    QPen pen(rgbColor(cs, components, alpha));
    const double w = e * style.line_width;
    // A thinner line keeps the width 1 that QPen starts with.
    if (w > 0.01)
        pen.setWidthF(w);
    // The pen only says that the line is dashed; the style itself is passed on beside it.
    pen.setStyle(style.dash_count > 0 ? Qt::DashLine : Qt::SolidLine);
    pen.setJoinStyle(penJoin(style.line_join));
    pen.setCapStyle(penCap(style.start_cap));
    pen.setMiterLimit(style.miter_limit);
    m_document->addPathShape(&style, e, -1, outline, m_clipPath, QBrush(Qt::NoBrush), pen, m_pageIndex);
}

void XpsDrawState::addImage(const QImage& image, matrix imageMatrix)
{
    if (!m_document || image.isNull() || m_clippedAway || !finite(imageMatrix))
        return;
    const matrix m = matrix_multiply(imageMatrix, kToPage);
    const rect r = rect_transform(m, rect_unit);
    const bbox b = rect_round_out(r);
    // Rounding out gives any picture with some area at least one whole point each way, so an empty
    // box has nothing to show.
    if (b.x1 <= b.x0 || b.y1 <= b.y0)
        return;
    // The picture is placed in that box; a mirroring or quarter turn of the
    // matrix is applied to its pixels (rows run down, the unit square up).
    const double xa = m.a, xb = m.b, ya = -m.c, yb = -m.d;
    auto sign = [](double v) { return v > 1e-6 ? 1.0 : v < -1e-6 ? -1.0 : 0.0; };
    QImage placed = image;
    const bool straight = std::fabs(xb) < 1e-6 && std::fabs(ya) < 1e-6;
    const bool turned = std::fabs(xa) < 1e-6 && std::fabs(yb) < 1e-6;
    // Only the signs are used: the pixels are flipped or turned, while the size comes from the
    // box. With m.a = 200 and m.d = -100, yb is 100 and the picture stays as it is; with m.d = 100
    // it is flipped top to bottom. QImage::transformed moves the result back to the origin, so no
    // offset is given. At other angles the pixels are left alone.
    if ((straight && (xa < 0 || yb < 0)) || turned)
        placed = image.transformed(QTransform(sign(xa), sign(xb), sign(ya), sign(yb), 0, 0));
    ImageRun run;
    run.clip = m_clipPath;
    run.rect = QRectF(b.x0, b.y0, double(b.x1) - b.x0, double(b.y1) - b.y0);
    run.image = placed;
    m_document->addImage(std::move(run), m_pageIndex);
}

void XpsDrawState::fillWithGradient(const XpsGradient& g, rect area)
{
    if (!m_document || m_clippedAway || !finite(g.transform))
        return;
    // The picture covers the brushed area, cut to the clip in force and to
    // the page, one pixel per point.
    const rect pageArea = rect_transform(kToPage, area);
    QRectF box(QPointF(pageArea.x0, pageArea.y0), QPointF(pageArea.x1, pageArea.y1));
    // An empty path means no clip here, as the clipped-away case has returned. The box only limits
    // the picture's size; the exact outline goes along in run.clip.
    if (!m_clipPath.isEmpty())
        box = box.intersected(m_clipPath.controlPointRect());
    box = box.intersected(pageRect());
    const int x0 = int(std::floor(box.left())), y0 = int(std::floor(box.top()));
    const int x1 = int(std::ceil(box.right())), y1 = int(std::ceil(box.bottom()));
    if (x1 <= x0 || y1 <= y0)
        return;
    // 64 bits, so that the product of two large sides cannot overflow before it is compared with
    // the bound.
    const std::int64_t w = x1 - x0, h = y1 - y0;
    if (w * h > bounds::kMaxXpsGradientPixels) {
        graphics_log("xps: gradient picture larger than the bound: not drawn");
        return;
    }
    // The loop goes from page pixels back to gradient space, hence the inverse of the whole path
    // from gradient to points.
    const matrix toGradient = matrix_inverse(matrix_multiply(g.transform, kToPage));
    if (!finite(toGradient))
        return;
    QImage picture(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Sampled at the pixel's centre.
            const point p = point_transform(toGradient, point{float(x0 + x + 0.5), float(y0 + y + 0.5)});
            double t;
            // Pixels the gradient does not reach stay transparent.
            if (!gradientParameter(g, p.x, p.y, &t) || !std::isfinite(t)) {
                row[x] = 0;
                continue;
            }
            // Clamping continues the end colours past both ends: 1.7 takes entry 255, and 0.5
            // takes entry 128.
            const int i = int(std::lround(std::clamp(t, 0.0, 1.0) * 255.0));
            const float* c = g.table[i];
            const int a = std::clamp(int(c[3] * 255.0f), 0, 255);
            // The picture's format wants colours already multiplied by alpha: 1.0 at alpha 127 is
            // stored as 127.
            auto pm = [a](float v) { return std::clamp(int(v * 255.0f), 0, 255) * a / 255; };
            row[x] = qRgba(pm(c[0]), pm(c[1]), pm(c[2]), a);
        }
    }
    ImageRun run;
    run.clip = m_clipPath;
    run.rect = QRectF(x0, y0, double(w), double(h));
    run.image = picture;
    m_document->addImage(std::move(run), m_pageIndex);
}

void XpsDrawState::addGlyphs(const text_span* span, matrix ctm, const colorspace* cs, const float* components,
                             float alpha)
{
    if (!m_document || !span || span->len == 0 || !span->font || alpha == 0.0f || m_clippedAway)
        return;
    // Sideways glyphs stand off the baseline by their own measures: such a
    // run stays whole.
    const double em = std::sqrt(std::fabs(double(span->text_matrix.a) * span->text_matrix.d -
                                          double(span->text_matrix.b) * span->text_matrix.c));
    // Without a usable em there is no measure for telling lines apart, so such a span stays whole
    // too; !(em > 0) also catches NaN.
    if (span->writing_mode != 0 || !(em > 0) || !std::isfinite(em)) {
        addGlyphLine(span, ctm, cs, components, alpha);
        return;
    }
    int start = 0;
    // Runs one step past the last glyph so that the last line is handed over as well.
    for (int i = 1; i <= span->len; ++i) {
        // Compared with the line's first glyph, not the one before, so small steps cannot add up
        // unnoticed. With em 20 and heights 100, 104 and 130, the second glyph stays and the third
        // starts a new line.
        if (i < span->len && std::fabs(double(span->items[i].y) - span->items[start].y) <= 0.5 * em)
            continue;
        // A shallow copy that points into the caller's items; it owns nothing and lives only for
        // the call.
        text_span line = *span;
        line.items = span->items + start;
        line.len = i - start;
        line.cap = line.len;
        addGlyphLine(&line, ctm, cs, components, alpha);
        start = i;
    }
}

void XpsDrawState::addGlyphLine(const text_span* span, matrix ctm, const colorspace* cs, const float* components,
                                float alpha)
{
    const matrix m = matrix_multiply(ctm, kToPage);
    if (!finite(m) || !finite(span->text_matrix))
        return;

    // These three grow together, one entry per UTF-16 code unit, so an index means the same glyph
    // in each.
    QString text;
    QList<glyph_pos_t> positions;
    QList<int> ids;
    for (int i = 0; i < span->len; ++i) {
        const text_item& it = span->items[i];
        const point p = point_transform(m, point{it.x, it.y});
        glyph_pos_t g;
        g.x = bounds::clampPageCoordinate(p.x);
        g.y = bounds::clampPageCoordinate(p.y);
        positions.append(g);
        ids.append(it.glyph_id);
        // A character past U+FFFF takes two code units, the second an entry
        // of its own (-1) on the same glyph; NUL, lone surrogates and values
        // past U+10FFFF stand as U+FFFD.
        const int u = it.unicode;
        if (u > 0xFFFF && u <= 0x10FFFF) {
            const char32_t wide = char32_t(u);
            const QString pair = QString::fromUcs4(&wide, 1);
            text.append(pair.at(0));
            text.append(pair.at(1));
            positions.append(g);
            ids.append(-1);
            continue;
        }
        const bool plain = u > 0 && u <= 0xFFFF && !(u >= 0xD800 && u <= 0xDFFF);
        text.append(plain ? QChar(char16_t(u)) : QChar(QChar::ReplacementCharacter));
    }

    font* f = span->font;
    const QString name = fontEntryName(f);
    const QString family = QString::fromLatin1(f->name);
    // Looked up first, so the embedded data is added only for a font the Document does not know
    // yet. With neither a known font nor data the line is left out.
    int fontIndex = m_document->findFont(name, family);
    if (fontIndex < 0 && f->ft_data && f->ft_size > 0)
        fontIndex = m_document->addMemoryFont(reinterpret_cast<const char*>(f->ft_data), f->ft_size, name, family,
                                              true);
    if (fontIndex < 0)
        return;

    // The glyph matrix keeps y up, as the page's glyph painter takes it: the
    // run's em square under the element transform, in points, flipped. Its
    // size is the font size; the matrix keeps the rest (rotation, shear).
    matrix t = matrix_multiply(matrix_multiply(span->text_matrix, m), matrix_scaling(1, -1));
    // The size is a whole number of points, at least 1, and the division below leaves the rest in
    // the matrix: 12.4 becomes size 12 with a scale of about 1.033, and 0.4 becomes size 1 with
    // 0.4.
    const double size = std::max(1.0, double(std::lround(std::hypot(double(t.a), double(t.b)))));
    t.a = float(t.a / size);
    t.b = float(t.b / size);
    t.c = float(t.c / size);
    t.d = float(t.d / size);
    // The run starts at its first glyph, so the matrix takes that clamped position in place of its
    // own offset. The list has an entry here because addGlyphs passes no empty line.
    t.e = float(positions.first().x);
    t.f = float(positions.first().y);

    const bbox b = rect_round_out(text_span_bounds(span, m));
    const QColor color = rgbColor(cs, components, alpha);
    TextRun run;
    run.clip = m_clipPath;
    run.matrix = {t.a, t.b, t.c, t.d, t.e, t.f};
    run.box = QRect(QPoint(b.x0, b.y0), QPoint(b.x1, b.y1));
    run.text = std::move(text);
    run.fill = color;
    run.stroke = color;
    run.fontIndex = fontIndex;
    run.fontSize = int(size);
    // Moved only now, since the matrix offset above still had to read the first position.
    run.positions = std::move(positions);
    run.glyphIds = std::move(ids);
    run.alpha = double(alpha);
    m_document->addText(std::move(run), m_pageIndex);
}
