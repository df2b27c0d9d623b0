#pragma once
// The whole view of a GoTo action (pdf_action_t) and how views turn with
// their pages.
//
// A GoTo read from a file keeps its view as the file wrote it: its kind in
// `view` ("XYZ", "FitH", "FitR", ...) and its numbers in `viewParams`, in
// page units (points from the page's left edge, y down from its top), NaN
// for a null. Its left, top and zoom then hold the place the view shows
// (goToPlace), which the dialogs show and a click goes to. A record whose
// left, top or zoom no longer agree with its view was edited: it is the
// XYZ view of those three. A record without a view (made in the editor) is
// that XYZ view too.

#include "NamedDestination.h"
#include "PdfAction.h"

#include <QTransform>

// The left, top and zoom (percent) a view shows, as whole numbers: a null
// is 0, a fit without a left or a top has 0 there.
struct GoToPlace {
    int left = 0;
    int top = 0;
    int zoom = 0;
};
GoToPlace goToPlace(const DestinationView& view);

// Gives a GoTo record the view, and the left, top and zoom it shows.
void setGoToView(pdf_action_t& action, const DestinationView& view);

// The view a GoTo record holds as read and left as it was: false for a
// record without one, or whose left, top or zoom were changed since.
bool goToView(const pdf_action_t& action, DestinationView* view);

// The view mapped by `t`, a quarter turn (or none) with a move, from page
// units to page units: each known number goes where `t` takes it; a FitH
// (FitBH) line becomes a FitV (FitBV) line when `t` exchanges the axes, and
// back; a FitR rectangle stays a rectangle, its sides ordered again. The
// zoom stays.
DestinationView turnedView(const DestinationView& view, const QTransform& t);

// The map of a page turned `angle` degrees clockwise (90, 180, 270) whose
// size after the turn is width x height: page units before to after.
QTransform pageTurnMap(int angle, double width, double height);
