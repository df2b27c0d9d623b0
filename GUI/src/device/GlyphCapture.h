#pragma once
// The outline of a drawing, gathered instead of drawn: while a capture is
// open on the device (SplashQPainter::beginGlyphCapture), every fill, stroke
// and stencil adds the area it would paint to the capture's outline, in the
// user space of the drawing, cut by the clips the drawing set; nothing
// becomes an object. This is how the procedures of a Type 3 font become the
// glyphs of a font of outlines.
//
// The outline is filled by the non-zero rule, and the contours of every
// part turn so that no part takes area from another: the outline covers
// the union of what the parts paint.
//
// What an outline cannot stand for makes the capture unusable: an image
// other than a stencil, a shading, a soft mask, a transparency group, text,
// a pattern cell, a clip made of a stencil or a stroke, and, for a drawing
// that paints in its own colours, a paint other than the one it started
// with (the text colour): another colour space, another colour in it, or
// an opacity below full. A capture past its bounds (the points an outline
// glyph may hold, the pixels a stencil may have, the work it may do) is
// unusable too.

#include "geometry.h"
#include "path.h"
#include "stroke_style.h"

#include <QList>
#include <QPainterPath>

#include <cstdint>
#include <limits>

struct colorspace;
struct pixmap;

class GlyphCapture {
public:
    // `textColour` is the paint space the drawing starts with, standing for
    // the colour it is shown in. With `ownColours` a paint in any other
    // space makes the capture unusable; without, every paint stands for the
    // text colour. `clockwise`: outer contours turn clockwise with y up in
    // the drawing's space (else counterclockwise: for a space whose y the
    // outline's reader turns over).
    // `workLimit`: the work (see work()) past which the capture becomes
    // unusable.
    GlyphCapture(const colorspace* textColour, bool ownColours, bool clockwise = true,
                 std::int64_t workLimit = std::numeric_limits<std::int64_t>::max())
        : m_textColour(textColour), m_ownColours(ownColours), m_clockwise(clockwise), m_workLimit(workLimit)
    {
        m_outline.setFillRule(Qt::WindingFill);
    }

    // `colour` (the components of cs, null for none) and `alpha` are the
    // paint's; a drawing in its own colours keeps the capture usable only
    // while they are the starting ones (components 0, full opacity).
    void fill(const path* p, int evenOdd, matrix ctm, const colorspace* cs, const float* colour = nullptr,
              float alpha = 1.0f);
    void stroke(const path* p, const StrokeStyle* style, matrix ctm, const colorspace* cs,
                const float* colour = nullptr, float alpha = 1.0f);
    // An alpha-only pixmap placed by the unit square under ctm: the pixels of
    // alpha 128 or more.
    void stencil(const pixmap* mask, matrix ctm, const colorspace* cs, const float* colour = nullptr,
                 float alpha = 1.0f);
    void clip(const path* p, int evenOdd, matrix ctm);
    // A push that cannot be gathered (its pop is still counted).
    void refusePush();
    void pop();
    // Anything else that would have drawn.
    void refuse() { m_usable = false; }

    bool usable() const { return m_usable; }
    // True once a stroke was gathered: the glyph then paints in the stroke
    // colour too, which its outline alone does not say.
    bool stroked() const { return m_stroked; }
    // The parts of the pen a stroke took from the state the drawing started
    // with rather than set itself (PenInherited bits). Such a part is marked
    // by a negative value in that state (a width, caps, join or dash count
    // of -1) and stroked as the default pen has it (width 1, butt caps,
    // miter join, solid): the outline stands for the glyph only where the
    // run's pen has those values.
    enum PenInherited { InheritsWidth = 1, InheritsCaps = 2, InheritsJoin = 4, InheritsDash = 8 };
    int inheritedPen() const { return m_inheritedPen; }
    // Work done so far: points gathered and contours compared, one unit
    // each.
    std::int64_t work() const { return m_work; }
    // The gathered outline, non-zero filled.
    const QPainterPath& outline() const { return m_outline; }

private:
    void add(QPainterPath area);
    bool paintAccepted(const colorspace* cs, const float* colour, float alpha);
    void count(std::int64_t units);

    const colorspace* m_textColour;
    bool m_ownColours;
    bool m_clockwise;
    bool m_usable = true;
    bool m_stroked = false;
    int m_inheritedPen = 0;
    std::int64_t m_workLimit;
    std::int64_t m_work = 0;
    QPainterPath m_outline;
    // One entry per push: the clip in force after it (empty: no clip).
    struct Clip {
        QPainterPath area;
        bool clips = false;
    };
    QList<Clip> m_clips;
};

// The contours of `area` turned so that the non-zero rule fills what its own
// fill rule fills, each outer contour clockwise with y up (counterclockwise
// when `clockwise` is false) and each hole the other way: an even-odd area
// by how deep each contour lies in the others, a non-zero one as a whole by
// the sign of its area.
// `work`, when given, receives the contour pairs compared.
QPainterPath nonZeroContours(const QPainterPath& area, bool clockwise = true, std::int64_t* work = nullptr);
