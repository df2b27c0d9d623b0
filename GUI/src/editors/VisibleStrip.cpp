/*
 * Checks the strip against the union of the visible areas and, when part of it lies outside,
 * clamps it into each area in turn and keeps the nearest result.
 */
#include "VisibleStrip.h"

#include <QRegion>

#include <algorithm>
#include <limits>

namespace {

int clampInto(int value, int low, int high)
{
    // std::clamp needs low <= high, which fails when the strip is larger than the area.
    return high < low ? low : std::clamp(value, low, high);
}

}  // namespace

QPoint placeWithVisibleStrip(const QRect& frame, int stripHeight, const QList<QRect>& visibleAreas)
{
    const QRect strip(frame.topLeft(), QSize(frame.width(), std::max(1, stripHeight)));
    QRegion visible;
    for (const QRect& area : visibleAreas)
        visible += area;
    if (visible.isEmpty() || (QRegion(strip) - visible).isEmpty())
        return frame.topLeft();

    QPoint best = frame.topLeft();
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect& area : visibleAreas) {
        if (area.isEmpty())
            continue;
        // QRect's right() is left + width - 1, hence the + 1: an area of columns 0..99 lets a
        // strip 30 wide start at 70 at most.
        const QPoint candidate(clampInto(strip.x(), area.left(), area.right() - strip.width() + 1),
                               clampInto(strip.y(), area.top(), area.bottom() - strip.height() + 1));
        const qint64 dx = candidate.x() - strip.x(), dy = candidate.y() - strip.y();
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}
