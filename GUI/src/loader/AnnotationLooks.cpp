// Looks of annotations without an appearance: each kind as a few path
// operators over the annotation's own geometry, in its own colours.

#include "AnnotationLooks.h"

#include "input_bounds.h"

#include <QLatin1String>

#include <algorithm>
#include <cmath>

namespace {

// A number as content syntax: finite, at most four decimals, no exponent.
QByteArray num(float v)
{
    if (!std::isfinite(v))
        v = 0;
    QByteArray s = QByteArray::number(double(v), 'f', 4);
    while (s.contains('.') && (s.endsWith('0') || s.endsWith('.')))
        s.chop(1);
    return s == "-0" ? QByteArray("0") : s;
}

// The colour operator for `c` (g, rg or k; upper case for stroking); empty
// for no colour.
QByteArray colourOp(const QVector<float>& c, bool stroke)
{
    QByteArray op;
    if (c.size() == 1)
        op = stroke ? "G" : "g";
    else if (c.size() == 3)
        op = stroke ? "RG" : "rg";
    else if (c.size() == 4)
        op = stroke ? "K" : "k";
    else
        return {};
    QByteArray out;
    for (float v : c)
        out += num(std::clamp(v, 0.0f, 1.0f)) + ' ';
    return out + op + '\n';
}

struct Point {
    float x, y;
};

Point lerp(Point a, Point b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
float distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

QByteArray moveTo(Point p) { return num(p.x) + ' ' + num(p.y) + " m\n"; }
QByteArray lineTo(Point p) { return num(p.x) + ' ' + num(p.y) + " l\n"; }

// A quadrilateral of /QuadPoints as readers take it: the first two corners
// along the top, the last two along the bottom.
struct Quad {
    Point topLeft, topRight, bottomLeft, bottomRight;
    float height() const { return distance(lerp(topLeft, topRight, 0.5f), lerp(bottomLeft, bottomRight, 0.5f)); }
};

QVector<Quad> quadsOf(const AnnotationLookInput& in, int& budget)
{
    QVector<Quad> quads;
    for (qsizetype i = 0; i + 8 <= in.quadPoints.size() && budget >= 4; i += 8, budget -= 4) {
        const float* q = in.quadPoints.constData() + i;
        quads.append(Quad{{q[0], q[1]}, {q[2], q[3]}, {q[4], q[5]}, {q[6], q[7]}});
    }
    if (quads.isEmpty() && in.quadPoints.isEmpty())
        quads.append(Quad{{in.rect[0], in.rect[3]}, {in.rect[2], in.rect[3]}, {in.rect[0], in.rect[1]},
                      {in.rect[2], in.rect[1]}});
    return quads;
}

// The pen: width, dashes, and the stroke colour; empty when nothing strokes.
QByteArray penOf(const AnnotationLookInput& in)
{
    const QByteArray colour = colourOp(in.color, true);
    if (colour.isEmpty() || !(in.borderWidth > 0))
        return {};
    QByteArray out = colour + num(in.borderWidth) + " w\n";
    if (!in.dash.isEmpty()) {
        out += '[';
        for (float d : in.dash)
            out += num(d) + ' ';
        out += "] 0 d\n";
    }
    return out;
}

// The rectangle a Square or Circle draws in: /Rect less /RD, less half the
// border so the stroke stays inside.
void innerBox(const AnnotationLookInput& in, float box[4])
{
    const float half = in.borderWidth > 0 && !in.color.isEmpty() ? in.borderWidth / 2 : 0;
    box[0] = in.rect[0] + in.rectInset[0] + half;
    box[1] = in.rect[1] + in.rectInset[1] + half;
    box[2] = in.rect[2] - in.rectInset[2] - half;
    box[3] = in.rect[3] - in.rectInset[3] - half;
}

// Fill with the interior colour and stroke with the pen, whichever the
// annotation has.
QByteArray paintClosed(const QByteArray& outline, const AnnotationLookInput& in)
{
    const QByteArray fill = colourOp(in.interior, false);
    const QByteArray pen = penOf(in);
    if (fill.isEmpty() && pen.isEmpty())
        return {};
    return fill + pen + outline + (fill.isEmpty() ? "S\n" : pen.isEmpty() ? "f\n" : "B\n");
}

QByteArray ellipse(const float box[4])
{
    // Four cubic arcs; k is the control distance of a quarter circle.
    const float k = 0.5523f;
    const float cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    const float rx = (box[2] - box[0]) / 2, ry = (box[3] - box[1]) / 2;
    auto c = [](float x1, float y1, float x2, float y2, float x3, float y3) {
        return num(x1) + ' ' + num(y1) + ' ' + num(x2) + ' ' + num(y2) + ' ' + num(x3) + ' ' + num(y3) + " c\n";
    };
    QByteArray out = moveTo({cx + rx, cy});
    out += c(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    out += c(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    out += c(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    out += c(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    return out + "h\n";
}

QByteArray polyline(const QVector<float>& xy, int& budget, bool close)
{
    QByteArray out;
    for (qsizetype i = 0; i + 2 <= xy.size() && budget > 0; i += 2, --budget)
        out += i == 0 ? moveTo({xy[i], xy[i + 1]}) : lineTo({xy[i], xy[i + 1]});
    if (!out.isEmpty() && close)
        out += "h\n";
    return out;
}

// A line along each quadrilateral at `along` of its height from the bottom
// (0 underlines, 0.5 strikes out), a fourteenth of the height wide; wavy
// for a squiggle.
QByteArray textMarkupLines(const AnnotationLookInput& in, float along, bool wavy, int& budget)
{
    const QByteArray colour = colourOp(in.color, true);
    if (colour.isEmpty())
        return {};
    QByteArray out;
    for (const Quad& q : quadsOf(in, budget)) {
        const float h = q.height();
        if (!(h > 0))
            continue;
        const float width = h / 14;
        // From the bottom edge towards the top, by the fraction asked (the
        // underline sits half its width above the bottom edge).
        const float lift = along > 0 ? along : width / 2 / h;
        const Point from = lerp(q.bottomLeft, q.topLeft, lift), to = lerp(q.bottomRight, q.topRight, lift);
        out += colour + num(width) + " w\n";
        if (!wavy) {
            out += moveTo(from) + lineTo(to) + "S\n";
            continue;
        }
        // A zigzag a sixth of the height high, with a step of the same.
        const float length = distance(from, to);
        const int steps = std::clamp(int(length / (h / 6)), 1, std::max(1, budget));
        budget -= steps;
        const Point up = {(q.topLeft.x - q.bottomLeft.x) / h * (h / 6), (q.topLeft.y - q.bottomLeft.y) / h * (h / 6)};
        out += moveTo(from);
        for (int i = 1; i <= steps; ++i) {
            Point p = lerp(from, to, float(i) / float(steps));
            if (i % 2)
                p = {p.x + up.x, p.y + up.y};
            out += lineTo(p);
        }
        out += "S\n";
    }
    return out;
}

// A note: a folded sheet with three lines of writing, in the annotation's
// colour (yellow without one), at the top left of its rectangle.
QByteArray noteIcon(const AnnotationLookInput& in)
{
    QByteArray fill = colourOp(in.color, false);
    if (fill.isEmpty())
        fill = "1 1 0 rg\n";
    const float side = std::min({20.0f, in.rect[2] - in.rect[0], in.rect[3] - in.rect[1]});
    if (!(side > 2))
        return {};
    const float x0 = in.rect[0] + 0.5f, y1 = in.rect[3] - 0.5f, s = side - 1;
    const float x1 = x0 + s, y0 = y1 - s, fold = s / 4;
    QByteArray out = fill + "0 G 1 w 1 j\n";
    out += moveTo({x0, y1}) + lineTo({x1, y1}) + lineTo({x1, y0 + fold}) + lineTo({x1 - fold, y0}) + lineTo({x0, y0})
        + "h B\n";
    out += moveTo({x1, y0 + fold}) + lineTo({x1 - fold, y0 + fold}) + lineTo({x1 - fold, y0}) + "S\n";
    for (int i = 1; i <= 3; ++i) {
        const float y = y1 - s * float(i) / 4.5f;
        out += moveTo({x0 + s * 0.15f, y}) + lineTo({x1 - s * 0.15f, y}) + "S\n";
    }
    return out;
}

// A caret: two curves meeting at the top middle of the rectangle, filled.
QByteArray caret(const AnnotationLookInput& in)
{
    const QByteArray fill = colourOp(in.color, false);
    if (fill.isEmpty())
        return {};
    const float x0 = in.rect[0], y0 = in.rect[1], x1 = in.rect[2], y1 = in.rect[3];
    const float mx = (x0 + x1) / 2, w = x1 - x0;
    auto c = [](Point a, Point b, Point e) {
        return num(a.x) + ' ' + num(a.y) + ' ' + num(b.x) + ' ' + num(b.y) + ' ' + num(e.x) + ' ' + num(e.y) + " c\n";
    };
    QByteArray out = fill + moveTo({x0, y0});
    out += c({mx - w * 0.1f, y0}, {mx, y1 - (y1 - y0) * 0.3f}, {mx, y1});
    out += c({mx, y1 - (y1 - y0) * 0.3f}, {mx + w * 0.1f, y0}, {x1, y0});
    return out + "h f\n";
}

} // namespace

QByteArray annotationLookContent(const AnnotationLookInput& in)
{
    int budget = bounds::kMaxAnnotationLookPoints;
    const QString& k = in.subtype;
    QByteArray body;
    if (k == QLatin1String("Highlight")) {
        const QByteArray fill = colourOp(in.color, false);
        if (fill.isEmpty())
            return {};
        for (const Quad& q : quadsOf(in, budget))
            body += moveTo(q.topLeft) + lineTo(q.topRight) + lineTo(q.bottomRight) + lineTo(q.bottomLeft) + "h\n";
        if (!body.isEmpty())
            body = fill + body + "f\n";
    } else if (k == QLatin1String("Underline")) {
        body = textMarkupLines(in, 0, false, budget);
    } else if (k == QLatin1String("StrikeOut")) {
        body = textMarkupLines(in, 0.5f, false, budget);
    } else if (k == QLatin1String("Squiggly")) {
        body = textMarkupLines(in, 0, true, budget);
    } else if (k == QLatin1String("Line")) {
        const QByteArray pen = penOf(in);
        if (!pen.isEmpty() && in.line.size() >= 4)
            body = pen + moveTo({in.line[0], in.line[1]}) + lineTo({in.line[2], in.line[3]}) + "S\n";
    } else if (k == QLatin1String("Square") || k == QLatin1String("Circle")) {
        float box[4];
        innerBox(in, box);
        if (box[2] > box[0] && box[3] > box[1]) {
            const QByteArray outline = k == QLatin1String("Circle")
                                           ? ellipse(box)
                                           : num(box[0]) + ' ' + num(box[1]) + ' ' + num(box[2] - box[0]) + ' '
                                                 + num(box[3] - box[1]) + " re\n";
            body = paintClosed(outline, in);
        }
    } else if (k == QLatin1String("Polygon")) {
        const QByteArray outline = polyline(in.vertices, budget, true);
        if (!outline.isEmpty())
            body = paintClosed(outline, in);
    } else if (k == QLatin1String("PolyLine")) {
        const QByteArray pen = penOf(in);
        const QByteArray outline = polyline(in.vertices, budget, false);
        if (!pen.isEmpty() && !outline.isEmpty())
            body = pen + outline + "S\n";
    } else if (k == QLatin1String("Ink")) {
        const QByteArray pen = penOf(in);
        if (pen.isEmpty())
            return {};
        QByteArray strokes;
        for (const QVector<float>& path : in.ink) {
            if (budget <= 0)
                break;
            // A path of one point is a dot: the round cap draws it.
            QVector<float> xy = path;
            if (xy.size() == 2)
                xy << xy[0] << xy[1];
            strokes += polyline(xy, budget, false);
        }
        if (!strokes.isEmpty())
            body = pen + "1 J 1 j\n" + strokes + "S\n";
    } else if (k == QLatin1String("Caret")) {
        body = caret(in);
    } else if (k == QLatin1String("Text")) {
        body = noteIcon(in);
    }
    return body.isEmpty() ? body : "q\n" + body + "Q\n";
}
