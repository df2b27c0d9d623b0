#pragma once
// The face of a widget the page does not show (a Hidden or NoView push
// button, such as the frames of an animation its document's scripts show
// one at a time): the objects its normal appearance draws, held by the
// widget's properties record beside the page's list, so that nothing
// paints, finds, selects or exports them, and written back by a save as the
// widget's appearance. Shared between copies of the record; never changed
// in place (a turned page gives the record a turned copy).

#include "PdfShape.h"

#include <QList>
#include <QRectF>

//
// A check box or radio button keeps the faces of its two states the same
// way (`byState`): the page draws `objects` (its on-state's) while it is
// on, `offObjects` while it is off, fitted to where the widget lies now.
struct KeptFace {
    QList<PdfShape> objects;   // page units, as drawn into `box`
    QRectF box;                // the widget's rectangle they were drawn into, page units
    bool byState = false;
    QList<PdfShape> offObjects;
};
