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
#include <QPainterPath>
#include <QList>
#include <QRect>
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

// Paints one object at its display rectangle on a page shown at pageZoom,
// under its own clip (paths, text and pictures take one; the painter comes
// without a clip of its own). `rect` comes in as the object's display
// rectangle; for form fields it leaves as the box inside the border that
// was drawn.
void paintPageObject(QPainter& painter, const PdfShape& shape, double pageZoom, const PagePaintSettings& settings,
                     QRectF& rect);

// Paints a page's objects one after another, each as paintPageObject paints
// it, pixel for pixel, with the clips set fewer times: a run of consecutive
// objects under one clip (objects loaded under one clip share its record,
// and clips of a few elements that are equal count as one) has it set once;
// a clip that is a rectangle on whole device pixels is set as a clip
// rectangle; an object that lies wholly inside its clip is painted without
// it, one wholly outside is not painted. Between calls the painter carries
// the clip of the run (in a save of its own): call finish() before painting
// anything else on it. The painter comes without a clip of its own.
class PageObjectPainter {
public:
    PageObjectPainter(QPainter& painter, double pageZoom, const PagePaintSettings& settings);
    ~PageObjectPainter() { finish(); }
    PageObjectPainter(const PageObjectPainter&) = delete;
    PageObjectPainter& operator=(const PageObjectPainter&) = delete;

    // As paintPageObject.
    void paint(const PdfShape& shape, QRectF& rect);
    // Ends the run: the painter is back in the state it came in.
    void finish();

private:
    void startRun(const PdfShape& shape);
    void clipOn();

    QPainter& m_painter;
    double m_pageZoom;
    const PagePaintSettings m_settings;
    // Display units to one device pixel; 0 when the device turns or shears
    // (then clips are set as paths and objects are not tested against them).
    double m_pixel = 0;
    // The run: its clip as the objects keep it, at the zoom it is shown at.
    bool m_inRun = false;
    QPainterPath m_record;
    double m_recordZoom = 0;
    QPainterPath m_shown;      // display clip
    QRectF m_shownBounds;      // around m_shown
    bool m_isRect = false;     // m_shown is m_rect
    QRect m_rect;
    bool m_saved = false;      // the painter was saved and given the clip
    bool m_clipping = false;   // ... and its clip is on
};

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
