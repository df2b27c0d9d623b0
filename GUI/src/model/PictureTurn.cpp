#include "PictureTurn.h"

#include "RotateImage.h"

#include <cmath>

namespace {

// A turn as the 2 x 2 matrix it applies to points about the picture's
// centre (x right, y down): columns are where x and y go.
struct Square {
    int xx, xy, yx, yy;   // x' = xx * x + yx * y, y' = xy * x + yy * y
};

Square squareOf(PictureTurn t)
{
    Square s = t.upsideDown ? Square {1, 0, 0, -1} : Square {1, 0, 0, 1};
    for (int i = 0; i < t.quarters % 4; ++i)
        // A clockwise quarter turn on a y-down page: (x, y) -> (-y, x).
        s = Square {-s.xy, s.xx, -s.yy, s.yx};
    return s;
}

PictureTurn turnOf(const Square& s)
{
    for (quint8 q = 0; q < 4; ++q) {
        for (bool upside : {false, true}) {
            const PictureTurn t {q, upside};
            const Square k = squareOf(t);
            if (k.xx == s.xx && k.xy == s.xy && k.yx == s.yx && k.yy == s.yy)
                return t;
        }
    }
    return PictureTurn {};
}

// `second` after `first`.
Square multiply(const Square& second, const Square& first)
{
    return Square {second.xx * first.xx + second.yx * first.xy, second.xy * first.xx + second.yy * first.xy,
                   second.xx * first.yx + second.yx * first.yy, second.xy * first.yx + second.yy * first.yy};
}

int sign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

} // namespace

PictureTurn composeTurns(PictureTurn first, PictureTurn then)
{
    return turnOf(multiply(squareOf(then), squareOf(first)));
}

PictureTurn inverseTurn(PictureTurn turn)
{
    for (quint8 q = 0; q < 4; ++q) {
        for (bool upside : {false, true}) {
            const PictureTurn t {q, upside};
            if (composeTurns(turn, t) == PictureTurn {})
                return t;
        }
    }
    return PictureTurn {};
}

PictureTurn pageTurn(int degrees)
{
    switch (degrees) {
    case 90: return PictureTurn {1, false};
    case 180: return PictureTurn {2, false};
    case 270: return PictureTurn {3, false};
    default: return PictureTurn {};
    }
}

bool turnOfImageMatrix(double a, double b, double c, double d, PictureTurn* turn)
{
    if (!(std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)))
        return false;
    // Terms below this share of the largest are rounding of a quarter turn
    // written as cosines and sines.
    const double scale = std::max(std::max(std::fabs(a), std::fabs(b)), std::max(std::fabs(c), std::fabs(d)));
    const double tiny = scale * 1e-6;
    const auto zero = [tiny](double v) { return std::fabs(v) <= tiny; };
    // Where the picture's x (along a row) and y (down its rows, the first
    // row on top) go on a y-down page: the unit square's x axis maps to
    // (a, -b); going down the rows goes against its y axis, to (-c, d).
    Square s {};
    if (zero(b) && zero(c) && !zero(a) && !zero(d))
        s = Square {sign(a), 0, 0, sign(d)};
    else if (zero(a) && zero(d) && !zero(b) && !zero(c))
        s = Square {0, -sign(b), -sign(c), 0};
    else
        return false;
    *turn = turnOf(s);
    return true;
}

QImage turnedPicture(const QImage& image, PictureTurn turn)
{
    const QImage rows = turn.upsideDown ? image.mirrored(false, true) : image;
    return rotateImage(rows, (turn.quarters % 4) * 90);
}

void turnedPlacement(double x, double y, double width, double height, PictureTurn turn, double m[6])
{
    // Corners of the image's unit square about its centre (PDF image space:
    // the first row at the top, y upwards, so a y-down row index is -t).
    const Square s = squareOf(turn);
    // Where the image's x axis and its upward y axis go, as page vectors of
    // the unit square (y down): the upward axis is minus the row direction.
    const double ux = s.xx, uy = s.xy;       // image x
    const double vx = -s.yx, vy = -s.yy;     // image y (up)
    // Unit square origin: the image's lower left corner, (-1/2, +1/2) in
    // centred y-down picture coordinates.
    const double ox = -0.5 * ux - 0.5 * vx, oy = -0.5 * uy - 0.5 * vy;
    m[0] = ux * width;
    m[1] = uy * height;
    m[2] = vx * width;
    m[3] = vy * height;
    m[4] = x + (ox + 0.5) * width;
    m[5] = y + (oy + 0.5) * height;
}
