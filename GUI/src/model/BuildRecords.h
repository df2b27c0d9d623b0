#pragma once
// The value records a loader hands to the document's builders
// (DocumentModel): one run of glyphs, one image, one image seen through
// glyph outlines. The PDF device and the XPS loader fill the same records.
// Coordinates are page units of the page being built.

#include "GlyphPos.h"
#include "PictureSource.h"
#include "PdfShape.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>

// A run of glyphs drawn in one font, size and colour.
struct TextRun {
    QPainterPath clip;               // empty: not clipped
    double lineWidth = 1.0;          // outline width of stroked render modes
    PdfShape::TextMatrix matrix;     // text matrix of the run
    QRect box;                       // glyph bounds, inclusive corners
    QString text;
    QColor fill;
    QColor stroke;
    int fontIndex = -1;              // into the document font list
    int fontSize = 1;
    QList<glyph_pos_t> positions;    // one per glyph
    QList<int> glyphIds;
    double alpha = 1.0;              // fill opacity, 0..1
    double strokeAlpha = 1.0;        // outline opacity, 0..1
    int renderMode = 0;              // PDF text render mode
    int annotKey = -1;               // the annotation whose appearance drew it
    // The mark of the pictures a Type 3 font's procedures drew for these
    // glyphs (PdfShape::type3Mark); 0 for none.
    quint32 type3Mark = 0;
    // Glyphs wider in the face than their pdfWidth are drawn narrowed to it
    // (PdfShape::narrowGlyphs): false for a font the document embedded.
    bool narrowGlyphs = true;
    // The soft mask the run was shown under (PdfShape::softMask).
    TextSoftMaskPtr softMask;
};

// An image placed in a rectangle. With `placed` false the picture is
// already upright in `rect`; with `placed` true `matrix` is the image
// matrix of the source (unit square onto the page) and the builder turns
// or transforms the picture to fit. A stencil mask keeps its colour.
struct ImageRun {
    QPainterPath clip;
    QRectF rect;
    QImage image;
    bool placed = false;
    PdfShape::TextMatrix matrix;
    bool mask = false;
    QColor fill = QColor(Qt::black);
    // Placed images: smoothed when scaled (the source's /Interpolate), and
    // the source that can draw the picture again at any resolution (shadings).
    bool interpolate = true;
    SharedPictureSource source;
    // The image's stream in the file the picture was decoded from, when a
    // save can write it back as it is (see PdfShape::originalImage).
    OriginalImagePtr original;
    // The opacity (0..255) the picture is drawn with beyond its own mask:
    // the state's and the open groups'. `image` has it already; `original`
    // stands for the picture without it, so a save draws that stream under
    // this opacity.
    int opacity = 255;
    // A picture the file holds (an image XObject or inline image, decoded),
    // not one made here (a shading, a layer drawn into pixels): a save
    // writes it without loss while it is not edited.
    bool fromFile = false;
    // A picture made here (not placed) that a save writes without loss at
    // its own size while it is not edited, as one the file holds.
    bool lossless = false;
    // -1: `image` is already turned with its page. 0, 90, 180 or 270:
    // `image` is the picture as decoded, on a page turned by that many
    // degrees; a placement that only turns, mirrors and scales keeps every
    // pixel of it (the object records the turn), any other places the
    // picture turned with the page.
    int pageTurn = -1;
    // Placed images that `image` shows as decoded (pageTurn 0 or more): the
    // picture's unit square (its first row at the top) on the page, in the
    // coordinates of `rect` (page units, y down, turned with the page). A
    // placement that is not a scale, quarter turn or mirror (a picture or
    // stencil drawn at a slant) keeps its own pixels and this angle.
    std::optional<QTransform> onPage;
    int annotKey = -1;   // the annotation whose appearance drew it
};

// An image painted through the outlines of a run of glyphs (text used as a
// clip for an image or shading).
struct ClipImageTextRun {
    QString text;
    QPainterPath clip;
    QRectF rect;
    QImage image;
    PdfShape::TextMatrix imageMatrix;
    PdfShape::TextMatrix textMatrix;
    int fontSize = 1;
    QList<glyph_pos_t> positions;
    QList<int> glyphIds;
    int fontIndex = -1;
};
