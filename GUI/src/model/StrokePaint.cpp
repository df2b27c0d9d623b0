#include "StrokePaint.h"

#include "PathDots.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The thinnest rule along a device axis, and the width of a zero-width pen,
// in pixels.
constexpr double kMinRulePixels = 1.0;
// The thinnest slanted line or curve, in pixels: about what other readers'
// anti-aliasing shows of a line thinner than that.
constexpr double kMinLinePixels = 0.25;
// How far across, in pixels, a straight segment may run over its length and
// still count as running along an axis.
constexpr double kAxisDriftPixels = 0.5;

// The least width on the device, in pixels, of a thin pen.
double leastPixels(bool alongAxis)
{
    return alongAxis ? kMinRulePixels : kMinLinePixels;
}

// `pen` at least `minPixels` wide under a device `scale`, with the dash
// pattern of `stroke` counted in its width.
QPen devicePen(QPen pen, const ShapeStroke& stroke, double scale, double minPixels)
{
    if (pen.widthF() * scale < minPixels)
        pen.setWidthF(minPixels / scale);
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

bool runsAlongAxis(const QPointF& a, const QPointF& b, const QTransform& device)
{
    const QPointF d = device.map(b) - device.map(a);
    return std::min(std::fabs(d.x()), std::fabs(d.y())) <= kAxisDriftPixels;
}

// The path's straight segments along a device axis and all its other
// segments, as two paths; a subpath whose segments change kind is cut where
// they do.
void splitByAxis(const QPainterPath& path, const QTransform& device, QPainterPath& along, QPainterPath& other)
{
    const int count = path.elementCount();
    QPointF current;
    QPainterPath* open = nullptr;   // the part whose subpath ends at `current`
    const auto part = [&](QPainterPath& p) -> QPainterPath& {
        if (open != &p) {
            p.moveTo(current);
            open = &p;
        }
        return p;
    };
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            current = e;
            open = nullptr;
            break;
        case QPainterPath::LineToElement:
            part(runsAlongAxis(current, e, device) ? along : other).lineTo(e);
            current = e;
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < count) {
                const QPointF to = path.elementAt(i + 2);
                part(other).cubicTo(e, path.elementAt(i + 1), to);
                current = to;
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

bool allAlongAxis(const QPainterPath& path, const QTransform& device)
{
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::CurveToElement || e.type == QPainterPath::CurveToDataElement)
            return false;
        if (e.type == QPainterPath::LineToElement && !runsAlongAxis(current, e, device))
            return false;
        current = e;
    }
    return true;
}

void drawWith(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    painter.setPen(pen);
    painter.drawPath(path);
}

// A pen at most a pixel wide is drawn by QPainter with one pixel of coverage
// per step along the line's longer axis, scaled by its width: a slanted line
// gets up to a third less ink than its area. Its outline filled gets the
// area.
void fillOutline(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    QPainterPathStroker stroker(pen);
    const QPainterPath outline = stroker.createStroke(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen.brush());
    painter.drawPath(outline);
    painter.setBrush(Qt::NoBrush);
}

// The dash pattern of `stroke` in page units, as a stroke walks it; empty
// for a solid stroke. A length that is not a number counts as none, a
// negative one by its size, as devicePen takes them.
QList<double> dashPattern(const ShapeStroke& stroke)
{
    QList<double> lengths;
    const int count = int(std::min<qsizetype>(std::max(stroke.dash_count, 0), stroke.dashes.size()));
    for (int i = 0; i < count; ++i)
        lengths.append(std::isfinite(stroke.dashes[i]) ? std::fabs(double(stroke.dashes[i])) : 0.0);
    return onOffPattern(lengths);
}

// Strokes a path of straight segments thinner than a pixel whose pattern
// has dashes of no length: QPainter draws a pen that thin with steps of a
// whole pixel, which turn such dashes into dashes of several pixels along
// one axis. The dashes with a length are drawn as solid lines with `pen`;
// those without are the pen's cap about their point: a disc under round
// caps, a square turned with the line under square caps, nothing under
// butt caps, `r` across from the point (the pen's own half width, not the
// rule's). False when the path is not one to cut so.
bool strokeCutDashes(QPainter& painter, const QPainterPath& path, QPen pen, const ShapeStroke& stroke, double r)
{
    const QList<double> pattern = dashPattern(stroke);
    if (!hasDashOfNoLength(pattern))
        return false;
    QPainterPath pieces;
    QList<PointDash> points;
    if (!cutDashes(path, pattern, stroke.dash_phase, pieces, points))
        return false;
    pen.setStyle(Qt::SolidLine);
    if (!pieces.isEmpty())
        drawWith(painter, pieces, pen);
    if (points.isEmpty() || pen.capStyle() == Qt::FlatCap || !(r > 0))
        return true;
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen.brush());
    for (const PointDash& p : points) {
        if (pen.capStyle() == Qt::RoundCap) {
            painter.drawEllipse(p.at, r, r);
        } else {
            const QPointF along = p.direction * r, across(-along.y(), along.x());
            painter.drawPolygon(QPolygonF{p.at - along - across, p.at + along - across, p.at + along + across,
                                          p.at - along + across});
        }
    }
    painter.setBrush(Qt::NoBrush);
    return true;
}

} // namespace

void strokeShapePath(QPainter& painter, const QPainterPath& path, const QPen& pen, const ShapeStroke& stroke)
{
    const QTransform device = painter.deviceTransform();
    const double scale = std::sqrt(std::fabs(device.determinant()));
    if (!(scale > 0) || !std::isfinite(scale)) {
        drawWith(painter, path, pen);
        return;
    }
    if (painter.brush().style() != Qt::NoBrush) {
        drawWith(painter, path, Qt::NoPen);
        painter.setBrush(Qt::NoBrush);
    }
    const QList<QPointF> dots = pathDots(path);
    const QPainterPath lines = dots.isEmpty() ? path : pathWithoutDots(path);
    const double pixels = pen.widthF() * scale;

    if (pixels > kMinRulePixels) {
        drawWith(painter, lines, devicePen(pen, stroke, scale, 0.0));
    } else if (!(pixels > 0)) {
        // A hairline: one pixel per step, as other readers draw it.
        const QPen thin = devicePen(pen, stroke, scale, kMinRulePixels);
        if (!strokeCutDashes(painter, lines, thin, stroke, thin.widthF() / 2))
            drawWith(painter, lines, thin);
    } else if (pen.style() != Qt::SolidLine || stroke.dash_count >= 1) {
        const QPen thin = devicePen(pen, stroke, scale, leastPixels(true));
        if (allAlongAxis(lines, device)) {
            const double r = devicePen(pen, stroke, scale, leastPixels(false)).widthF() / 2;
            if (!strokeCutDashes(painter, lines, thin, stroke, r))
                drawWith(painter, lines, thin);
        } else {
            fillOutline(painter, lines, devicePen(pen, stroke, scale, leastPixels(false)));
        }
    } else {
        QPainterPath along, other;
        splitByAxis(lines, device, along, other);
        if (!along.isEmpty())
            drawWith(painter, other.isEmpty() ? lines : along, devicePen(pen, stroke, scale, leastPixels(true)));
        if (!other.isEmpty())
            fillOutline(painter, along.isEmpty() ? lines : other, devicePen(pen, stroke, scale, leastPixels(false)));
    }

    // A dot is the pen's round end turned full circle; other ends have no
    // direction there and draw nothing.
    if (dots.isEmpty() || pen.capStyle() != Qt::RoundCap)
        return;
    const double r = devicePen(pen, stroke, scale, pixels > 0 ? leastPixels(false) : kMinRulePixels).widthF() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen.brush());
    for (const QPointF& at : dots)
        painter.drawEllipse(at, r, r);
}
