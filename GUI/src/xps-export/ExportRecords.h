#pragma once
// What the XPS, DOCX and HTML writers are given of a document: plain value
// records, filled by the saving road from the pages and handed over one page
// at a time. Geometry is in page units (points, origin top left, y down).

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

// One run of glyphs in one font.
struct ExportTextRun {
    // UTF-16 unit i belongs to glyph i; a glyph id of -1 draws nothing and
    // gives its characters to the glyph before it (ligatures).
    QString text;
    QVector<int> glyphIds;
    QVector<QPointF> origins;   // one per glyph, on the baseline
    // Ascending indices of the glyphs a word space stands before: one the
    // page holds as a glyph that draws nothing (found from the gaps of the
    // text's geometry), which is not in the run itself.
    QVector<int> wordSpaces;
    int fontIndex = -1;         // index in the document font list
    double fontSize = 0;        // em size before the glyph matrix
    // Glyph matrix with y up, as the page paints: an em-space point (u, v)
    // lands at origin + fontSize * (a u + c v, -(b u + d v)).
    double a = 1, b = 0, c = 0, d = 1;
    QColor colour;              // alpha included
    QRectF bounds;              // ink box, for reading order
    QPainterPath clip;          // empty: none
    // The soft mask the run is shown through: a picture whose alpha is how
    // much of the run shows, its pixel grid placed on the page by
    // `opacityPlacement`; nothing of the run shows outside it. Null: none.
    QImage opacity;
    QTransform opacityPlacement;
};

// One vector path, filled by brush and stroked by pen (either may be none).
struct ExportPath {
    QPainterPath path;          // its fill rule decides winding or even-odd
    QBrush brush;
    QPen pen;
    QVector<double> dashes;     // on/off lengths in page units; empty: solid
    double dashPhase = 0;
    QPainterPath clip;
};

// One picture stretched over a rectangle, or placed at an angle inside it.
struct ExportImage {
    QRectF rect;                // the box the picture fills, or the box around it when slanted
    QImage image;
    QPainterPath clip;
    // A picture drawn at a slant, turned or mirrored within its box: the map
    // of its unit square (rows downwards) onto the page.
    bool slanted = false;
    QTransform placement;
    // Shown enlarged with hard pixel edges, not smoothed (no /Interpolate).
    bool hardPixels = false;
};

struct ExportObject {
    enum Kind { Text, Path, Image };
    Kind kind = Path;
    ExportTextRun text;
    ExportPath path;
    ExportImage image;
};

// One page: its size and its objects in stacking order (bottom first).
struct ExportPage {
    double width = 0;
    double height = 0;
    QVector<ExportObject> objects;
};

// A font of the document font list, as the writers store it.
struct ExportFont {
    QByteArray data;            // the font program; empty when none could be had
    QString name;               // the name the font list shows it by
    QString postscriptName;
};

// The information strings the packages carry.
struct ExportInfo {
    QString title, author, subject, description, keywords, category;
};

// One outline entry: level 0 at the top, page counted from 1 (-1 none).
struct ExportOutlineEntry {
    QString title;
    int level = 0;
    int page = -1;
};

// What a writer reports: saved, or why not.
struct ExportResult {
    bool saved = false;
    QString error;
};
