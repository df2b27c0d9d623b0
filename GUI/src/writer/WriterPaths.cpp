// Paths, colours and transparency in the page's content stream.
#include "QPDFWriter.h"

#include "NumberFormat.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

#include <stroke_style.h>

namespace {

// Colours, transparency and painter paths become operators appended to the current page's content
// buffer, while the graphics state objects that alpha needs are written out at once as objects of
// their own. Each page remembers the states it has and the alphas last selected, and alphaDirty
// marks that memory as no longer reliable. The colour setters leave the flag raised, so the next
// drawPath that paints selects its alpha afresh. A q from save or from a clip stays open until a Q
// is written, which drawPath does on request.
void appendComponents(PageContentBuffer& page, const QColor& c)
{
    page << c.redF() << c.greenF() << c.blueF();
}

} // namespace

void QPDFWriter::save()
{
    *currentPage << "q\n";
}

// Looks for a state of this page with the same two alphas before making one. Exact comparison of
// the doubles works because equal integers divided by 255 give equal results; 128 gives about
// 0.502 each time.
void QPDFWriter::selectAlphaState(int fillAlpha, int strokeAlpha)
{
    PageContentBuffer& page = *currentPage;
    alphaDirty = false;
    const double ca = fillAlpha / 255.0;
    const double CA = strokeAlpha / 255.0;
    int object = 0;
    for (const AlphaState& g : page.graphicStates) {
        if (g.fillAlpha == ca && g.strokeAlpha == CA) {
            object = g.object;
            break;
        }
    }
    if (!object) {
        // This starts a new object in the output, so no other object may be half written when an
        // alpha is first used on a page.
        object = addXrefEntry(-1, true);
        writeBytes("<< /Type /ExtGState /ca " + fixedSix(ca) + " /CA " + fixedSix(CA) + " >>\nendobj\n");
        page.graphicStates.append({object, ca, CA});
    }
    page << "/GState" << object << " gs\n";
    page.lastFillAlpha = fillAlpha;
    page.lastStrokeAlpha = strokeAlpha;
}

void QPDFWriter::setFillColor(const QColor& fill)
{
    PageContentBuffer& page = *currentPage;
    page << "/CSp cs ";
    appendComponents(page, fill);
    page << "scn\n";
    if (fill.alpha() < 255)
        selectAlphaState(fill.alpha(), fill.alpha());
    else
        page << "/GSa gs\n";
    // Must come after selectAlphaState, which clears the flag. The opaque branch also leaves the
    // remembered alphas untouched, so they cannot be relied on.
    alphaDirty = true;
}

void QPDFWriter::setFillStrokeColor(const QColor& fill, const QColor& stroke)
{
    PageContentBuffer& page = *currentPage;
    page << "/CSp cs ";
    appendComponents(page, fill);
    page << "scn\n";
    // The cs above selects the fill colour space only; these three components are read in the
    // stroke space already in force.
    appendComponents(page, stroke);
    page << "SCN\n";
    // One translucent colour is enough: an opaque fill with a stroke alpha of 128 selects 1 for
    // the fill and about 0.502 for the stroke.
    if (fill.alpha() < 255 || stroke.alpha() < 255)
        selectAlphaState(fill.alpha(), stroke.alpha());
    else
        page << "/GSa gs\n";
    alphaDirty = true;
}

// Colours, alpha and line settings are written before the first path point, because PDF allows no
// such operators between building a path and painting it.
void QPDFWriter::drawPath(const QBrush& brush, const QPen& pen, const QPainterPath& path, int mode, bool restore,
                          const StrokeStyle& stroke)
{
    PageContentBuffer& page = *currentPage;
    bool stroked = false;
    bool filled = false;
    if (mode == ClipPath) {
        page << "q\n";
        alphaDirty = true;
    } else {
        const int fillAlpha = brush.color().alpha();
        const int strokeAlpha = pen.color().alpha();
        if (alphaDirty || page.lastFillAlpha != fillAlpha || page.lastStrokeAlpha != strokeAlpha)
            selectAlphaState(fillAlpha, strokeAlpha);
        if (pen.style() != Qt::NoPen) {
            appendComponents(page, pen.color());
            page << " SCN\n";
            page.coordinate(stroke.line_width) << "w\n";
            if (stroke.dash_count < 1) {
                page << "[] 0 d ";
            } else {
                page << "[";
                // The limit keeps the loop from reading past the dash entries when dash_count is
                // larger.
                const int count = stroke.dash_count < STROKE_MAX_DASHES ? stroke.dash_count : STROKE_MAX_DASHES;
                for (int i = 0; i < count; ++i)
                    page << double(stroke.dashes[i]);
                page << "]";
                page.coordinate(stroke.dash_phase) << "d ";
            }
            page << int(stroke.start_cap) << "J " << int(stroke.line_join) << "j ";
            page.coordinate(stroke.miter_limit) << "M ";
            stroked = true;
        }
        if (brush.style() != Qt::NoBrush) {
            appendComponents(page, brush.color());
            page << " scn\n";
            filled = true;
        }
    }

    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            page.coordinate(e.x).coordinate(e.y) << " m\n";
            break;
        case QPainterPath::LineToElement:
            page.coordinate(e.x).coordinate(e.y) << " l\n";
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a curve as three elements: first control point, second control point, end.
            // A curve starting at element 4 uses 4, 5 and 6, and the loop goes on at 7. One cut
            // short at the end of the path is left out, its leftover data element being passed
            // over below.
            if (i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element to = path.elementAt(i + 2);
                page.coordinate(e.x).coordinate(e.y).coordinate(c2.x).coordinate(c2.y).coordinate(to.x).coordinate(to.y)
                    << " c\n";
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }

    // The rule picks the starred operators for even-odd filling and the plain ones for winding; S
    // has no such variant.
    const bool evenOdd = path.fillRule() == Qt::OddEvenFill;
    switch (mode) {
    case ClipPath:
        // W only marks the path as a clip; the n ends it without painting, and the clip takes
        // effect from there.
        page << (evenOdd ? "W* n\n" : "W n\n");
        break;
    case FillPath:
        page << (evenOdd ? "f*\n" : "f\n");
        break;
    case StrokePath:
        page << "S\n";
        break;
    case FillStrokePath:
        page << (evenOdd ? "B*\n" : "B\n");
        break;
    // Only this mode looks at what the pen and brush set up; the fixed modes write their operator
    // even with no pen or no brush.
    case BrushPenPath:
        if (filled && stroked)
            page << (evenOdd ? "B*\n" : "B\n");
        else if (filled)
            page << (evenOdd ? "f*\n" : "f\n");
        else if (stroked)
            page << "S\n";
        else
            page << "n\n";  // nothing paints it, but the path must still end
        break;
    default:
        page << "n\n";
        break;
    }
    if (restore) {
        page << "Q\n";
        // The Q brings back the alpha in effect before the group: what this
        // page remembers may no longer hold.
        alphaDirty = true;
    }
}
