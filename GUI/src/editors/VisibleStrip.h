#pragma once
// Keeping a movable window within reach: its title strip (the top rows it
// is dragged by) must stay on what the user can see, so a window dragged or
// resized past every screen edge can always be taken back.
//
// Plain geometry: every rectangle is in one coordinate system (the
// window's parent, or the desktop for a top-level window).

#include <QList>
#include <QRect>

// The top-left corner for `frame` that keeps its strip (the full width,
// `stripHeight` rows from the top) wholly inside the union of
// `visibleAreas`. A frame whose strip already is stays where it is;
// otherwise it moves the shortest way into one area. A strip wider than
// that area is aligned with the area's left edge. No areas: unchanged.
QPoint placeWithVisibleStrip(const QRect& frame, int stripHeight, const QList<QRect>& visibleAreas);
