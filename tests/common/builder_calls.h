/*
 * Packs positional arguments into a TextRun, ImageRun or ClipImageTextRun and hands the record to
 * the DocumentModel with the page number. Fields without a matching argument keep the record's own
 * defaults. The model pointer must be valid, since each function calls through it.
 */
#pragma once
// The builders' value records filled from positional arguments, so that the
// builder tests can list many runs compactly (one row per call).

#include "DocumentModel.h"

// The floats a to f fill the matrix in that order. fontIndex comes before fontSize and both are
// int, so swapping them still compiles.
inline void addTextShape(DocumentModel* model, const QPainterPath& clip, double lineWidth, float a, float b,
                         float c, float d, float e, float f, int x0, int y0, int x1, int y1, const QString& text,
                         const QColor& fill, const QColor& stroke, int fontIndex, int fontSize,
                         const QList<glyph_pos_t>& positions, const QList<int>& glyphIds, double alpha, int page,
                         int renderMode)
{
    TextRun run;
    run.clip = clip;
    run.lineWidth = lineWidth;
    run.matrix = {a, b, c, d, e, f};
    // Both corners belong to the box: (0, 0) and (9, 4) give 10 by 5, not 9 by 4.
    run.box = QRect(QPoint(x0, y0), QPoint(x1, y1));
    run.text = text;
    run.fill = fill;
    run.stroke = stroke;
    run.fontIndex = fontIndex;
    run.fontSize = fontSize;
    run.positions = positions;
    run.glyphIds = glyphIds;
    run.alpha = alpha;
    run.renderMode = renderMode;
    model->addText(run, page);
}

inline void addImageShape(DocumentModel* model, const QPainterPath& clip, QRectF rect, const QImage& image,
                          int page, bool activate)
{
    ImageRun run;
    run.clip = clip;
    run.rect = rect;
    run.image = image;
    model->addImage(run, page, activate);
}

inline void addPDFImageData(DocumentModel* model, const QPainterPath& clip, QRectF rect, const QImage& image,
                            int page, float a, float b, float c, float d, float e, float f, bool imageMask,
                            const QColor& fill)
{
    ImageRun run;
    run.clip = clip;
    run.rect = rect;
    run.image = image;
    // Set only here, along with the matrix; addImageShape leaves both at their defaults.
    run.placed = true;
    run.matrix = {a, b, c, d, e, f};
    run.mask = imageMask;
    run.fill = fill;
    model->addImage(run, page);
}

// The image's matrix comes before the text's, and fontIndex is last here, unlike in addTextShape.
// The name if_ needs its underscore because if is a keyword.
inline void addClipImageTextShape(DocumentModel* model, const QString& text, const QPainterPath& clip,
                                  QRectF rect, const QImage& image, int page, float ia, float ib, float ic,
                                  float id, float ie, float if_, float a, float b, float c, float d, float e,
                                  float f, int fontSize, const QList<glyph_pos_t>& positions,
                                  const QList<int>& glyphIds, int fontIndex)
{
    ClipImageTextRun run;
    run.text = text;
    run.clip = clip;
    run.rect = rect;
    run.image = image;
    run.imageMatrix = {ia, ib, ic, id, ie, if_};
    run.textMatrix = {a, b, c, d, e, f};
    run.fontSize = fontSize;
    run.positions = positions;
    run.glyphIds = glyphIds;
    run.fontIndex = fontIndex;
    model->addClipImageText(run, page);
}
