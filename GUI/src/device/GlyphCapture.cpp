// Gathering a drawing's painted area as an outline (GlyphCapture.h).
#include "GlyphCapture.h"

#include "DeviceConvert.h"
#include "FontSubsetOutline.h"
#include "input_bounds.h"
#include "pixmap.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Twice the signed area of a closed polygon: positive when it turns
// counterclockwise with y up.
double signedArea(const QPolygonF& polygon)
{
    // Shoelace sum with the index wrapped, so an open point list is closed by its last edge. The
    // unit square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2; an empty polygon gives 0.
    double sum = 0;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

// Each subpath of `area` as a path of its own.
QList<QPainterPath> contoursOf(const QPainterPath& area)
{
    QList<QPainterPath> parts;
    const int n = area.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = area.elementAt(i);
        if (e.isMoveTo()) {
            parts.append(QPainterPath(QPointF(e.x, e.y)));
        } else if (parts.isEmpty()) {
            continue;
        } else if (e.isLineTo()) {
            parts.last().lineTo(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < n) {
            // Qt stores a cubic as three elements, the first control point here and two data
            // elements after it. The bound keeps both reads inside the path, and the index then
            // skips them.
            const QPainterPath::Element c2 = area.elementAt(i + 1);
            const QPainterPath::Element end = area.elementAt(i + 2);
            parts.last().cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
            i += 2;
        }
    }
    return parts;
}

// A paint under a matrix that fails this test adds nothing and leaves the capture usable; a clip
// under one makes it unusable.
bool finiteMatrix(matrix m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f);
}

QTransform toTransform(matrix m)
{
    return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
}

Qt::PenCapStyle capOf(int cap)
{
    return cap == 1 ? Qt::RoundCap : cap == 2 ? Qt::SquareCap : Qt::FlatCap;
}

// The SVG miter falls back to a bevel past its limit, where Qt::MiterJoin would cut the point
// short.
Qt::PenJoinStyle joinOf(int join)
{
    return join == 1 ? Qt::RoundJoin : join == 2 ? Qt::BevelJoin : Qt::SvgMiterJoin;
}

} // namespace

// Works in two passes: the first flattens each contour to a polygon and measures its area, the
// second decides contour by contour whether to reverse it. The curves themselves go to the result,
// not the flattened polygons.
QPainterPath nonZeroContours(const QPainterPath& area, bool clockwise, std::int64_t* work)
{
    const QList<QPainterPath> parts = contoursOf(area);
    QList<QPolygonF> polygons;
    QList<double> areas;
    polygons.reserve(parts.size());
    areas.reserve(parts.size());
    double total = 0;
    for (const QPainterPath& part : parts) {
        polygons.append(part.toFillPolygon());
        areas.append(signedArea(polygons.last()));
        total += areas.last();
    }
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    // With y up a clockwise contour has a negative area.
    const double outer = clockwise ? -1.0 : 1.0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool reverse;
        if (area.fillRule() == Qt::WindingFill) {
            // The same answer for every contour, so their turns relative to each other, and with
            // them the holes, survive. Doubled areas 200 and -50 total 150: with `clockwise` set,
            // both contours are reversed.
            reverse = total * outer < 0;
        } else {
            // An even-odd area: a contour inside an odd number of others is
            // a hole and turns the other way. A contour may start on another
            // one's edge (an arc joined by a line to the point before it), so
            // its depth is the one most of three of its points agree on.
            const QPolygonF& own = polygons[i];
            int odd = 0, probes = 0;
            const qsizetype n = own.size();
            for (int k = 0; k < 3 && n > 0; ++k) {
                const QPointF probe = own[(n * k) / 3];
                int depth = 0;
                for (qsizetype j = 0; j < parts.size(); ++j) {
                    if (j != i && polygons[j].containsPoint(probe, Qt::OddEvenFill))
                        ++depth;
                }
                odd += depth % 2;
                ++probes;
                // Each probe is charged for all contours, its own included, so n contours that
                // have points cost 3 * n * n, the figure add() tests beforehand.
                if (work)
                    *work += parts.size();
            }
            // Two of three probes decide. With `clockwise` set, a counterclockwise square inside
            // another has three odd probes: it is a hole and stays as it is, while the outer one
            // is reversed.
            const bool hole = probes > 0 && 2 * odd > probes;
            const double wanted = hole ? -outer : outer;
            reverse = areas[i] * wanted < 0;
        }
        out.addPath(reverse ? parts[i].toReversed() : parts[i]);
    }
    return out;
}

// Colour spaces are compared by pointer, and a missing colour counts as component 0. A refused
// paint makes the whole capture unusable, not just its own part.
bool GlyphCapture::paintAccepted(const colorspace* cs, const float* colour, float alpha)
{
    if (!m_ownColours)
        return true;
    const bool start = cs == m_textColour && (!colour || colour[0] == 0.0f) && !(alpha < 1.0f);
    if (!start)
        m_usable = false;
    return start;
}

// Work equal to the limit still passes. Once lowered, m_usable is not raised again, so callers
// test it after counting.
void GlyphCapture::count(std::int64_t units)
{
    m_work += units;
    if (m_work > m_workLimit)
        m_usable = false;
}

// Every fill, stroke and stencil ends here. The cheap checks come before the clipping and the
// contour comparison, so an oversized area is refused before the costly steps.
void GlyphCapture::add(QPainterPath area)
{
    if (!m_usable || area.isEmpty())
        return;
    // Past the points one glyph may hold, nothing more is worked out.
    count(area.elementCount());
    if (!m_usable || size_t(area.elementCount()) > bounds::kMaxSubsetGlyphPoints) {
        m_usable = false;
        return;
    }
    if (!m_clips.isEmpty() && m_clips.last().clips)
        area = area.intersected(m_clips.last().area);
    // The rule is read after clipping, since the clipped path is the one turned. For 100 contours
    // the estimate is 3 * 100 * 100 = 30000 units on top of the work so far.
    if (area.fillRule() == Qt::OddEvenFill) {
        int contours = 0;
        for (int i = 0; i < area.elementCount(); ++i)
            contours += area.elementAt(i).isMoveTo() ? 1 : 0;
        // The contours are compared pair by pair: the work is known before.
        if (contours > bounds::kMaxType3EvenOddContours
            || m_work + 3 * std::int64_t(contours) * contours > m_workLimit) {
            m_usable = false;
            return;
        }
    }
    std::int64_t compared = 0;
    m_outline.addPath(nonZeroContours(area, m_clockwise, &compared));
    count(compared);
    // The earlier test bounds one area; this one bounds the sum of all parts gathered.
    if (size_t(m_outline.elementCount()) > bounds::kMaxSubsetGlyphPoints)
        m_usable = false;
}

// The paint is judged before the matrix, so a refused colour spoils the capture even under a
// matrix that would have drawn nothing.
void GlyphCapture::fill(const path* p, int evenOdd, matrix ctm, const colorspace* cs, const float* colour,
                        float alpha)
{
    if (!m_usable || !paintAccepted(cs, colour, alpha) || !finiteMatrix(ctm))
        return;
    QPainterPath area = pathToPainterPath(p, ctm);
    area.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    add(area);
}

void GlyphCapture::stroke(const path* p, const StrokeStyle* style, matrix ctm, const colorspace* cs,
                          const float* colour, float alpha)
{
    if (!m_usable || !paintAccepted(cs, colour, alpha) || !finiteMatrix(ctm))
        return;
    if (!style) {
        m_usable = false;
        return;
    }
    // What the drawing did not set itself is stroked as the default pen.
    StrokeStyle pen = *style;
    // Only exactly -1 means inherited; other negative widths fail the width test below.
    if (pen.line_width == -1.0f) {
        pen.line_width = 1.0f;
        m_inheritedPen |= InheritsWidth;
    }
    // One unset cap resets all three, even those the drawing did set.
    if (pen.start_cap < 0 || pen.end_cap < 0 || pen.dash_cap < 0) {
        pen.start_cap = pen.end_cap = pen.dash_cap = 0;
        m_inheritedPen |= InheritsCaps;
    }
    if (pen.line_join < 0) {
        pen.line_join = 0;
        m_inheritedPen |= InheritsJoin;
    }
    if (pen.dash_count < 0) {
        pen.dash_count = 0;
        m_inheritedPen |= InheritsDash;
    }
    style = &pen;
    // A stroke of no width is a device pixel wide: no outline stands for it.
    if (!(style->line_width > 0) || !std::isfinite(style->line_width)) {
        m_usable = false;
        return;
    }
    m_stroked = true;
    QPainterPathStroker stroker;
    stroker.setWidth(style->line_width);
    stroker.setCapStyle(capOf(style->start_cap));
    stroker.setJoinStyle(joinOf(style->line_join));
    // The SVG miter join takes the limit as miter length over line width, so it is passed on
    // without the halving that Qt::MiterJoin needs.
    stroker.setMiterLimit(style->miter_limit);
    if (style->dash_count > 0) {
        QList<qreal> pattern;
        double sum = 0;
        for (int i = 0; i < style->dash_count && i < STROKE_MAX_DASHES; ++i) {
            // Qt counts dashes in pen widths: at width 2 a dash of 6 becomes 3. The floor gives a
            // zero dash a tiny length.
            const double v = std::fabs(double(style->dashes[i]));
            sum += v;
            pattern.append(std::max(v / style->line_width, 1e-3));
        }
        // Tests the lengths before the floor, so an all-zero pattern is stroked solid. An odd
        // pattern is doubled because Qt wants dash and gap pairs: [3] becomes [3, 3].
        if (sum > 0) {
            if (pattern.size() % 2 == 1)
                pattern += pattern;
            stroker.setDashPattern(pattern);
            stroker.setDashOffset(style->dash_phase / style->line_width);
        }
    }
    // Stroked in user space and mapped afterwards, so an uneven ctm also distorts the pen.
    const QPainterPath outline = toTransform(ctm).map(stroker.createStroke(pathToPainterPath(p, matrix_identity)));
    // simplified() merges overlaps and returns an even-odd path, so an unclipped stroke goes
    // through the contour limit and depth test in add().
    add(outline.simplified());
}

void GlyphCapture::stencil(const pixmap* mask, matrix ctm, const colorspace* cs, const float* colour,
                           float alpha)
{
    if (!m_usable || !paintAccepted(cs, colour, alpha) || !finiteMatrix(ctm))
        return;
    // The sides are bounded as well as the product, which is taken in 64 bits so that it cannot
    // overflow.
    if (!mask || mask->w <= 0 || mask->h <= 0 || mask->n < 1 || !mask->samples
        || mask->w > bounds::kMaxSubsetBitmapSide || mask->h > bounds::kMaxSubsetBitmapSide
        || std::int64_t(mask->w) * mask->h > bounds::kMaxType3StencilPixels) {
        m_usable = false;
        return;
    }
    // The alpha bytes as one gray plane, rows top first.
    const int w = mask->w, h = mask->h;
    // Rows are read as packed, w * n bytes each, with alpha as the last component of a pixel.
    std::vector<unsigned char> plane(size_t(w) * size_t(h));
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = mask->samples[i * size_t(mask->n) + size_t(mask->n - 1)];
    // Traced on the pixel grid with y up (the top row at h), then placed by
    // the unit square under ctm.
    const SubsetPath traced = pathFromGrayBitmap(plane.data(), w, h, w, 0, h);
    if (traced.elements.size() > bounds::kMaxSubsetGlyphPoints) {
        m_usable = false;
        return;
    }
    // Qt applies the left factor first: in an 8 by 4 mask the grid corner (8, 4) becomes (1, 1),
    // then ctm places it.
    const QTransform place = QTransform::fromScale(1.0 / w, 1.0 / h) * toTransform(ctm);
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (const SubsetPathElement& e : traced.elements) {
        const QPointF at = place.map(QPointF(e.x, e.y));
        // A move ends the contour before it; the last one is closed after the loop.
        if (e.kind == SubsetPathElement::MoveTo) {
            area.closeSubpath();
            area.moveTo(at);
        } else {
            area.lineTo(at);
        }
    }
    area.closeSubpath();
    add(area);
}

// Each entry holds the intersection with the clips around it, so add() needs only the last.
// Disjoint clips leave an empty area with `clips` true, which lets nothing through, unlike an
// entry without a clip.
void GlyphCapture::clip(const path* p, int evenOdd, matrix ctm)
{
    Clip next;
    if (finiteMatrix(ctm)) {
        QPainterPath area = pathToPainterPath(p, ctm);
        area.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        const bool inner = !m_clips.isEmpty() && m_clips.last().clips;
        next.area = inner ? m_clips.last().area.intersected(area) : area;
        next.clips = true;
    } else {
        m_usable = false;
    }
    // Appended even after a failure, so that the matching pop() removes this entry and not an
    // outer one.
    m_clips.append(next);
}

void GlyphCapture::refusePush()
{
    m_usable = false;
    // Repeats the clip in force, which keeps pushes and pops paired.
    m_clips.append(m_clips.isEmpty() ? Clip() : m_clips.last());
}

// Restores the enclosing clip; a pop with no open entry is ignored.
void GlyphCapture::pop()
{
    if (!m_clips.isEmpty())
        m_clips.removeLast();
}
