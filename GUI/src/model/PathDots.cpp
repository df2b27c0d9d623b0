/*
 * Splits stroked paths into the parts that have a direction and the points that do not, and cuts
 * straight lines into dashes. One subpath scan decides what counts as a dot, so the list of dots
 * and the path stripped of them complement each other. The dash functions read a pattern by
 * parity, even entries on and odd ones off, so raw lengths must go through onOffPattern first.
 * cutDashes then walks the segments, appending to the caller's two outputs and carrying the
 * unfinished dash from one segment to the next.
 */
#include "PathDots.h"

#include "input_bounds.h"

#include <algorithm>
#include <cmath>

namespace {

// Calls visit(first, end, isDot) for each subpath [first, end) of the path.
template <typename Visit>
void forEachSubpath(const QPainterPath& path, Visit visit)
{
    const int count = path.elementCount();
    int first = 0;
    while (first < count) {
        int end = first + 1;
        while (end < count && path.elementAt(end).type != QPainterPath::MoveToElement)
            ++end;
        // A lone move has one element and fails here; the comparison below is exact, so a tiny but
        // real segment still counts as a line.
        bool dot = end - first >= 2;
        const QPainterPath::Element start = path.elementAt(first);
        for (int i = first + 1; dot && i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            dot = e.x == start.x && e.y == start.y;
        }
        visit(first, end, dot);
        first = end;
    }
}

} // namespace

void appendZeroLengthLine(QPainterPath& path)
{
    const QPointF at = path.currentPosition();
    // Any other end makes lineTo add the element; it is then moved back.
    path.lineTo(at + QPointF(1, 0));
    // Only the element's position changes, so the line stays in the path although it now ends
    // where it began.
    path.setElementPositionAt(path.elementCount() - 1, at.x(), at.y());
}

QList<QPointF> pathDots(const QPainterPath& path)
{
    QList<QPointF> dots;
    forEachSubpath(path, [&](int first, int, bool dot) {
        if (dot)
            dots.append(QPointF(path.elementAt(first)));
    });
    return dots;
}

QPainterPath pathWithoutDots(const QPainterPath& path)
{
    bool any = false;
    forEachSubpath(path, [&](int, int, bool dot) { any = any || dot; });
    if (!any)
        return path;
    QPainterPath out;
    out.setFillRule(path.fillRule());
    forEachSubpath(path, [&](int first, int end, bool dot) {
        if (dot)
            return;
        for (int i = first; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.type == QPainterPath::MoveToElement) {
                out.moveTo(e);
            } else if (e.type == QPainterPath::CurveToElement && i + 2 < end) {
                // A curve takes three elements; the two data elements are used here and then
                // skipped.
                out.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            } else if (e.type == QPainterPath::LineToElement) {
                out.lineTo(e);
            }
        }
    });
    return out;
}

QList<double> onOffPattern(const QList<double>& lengths)
{
    double total = 0;
    for (const double v : lengths) {
        if (!std::isfinite(v) || v < 0)
            return {};
        total += v;
    }
    // Finite lengths can still overflow to an infinite sum, which is refused too.
    if (!(total > 0) || !std::isfinite(total))
        return {};
    // For example, 1 2 3 becomes 1 2 3 1 2 3, so the second 1 is a gap.
    return lengths.size() % 2 == 1 ? lengths + lengths : lengths;
}

bool hasDashOfNoLength(const QList<double>& pattern)
{
    for (qsizetype i = 0; i < pattern.size(); i += 2)
        if (pattern[i] == 0)
            return true;
    return false;
}

bool cutDashes(const QPainterPath& path, const QList<double>& pattern, double phase, QPainterPath& pieces,
               QList<PointDash>& points)
{
    double total = 0;
    for (const double v : pattern)
        total += v;
    if (pattern.isEmpty() || !(total > 0))
        return false;
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).type == QPainterPath::CurveToElement)
            return false;
    // Estimates the entries walked, gaps included: a length of 100 with pattern 3 2 gives 100 / 5
    // * 2 = 40.
    if (path.length() / total * double(pattern.size()) > bounds::kMaxStrokeOutlineDashes)
        return false;
    phase = std::isfinite(phase) ? std::fmod(phase, total) : 0.0;
    if (phase < 0)
        phase += total;

    qsizetype index = 0;     // the dash the walk is in
    double left = 0;         // of it, still to go
    const auto restart = [&]() {
        index = 0;
        left = pattern[0];
        double skip = phase;
        // With pattern 3 2, a phase of -1 has become 4: the skip passes the 3, and 1 of the gap
        // remains. At phase 0 nothing is skipped, so a leading dash of no length is kept.
        while (skip > 0 && skip >= left) {
            skip -= left;
            index = (index + 1) % pattern.size();
            left = pattern[index];
        }
        left -= skip;
    };
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            current = e;
            restart();
            continue;
        }
        const QPointF from = current, to = e;
        current = to;
        const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
        // Without a length there is no direction to divide out, and the dash state stays
        // untouched.
        if (!(length > 0))
            continue;
        const QPointF direction = (to - from) / length;
        double at = 0;
        while (at < length) {
            const bool on = index % 2 == 0;
            if (on && left == 0) {
                points.append({from + direction * at, direction});
            } else if (on) {
                const double end = std::min(length, at + left);
                pieces.moveTo(from + direction * at);
                pieces.lineTo(from + direction * end);
            }
            const double rest = length - at;
            // On a line of length 7, pattern 3 2 draws 0 to 3 and 5 to 7, leaving 1 of the dash
            // for the next segment. When both are equal, the next entry waits for the following
            // segment and takes its direction.
            if (left >= rest) {
                left -= rest;
                at = length;
            } else {
                at += left;
                left = 0;
            }
            if (left <= 0) {
                index = (index + 1) % pattern.size();
                left = pattern[index];
            }
        }
    }
    return true;
}
