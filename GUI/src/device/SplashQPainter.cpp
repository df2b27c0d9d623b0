#include "SplashQPainter.h"

#include "DeviceConvert.h"
#include "DevicePictures.h"
#include "DocumentModel.h"
#include "GlyphCapture.h"
#include "PathDots.h"
#include "PdfLog.h"
#include "input_bounds.h"
#include "raster/pixel_math.h"

#include <QBrush>
#include <QPainterPathStroker>
#include <QTransform>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The opacity of a path object as its colour's alpha byte, rounded to the
// nearest as other readers round it: a fill of opacity 0.01 keeps 3 of 255
// and twenty of them over each other add up as they do there. Every fill
// and stroke makes its object, however faint: one of alpha 0 adds nothing
// here but is kept for the file, where a knockout group may still clear
// with it what lies under it. NaN counts as 0.
int objectAlpha(float a)
{
    if (!(a > 0.0f))
        return 0;
    if (a >= 1.0f)
        return 255;
    return int(std::lround(a * 255.0f));
}

bool finiteMatrix(matrix m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f);
}

Qt::PenJoinStyle penJoin(int join)
{
    switch (join) {
    case 1: return Qt::RoundJoin;
    case 2: return Qt::BevelJoin;
    default: return Qt::MiterJoin;
    }
}

Qt::PenCapStyle penCap(int cap)
{
    switch (cap) {
    case 1: return Qt::RoundCap;
    case 2: return Qt::SquareCap;
    default: return Qt::FlatCap;
    }
}

// True when m draws a round pen out of round: its two axes scale by more
// than 2% apart (MetaPost's calligraphic pens, a pen under an uneven cm).
bool unevenPen(matrix m)
{
    const double a = m.a, b = m.b, c = m.c, d = m.d;
    const double e = (a * a + b * b + c * c + d * d) / 2;
    const double h = (a * a + b * b - c * c - d * d) / 2;
    const double f = std::sqrt(h * h + (a * c + b * d) * (a * c + b * d));
    const double largest = std::sqrt(e + f), smallest = std::sqrt(std::max(0.0, e - f));
    return largest > smallest * 1.02;
}

// The length, in pen widths, a dash of no length is drawn with.
constexpr double kShortestDash = 1e-3;

// What a stroke paints, as an outline to fill: the path stroked with its
// own pen in user space, carried onto the page by m (an empty outline when
// it paints nothing). None for a dashed stroke whose pattern repeats more
// than the bounds header allows.
std::optional<QPainterPath> strokeOutline(const path* p, const StrokeStyle* style, matrix m)
{
    const double width = style->line_width;
    if (!std::isfinite(width) || !(width > 0))
        return std::nullopt;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(penCap(style->start_cap));
    stroker.setJoinStyle(penJoin(style->line_join));
    // The file's limit is miter length over line width; the stroker's is
    // the miter's reach past the join, in half widths.
    stroker.setMiterLimit(style->miter_limit / 2);
    QList<qreal> dashes;
    for (int i = 0; i < std::min(style->dash_count, STROKE_MAX_DASHES); ++i)
        dashes << std::max(0.0, double(style->dashes[i])) / width;
    const QPainterPath path = pathToPainterPath(p, matrix_identity, true);
    if (style->dash_count > 0) {
        // A pattern repeated past the bound is left to the ordinary road,
        // which draws dashes by the pen's own rule.
        double total = 0;
        for (const qreal d : dashes)
            total += d;
        if (!(total > 0) || !std::isfinite(total)
            || path.length() / (total * width) > bounds::kMaxStrokeOutlineDashes)
            return std::nullopt;
        if (dashes.size() % 2)
            dashes += dashes;
        // A dash of no length is the pen's cap turned about its point, in the
        // line's direction; the stroker draws nothing for it, so it is given a
        // length too short to see. Butt caps draw nothing there.
        if (style->start_cap != 0) {
            for (qsizetype i = 0; i < dashes.size(); i += 2)
                dashes[i] = std::max(dashes[i], kShortestDash);
        }
        stroker.setDashPattern(dashes);
        stroker.setDashOffset(style->dash_phase / width);
    }
    QPainterPath own = stroker.createStroke(pathWithoutDots(path));
    // The stroker draws nothing for a subpath of no length: under round
    // caps it is a dot as wide as the pen.
    if (style->start_cap == 1) {
        for (const QPointF& dot : pathDots(path))
            own.addEllipse(dot, width / 2, width / 2);
    }
    QPainterPath onPage = QTransform(m.a, m.b, m.c, m.d, m.e, m.f).map(own);
    onPage.setFillRule(Qt::WindingFill);
    return onPage;
}

} // namespace

SplashQPainter::SplashQPainter(QObject* parent) : QObject(parent) {}

SplashQPainter::~SplashQPainter()
{
    delete m_record;
    releasePendingText();
    qDeleteAll(m_clipList);
    releaseRaster();
    releasePool();
}

void SplashQPainter::setDocument(DocumentModel* document)
{
    if (m_document != document) {
        m_programIndexes.clear();
        m_fontOriginals.clear();
    }
    m_document = document;
}

void SplashQPainter::clearObjects(int pageIndex)
{
    m_pageIndex = pageIndex;
    releasePendingText();
    dropTextAreasAfter(0);
}

void SplashQPainter::mapTextToPage(double a, double b, int rotation, QList<glyph_pos_t>& positions, QRect& bounds)
{
    const QTransform t = pageRotationTransform(a, b, rotation);
    for (glyph_pos_t& g : positions) {
        const QPointF p = t.map(QPointF(g.x, g.y));
        g.x = p.x();
        g.y = p.y();
    }
    bounds = t.mapRect(bounds);
}

QColor SplashQPainter::objectColor(const colorspace* cs, const float* color)
{
    float rgb[3] = {0, 0, 0};
    if (cs && color) {
        if (cs == colorspace_device_rgb) {
            rgb[0] = color[0];
            rgb[1] = color[1];
            rgb[2] = color[2];
        } else {
            color_convert(cs, color, colorspace_device_rgb, rgb);
        }
    }
    return QColor(raster::unit_byte(rgb[0]), raster::unit_byte(rgb[1]), raster::unit_byte(rgb[2]), 255);
}

bool SplashQPainter::canTakeObjects() const
{
    return m_clipList.isEmpty() || m_clipOutline.elementCount() > 0 || annotationPass;
}

void SplashQPainter::fillPath(const path* p, int evenOdd, matrix ctm, const colorspace* cs,
                              const float* color, float alpha)
{
    if (m_capture) {
        m_capture->fill(p, evenOdd, ctm, cs, color, alpha);
        return;
    }
    if (!canTakeObjects() || forcesPixels()) {
        if (hiddenPaint())
            return;
        rasterPath(p, evenOdd, nullptr, ctm, cs, color, alpha);
        if (canTakeObjects())
            m_rasterPending = true;
        return;
    }
    const matrix m = matrix_multiply(ctm, m_pageMatrix);
    if (!finiteMatrix(m)) {
        pdfLog("fill with a non-finite matrix: skipped");
        return;
    }
    QColor c = objectColor(cs, color);
    QPainterPath outline = pathToPainterPath(p, m);
    outline.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    float a = alpha;
    if (!m_clipList.isEmpty())
        a *= m_clipAlpha;
    if (highlightAppearance && a > 0.9f)
        a *= 0.6f;
    c.setAlpha(objectAlpha(a));
    addPathShape(outline, nullptr, c, m, false);
}

void SplashQPainter::strokePath(const path* p, const StrokeStyle* style, matrix ctm,
                                const colorspace* cs, const float* color, float alpha)
{
    if (m_capture) {
        m_capture->stroke(p, style, ctm, cs, color, alpha);
        return;
    }
    if (!canTakeObjects() || forcesPixels()) {
        if (hiddenPaint())
            return;
        rasterPath(p, 0, style, ctm, cs, color, alpha);
        if (canTakeObjects())
            m_rasterPending = true;
        return;
    }
    const matrix m = matrix_multiply(ctm, m_pageMatrix);
    const float e = matrix_expansion(m);
    if (!finiteMatrix(m) || !(e > 0.0f) || !std::isfinite(e)) {
        pdfLog("stroke under a degenerate matrix: skipped");
        return;
    }
    QColor c = objectColor(cs, color);
    float a = alpha;
    if (!m_clipList.isEmpty())
        a *= m_clipAlpha;
    c.setAlpha(objectAlpha(a));
    // A pen the page draws out of round has no one width there: what it
    // paints is kept as the outline it fills, in the window and the file.
    if (style && style->line_width > 0 && unevenPen(m)) {
        const std::optional<QPainterPath> painted = strokeOutline(p, style, m);
        if (painted) {
            if (!painted->isEmpty())
                addPathShape(*painted, nullptr, c, m, false);
            return;
        }
    }
    const QPainterPath outline = pathToPainterPath(p, m, true);
    addPathShape(outline, style, c, m, true);
}

void SplashQPainter::addPathShape(const QPainterPath& source, const StrokeStyle* style,
                                  const QColor& color, matrix m, bool stroke)
{
    if (!m_document)
        return;
    const float e = matrix_expansion(m);
    QPen pen;
    QBrush brush;
    if (stroke && style) {
        const float w = e * style->line_width;
        // Hairlines are cosmetic one-pixel pens at every zoom.
        if (w > 0.01f)
            pen.setWidthF(w);
        else
            pen.setWidthF(0.0);
        pen.setStyle(style->dash_phase == 0 && style->dash_count < 1 ? Qt::SolidLine : Qt::DotLine);
        pen.setJoinStyle(penJoin(style->line_join));
        pen.setCapStyle(penCap(style->start_cap));
        pen.setColor(color);
        brush.setStyle(Qt::NoBrush);
    } else {
        brush = QBrush(color, Qt::SolidPattern);
        pen.setStyle(Qt::NoPen);
    }
    bool none = false;
    const QPainterPath clip = objectClip(&none);
    if (none)
        return;   // wholly outside a text clip
    QPainterPath outline = source;
    pageRotatePath(m_pageHeight, m_pageWidth, m_pageRotation, outline);
    flushWaitingPixels();
    m_document->addPathShape(stroke ? style : nullptr, e, annotKey, outline, clip, brush, pen, m_pageIndex);
}

namespace {

// True when the open clips let nothing through: each has an outline of its
// own and they do not meet (an outline without area is left alone here: it
// may stand for no limit, or for a stroke's centre line).
bool clipsEverything(const QList<ClipEntry*>& clips, const QPainterPath& combined)
{
    if (clips.size() < 2 || !combined.isEmpty())
        return false;
    for (const ClipEntry* e : clips)
        if (e->outline.isEmpty())
            return false;
    return true;
}

} // namespace

QPainterPath SplashQPainter::objectClip(bool* none) const
{
    *none = false;
    if (clipsEverything(m_clipList, m_clipOutline)) {
        *none = true;
        return QPainterPath();
    }
    if (m_textAreas.isEmpty())
        return m_clipOutline;
    const QPainterPath clip = m_clipList.isEmpty() ? m_textAreaShown : m_clipOutline.intersected(m_textAreaShown);
    *none = clip.elementCount() == 0;
    return clip;
}

