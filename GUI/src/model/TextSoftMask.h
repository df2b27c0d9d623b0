#pragma once
// The soft mask a text run was shown under: how much of the run shows at
// each point of the page, kept beside the run so that the window draws the
// run through it and a save writes the run under it, while the run stays
// text (found, selected, copied, edited).
//
// `coverage` holds the mask's values (0 hides, 255 shows) over the part of
// the page the run covered when it was loaded, outside of which the mask
// hides everything; `pixelsToPage` places its pixel grid in page units. The
// mask belongs to the run as its clip does: it moves, scales and turns with
// the run.
//
// `asRead` is the /SMask entry as the file gave it (a record of the house
// copy, OriginalImage.h) and `groupToPage` the user space it was set in,
// in page units: a save writes that mask where it can, and the coverage
// where it cannot (a run under masks nested in one another, an entry that
// could not be copied, a space that does not invert).
//
// Shared between copies of the run and never changed once made.

#include "OriginalImage.h"

#include <QImage>
#include <QTransform>

#include <memory>

struct TextSoftMask {
    QImage coverage;              // Format_Alpha8
    QTransform pixelsToPage;
    OriginalImagePtr asRead;      // null: written from the coverage
    QTransform groupToPage;
};

using TextSoftMaskPtr = std::shared_ptr<const TextSoftMask>;

// The mask carried along by `map` (page units onto page units), as a run's
// move, resize or turn carries its glyphs; null stays null.
TextSoftMaskPtr mappedSoftMask(const TextSoftMaskPtr& mask, const QTransform& map);

// Multiplies the alpha of `picture` (premultiplied ARGB) by the mask, the
// picture's pixels placed on the page by `pictureToPage` (its pixel grid
// onto page units): what lies outside the coverage is hidden.
void applySoftMask(QImage& picture, const TextSoftMask& mask, const QTransform& pictureToPage);
