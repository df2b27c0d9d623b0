#pragma once
// The look of an annotation that carries no appearance of its own, drawn as
// readers draw such annotations: content in the page's default user space
// built from the annotation's own entries. The loader reads the entries into
// an AnnotationLookInput and runs the content through the interpreter, so
// the look becomes the annotation's objects as an appearance would.
//
// Kinds with a look: Highlight (its quadrilaterals filled), Underline,
// StrikeOut and Squiggly (a line along each quadrilateral), Line, Square,
// Circle, Polygon, PolyLine, Ink, Caret, and Text (a note icon). Any other
// kind, or entries that draw nothing (no colour and no interior colour, no
// points), give no content.

#include <QByteArray>
#include <QString>
#include <QVector>

struct AnnotationLookInput {
    QString subtype;
    float rect[4] = {0, 0, 0, 0};       // /Rect, normalised
    QVector<float> color;               // /C: 0, 1, 3 or 4 components
    QVector<float> interior;            // /IC
    float borderWidth = 1;              // /BS /W, else /Border's third number
    QVector<float> dash;                // /BS /D when /BS /S is /D
    float rectInset[4] = {0, 0, 0, 0};  // /RD: left, bottom, right, top
    QVector<float> quadPoints;          // /QuadPoints, 8 numbers a quadrilateral
    QVector<float> line;                // /L: x1 y1 x2 y2
    QVector<float> vertices;            // /Vertices: x y pairs
    QVector<QVector<float>> ink;        // /InkList: a path of x y pairs each
};

// The content stream of the look; empty when the kind has none or nothing is
// drawn. Points past bounds::kMaxAnnotationLookPoints in all are left out.
QByteArray annotationLookContent(const AnnotationLookInput& in);
