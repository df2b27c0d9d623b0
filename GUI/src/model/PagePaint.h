#pragma once
// Painting a page's objects: what the page view shows of them and what
// thumbnails, printing, image export and the headless render draw. Objects
// are drawn at their display rectangles, that is at the zoom the page and its
// objects were last given (PageModel::applyZoom); no view state (selection,
// hover, gestures) is drawn here. Pictures that keep to the axes are drawn
// on whole device pixels, at least one each way, so that a rule drawn as a
// thin picture shows at every zoom.
//
// The painters read the page and its objects; paintPageImage and
// renderPageAtZoom also bring text bounds up to date and (renderPageAtZoom)
// change the page's zoom for the paint and restore it. GUI thread only, on a
// page the loader has handed over.

#include "PdfShape.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QVector>

class PageModel;
class QPainter;

struct PagePaintSettings {
    // Smooth edges and smooth picture scaling; off draws with hard pixels.
    bool antialiasing = true;
    // Form fields and links are filled with the highlight colours (the second
    // for required fields) instead of their own fill.
    bool highlightFields = false;
    QColor highlightColor;
    QColor requiredHighlightColor;
};

// Paints one object at its display rectangle on a page shown at pageZoom.
// `rect` comes in as the object's display rectangle; for form fields it
// leaves as the box inside the border that was drawn.
void paintPageObject(QPainter& painter, const PdfShape& shape, double pageZoom, const PagePaintSettings& settings,
                     QRectF& rect);

// The display rectangles of the page's highlight annotations.
QVector<QRectF> highlightRects(const QList<PdfShape>& shapes);
// True when the interior of r meets the interior of one of the rectangles
// (touching edges do not count): text under a highlight is painted after
// everything else so that it stays readable on top of the markup.
bool overlapsAny(const QRectF& r, const QVector<QRectF>& rects);

// Recomputes the bounds of text objects whose text changed.
void measureDirtyText(PageModel& page);

// The page's objects at the page's zoom in a new white image of the page's
// size in display pixels, highlights included, text under a highlight last.
// With maxSide above 0 the image is scaled (smoothly, keeping proportions)
// so that its longer side is maxSide. `format` is the image's format
// (Invalid: premultiplied ARGB32, the painters' fastest). A null image when
// the page is too large to render.
QImage paintPageImage(PageModel& page, int maxSide, const PagePaintSettings& settings,
                      QImage::Format format = QImage::Format_Invalid);

// paintPageImage at `zoom` display pixels per page unit, full size: the page
// takes that zoom for the paint and its own zoom back afterwards.
QImage renderPageAtZoom(PageModel& page, double zoom, const PagePaintSettings& settings,
                        QImage::Format format = QImage::Format_Invalid);
