#pragma once
// How a picture shows the image it was decoded from: one of the eight ways
// a rectangle lies on a rectangle (a quarter turn, after taking the rows
// bottom first or not). A picture turned with its page, or drawn by its file
// turned or upside down, is the image's own samples in another order: a
// save writes the image as it is and puts the turn in its placement.
//
// Turns are clockwise as the page shows them (y downwards), as QImage turns
// a picture with QTransform::rotate.

#include <QImage>
#include <QtGlobal>

struct PictureTurn {
    quint8 quarters = 0;       // clockwise quarter turns, 0..3
    bool upsideDown = false;   // rows taken bottom first, before the turn
    bool operator==(const PictureTurn&) const = default;
};

// `first`, then `then`.
PictureTurn composeTurns(PictureTurn first, PictureTurn then);
// The turn that undoes `turn`.
PictureTurn inverseTurn(PictureTurn turn);
// A page turned clockwise by 0, 90, 180 or 270 degrees; other angles give
// no turn.
PictureTurn pageTurn(int degrees);
// The turn of an image placed by an image matrix (a, b, c, d: PDF user
// space, y upwards; the image's first row at the top of its unit square)
// on a page: true and *turn set when the matrix only scales, turns by
// quarters and mirrors; false for any other (a skewed or slanted image).
bool turnOfImageMatrix(double a, double b, double c, double d, PictureTurn* turn);
// The picture `image` shows under `turn` (exact: pixels are moved, never
// resampled).
QImage turnedPicture(const QImage& image, PictureTurn turn);
// The matrix that draws a PDF image (its unit square, first row at the
// top) into `target` under `turn`, in the page's y-downwards coordinates,
// as six numbers a, b, c, d, e, f.
void turnedPlacement(double x, double y, double width, double height, PictureTurn turn, double m[6]);
