#pragma once
// What a page needs of widgets that live above the document model: the
// scroll area that holds the pages (note connector overlay, point mapping)
// and the attachments panel (AttachmentsPanel.h). The owners implement these and register the
// scroll area once at start-up, before any page exists.

#include "AttachmentsPanel.h"

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

class PageScrollArea {
public:
    virtual ~PageScrollArea() = default;
    // The widget whose coordinates note popups and connectors use.
    virtual QWidget* areaWidget() = 0;
    // The part of areaWidget in which the pages show, in its coordinates.
    // By default the whole of it.
    virtual QRect pageViewRect();
    // Shows or hides the part of a note connector drawn over the viewport.
    virtual void setHighlight(bool on) = 0;
    // Stores the connector wedge (apex in area coordinates, popup corners,
    // colour) and shows it.
    virtual void setHighlightShape(const QPoint& apex, int left, int top, int right, int bottom,
                                   const QColor& colour) = 0;
};

// The one scroll area of the process; null until the main window sets it.
PageScrollArea* pageScrollArea();
void setPageScrollArea(PageScrollArea* area);

