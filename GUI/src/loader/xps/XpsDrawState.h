#pragma once
// The output end of XPS page reading: what the page interpreter draws becomes
// editable page objects of the Document (paths, text runs with their fonts
// registered, images; gradients rendered into pictures), and the clip stack
// in force is attached to them.
//
// Units: the interpreter works in XPS units (1/96 inch); everything handed to
// the Document is in points, scaled by 72/96 here and nowhere else.
//
// Threads: used by the XPS loader thread only, between reset() and the page's
// hand-over; it calls the Document's builders, which append to the loader's
// build target for that page.

#include "colorspace.h"
#include "geometry.h"
#include "path.h"
#include "stroke_style.h"
#include "text_span.h"

#include <QImage>
#include <QList>
#include <QPainterPath>

class DocumentModel;

// One gradient ready to paint: the colour table over the parameter 0..1 and
// the geometry in gradient space (which `transform` maps to XPS page space).
struct XpsGradient {
    bool radial = false;
    // Axial: x0 y0 -> x1 y1. Radial: from the circle (x0, y0, 0) to the
    // circle (x1, y1, r1).
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, r1 = 0;
    matrix transform = matrix_identity;
    // RGBA in 0..1, entry i for the parameter i / 255.
    float table[256][4] = {};
};

class XpsDrawState {
public:
    XpsDrawState();

    // XPS units to points.
    static constexpr double kScale = 72.0 / 96.0;

    void setDocument(DocumentModel* document) { m_document = document; }
    DocumentModel* document() const { return m_document; }

    // Starts a page: its objects go to page `pageIndex`, whose size in
    // points is given (gradients are cut to it); the clip stack is emptied.
    void reset(int pageIndex, double pageWidth, double pageHeight);
    int pageIndex() const { return m_pageIndex; }

    // Clip levels, pushed and popped in pairs by the interpreter.
    void pushClip(const path* p, bool evenOdd, matrix ctm);
    void popClip();
    int clipDepth() const { return int(m_clipStack.size()); }
    // True when levels are in force whose intersection is empty: nothing
    // drawn now can show, so nothing is added.
    bool clippedAway() const { return m_clippedAway; }
    const QPainterPath& clipPath() const { return m_clipPath; }

    // Colours come as a colour space and its components; alpha 0 adds
    // nothing.
    void fillPath(const path* p, bool evenOdd, matrix ctm, const colorspace* cs, const float* components,
                  float alpha);
    void strokePath(const path* p, const StrokeStyle& style, matrix ctm, const colorspace* cs,
                    const float* components, float alpha);
    // The image fills the bounding box of the unit square under
    // imageMatrix (XPS page space).
    void addImage(const QImage& image, matrix imageMatrix);
    // Paints the gradient over `area` (XPS page space) cut to the clip in
    // force and to the page, one pixel per point, at most
    // bounds::kMaxXpsGradientPixels pixels.
    void fillWithGradient(const XpsGradient& gradient, rect area);
    // One text run per line of the span: a glyph moved off the baseline
    // (by its vertical offset, as a run that goes on on the next line is
    // written) starts a run of its own.
    void addGlyphs(const text_span* span, matrix ctm, const colorspace* cs, const float* components, float alpha);

private:
    void addGlyphLine(const text_span* span, matrix ctm, const colorspace* cs, const float* components, float alpha);
    QPainterPath toPage(const path* p, matrix ctm) const;
    QRectF pageRect() const;

    DocumentModel* m_document = nullptr;
    int m_pageIndex = 0;
    double m_pageWidth = 0, m_pageHeight = 0;
    // Per level: the combined clip in force with it and whether that is
    // empty; the combined clip of the innermost level is the one in force.
    struct ClipLevel {
        QPainterPath combined;
        bool clippedAway;
    };
    QList<ClipLevel> m_clipStack;
    QPainterPath m_clipPath;
    bool m_clippedAway = false;
};
