#pragma once
// Drawings repeated from a record: the pictures one drawing makes (a Type 3
// glyph procedure, run once per glyph and scale) are kept with their image
// matrices relative to the drawing's origin, and every use of the drawing
// becomes Image objects placed from them as the drawing itself would place
// them, sharing the pictures' pixels.

#include "SplashQPainter.h"

#include <QColor>
#include <QImage>
#include <QList>

struct RecordedPicture {
    QImage image;              // as the image object gets it
    int pageTurn = -1;         // see ImageRun::pageTurn
    matrix ctm;                // the image matrix with the drawing's origin at 0, 0
    bool mask = false;         // a stencil painted in `fill`
    QColor fill;
    bool interpolate = true;
    bool fromFile = false;     // see ImageRun::fromFile
};

struct PictureRecord {
    QList<RecordedPicture> pictures;   // in drawing order
};

// The record open on a device: what was there at its begin.
struct SplashQPainter::OpenRecord {
    int objectsBefore = 0;
    int pendingTextBefore = 0;
    int layersBefore = 0;
    bool rasterPendingBefore = false;
    QPainterPath clip;
    bool usable = true;
    QList<RecordedPicture> pictures;
};
