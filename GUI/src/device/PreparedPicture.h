#pragma once

#include <QColor>
#include <QImage>

// The picture an Image object was given for a decoded image: what the image
// looks like on every later draw in the same state, so that a loader can
// keep it and draw the image again without decoding it (see
// SplashQPainter::drawPrepared). The pixels are shared by every object made
// from it; an object that changes its picture gets a copy of its own.
struct PreparedPicture {
    QImage image;             // as converted, before any page turn; null: none
    int alpha = 255;          // the opacity baked into it, 0..255
    bool stencil = false;     // a stencil painted in `fill`
    QColor fill;
    bool interpolate = true;
};
