// Text markup made with the highlight, underline and strike-out tools: the
// glyphs of the page's text inside the dragged box, line by line, become
// boxes or strokes of one new annotation.

#include "AnnotationAuthor.h"
#include "DocPage.h"
#include "PagePaint.h"
#include "PageGeometry.h"
#include "PdfText.h"

#include <QPainterPath>

#include <algorithm>

namespace {

struct MarkupStyle {
    const char* subtype;
    QColor colour;  // the annotation's colour
    QPen pen;       // the drawing's pen and brush
    QBrush brush;
};

// Index: the kind (0 highlight, 1 underline, 2 strike-out).
MarkupStyle markupStyle(int kind)
{
    switch (kind) {
    case 1: return {"Underline", QColor(Qt::green), QPen(QColor(0, 255, 0)), QBrush()};
    case 2: return {"StrikeOut", QColor(Qt::red), QPen(QColor(255, 0, 0)), QBrush()};
    default: return {"Highlight", QColor(Qt::yellow), QPen(Qt::NoPen), QBrush(QColor(255, 255, 0, 150))};
    }
}

PdfShape blankShape()
{
    return PdfShape(PdfShape::None, QColor(), QString(), QRectF());
}

// The glyph is one the markup covers: not a space, origin inside the box
// horizontally. A glyph past the end of the text has no character and
// counts as no space.
bool takesGlyph(const PdfShape& s, qsizetype i, const QRectF& box)
{
    if (i < s.text.size() && s.text[i].isSpace())
        return false;
    const double x = s.glyphPositions[i].x;
    return box.x() <= x && x <= box.x() + box.width();
}

// Adds to marks (and boxes) what one line segment of taken glyphs gives:
// left, top, right and height in whole page units.
void addSegment(int kind, int left, int top, int right, int height, QPainterPath& marks, QPainterPath& boxes)
{
    const QRectF box(left - 1, top - 1, right - left + 3, height + 2);
    if (kind == 0) {
        marks.addRect(box);
        return;
    }
    boxes.addRect(box);
    const int y = kind == 1 ? top + height : top + height / 2 + 1;
    marks.moveTo(left, y);
    marks.lineTo(right, y);
}

// The segments of one text object, when its middle line lies in the box.
void collectSegments(const PdfShape& s, const QRectF& box, int kind, QPainterPath& marks, QPainterPath& boxes)
{
    const int middle = int(s.unzoomedRect.y() + s.unzoomedRect.height() / 2);
    if (middle < box.y() || middle > box.y() + box.height())
        return;
    const GlyphPositions& glyphs = s.glyphPositions;
    if (glyphs.isEmpty())
        return;
    // Left, right and height run on across the object's lines; the top and
    // whether the line took a glyph start again with each line.
    int left = 0, top = 0, right = 0, height = 0;
    bool lineTaken = false;
    double baseline = glyphs.first().y;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const glyph_pos_t& g = glyphs[i];
        if (takesGlyph(s, i, box)) {
            const int glyphTop = int(g.y - g.top);
            if (!lineTaken) {
                left = int(g.x);
                top = glyphTop;
            } else {
                top = std::min(top, glyphTop);
            }
            height = std::max(height, int(g.height));
            right = int(g.x + g.width);
            lineTaken = true;
        }
        // A glyph lower than the current baseline starts a new line.
        const bool last = i + 1 == glyphs.size();
        if (last || glyphs[i + 1].y > baseline) {
            if (lineTaken && right > 1)
                addSegment(kind, left, top, right, height, marks, boxes);
            lineTaken = false;
        }
        if (!last)
            baseline = glyphs[i + 1].y;
    }
}

} // namespace

void DocPage::addMarkupAnnot(QRectF displayRect, QRectF pageRect, int kind)
{
    if (kind < 0 || kind > 2)
        kind = 0;
    const MarkupStyle style = markupStyle(kind);

    pdf_field_prop_t record;
    record.reset();
    record.kind = pdf_field_prop_t::KindMarkup;
    record.annotFlags = 4;
    record.fieldFlags = 4;
    record.locked = false;
    record.creationDate = pdfCurrentDate();
    record.value = record.creationDate;
    record.author = annotationAuthor();
    record.subtype = QLatin1String(style.subtype);
    record.name = record.subtype;
    record.fillColor = style.colour;
    record.opacity = 0.6;

    const int group = nextListKey();
    PdfShape note = blankShape();
    note.type = PdfShape::Highlight;
    note.interactive = true;
    note.setRect(displayRect);
    note.unzoomedRect = pageRect;
    note.zoom = zoom;
    note.annotKey = group;
    note.isContent = false;

    PdfShape drawing = blankShape();
    objectCounter += 1;
    drawing.objectId = QString::number(objectCounter);
    drawing.type = PdfShape::Path;
    drawing.pen = style.pen;
    drawing.brush = style.brush;
    drawing.annotKey = group;

    // The glyph boxes are measured when a run is first painted; a run not
    // painted yet is measured now.
    measureDirtyText(model());
    QPainterPath marks, boxes;
    for (const PdfShape& s : std::as_const(shapes)) {
        if (s.type == PdfShape::Text)
            collectSegments(s, pageRect, kind, marks, boxes);
    }
    m_tool = 0;
    if (marks.elementCount() == 0)
        return;
    const QRectF bounds = (kind == 0 ? marks : boxes).controlPointRect();
    const double X = bounds.x(), Y = bounds.y(), W = bounds.width(), Hb = bounds.height();
    const QRectF grown(X - 5, Y - 5, W + 11, Hb + 11);

    record.rect = grown;
    note.props = record;
    note.unzoomedRect = grown;
    objectCounter += 1;
    note.objectId = QString::number(objectCounter);
    note.selected = true;
    note.pendingPlacement = false;
    shapes.append(note);
    const int noteIndex = int(shapes.size()) - 1;

    drawing.setPath(marks);
    drawing.setRect(QRectF(X * zoom - 2, Y * zoom - 2, W * zoom + 4, Hb * zoom + 4));
    drawing.unzoomedRect = grown;
    drawing.zoom = zoom;
    drawing.selected = true;
    drawing.pendingPlacement = false;
    shapes.append(drawing);
    m_currentIndex = int(shapes.size()) - 1;

    page_undo_t step;
    step.append(noteIndex, note, true);
    step.append(m_currentIndex, drawing, true);
    undoRecord.clear();
    pushUndoRecord(step);

    if (m_lockFields)
        unSelectShapes();
    update(roundedRect(drawing.rect).adjusted(-2, -2, 2, 2));
    emit currentShapeChanged(drawing);
}
