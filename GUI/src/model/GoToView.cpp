#include "GoToView.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

// A matrix entry of a quarter turn: 0 within rounding.
bool none(double m)
{
    return std::fabs(m) < 1e-9;
}

int whole(double x)
{
    if (!std::isfinite(x) || std::fabs(x) > 1e9)
        return 0;
    return int(std::trunc(x));
}

// x' or y' of `t` from a point of which one or both numbers may be null: a
// number `t` does not use for it does not make it null.
double mapX(const QTransform& t, double x, double y)
{
    const double a = none(t.m11()) ? 0.0 : t.m11() * x;
    const double b = none(t.m21()) ? 0.0 : t.m21() * y;
    return a + b + t.dx();
}

double mapY(const QTransform& t, double x, double y)
{
    const double a = none(t.m12()) ? 0.0 : t.m12() * x;
    const double b = none(t.m22()) ? 0.0 : t.m22() * y;
    return a + b + t.dy();
}

} // namespace

GoToPlace goToPlace(const DestinationView& view)
{
    const auto& v = view.values;
    switch (view.fit) {
    case DestinationFit::XYZ:
        return {whole(v[0]), whole(v[1]), std::isfinite(v[2]) ? int(std::floor(v[2] * 100.0 + 0.5)) : 0};
    case DestinationFit::FitH:
    case DestinationFit::FitBH:
        return {0, whole(v[0]), 0};
    case DestinationFit::FitV:
    case DestinationFit::FitBV:
        return {whole(v[0]), 0, 0};
    case DestinationFit::FitR:
        // The corner the window starts at: left and top (y down).
        return {whole(v[0]), whole(v[3]), 0};
    default:
        return {};
    }
}

void setGoToView(pdf_action_t& action, const DestinationView& view)
{
    action.view = QString::fromLatin1(destinationFitName(view.fit));
    const int count = destinationFitValueCount(view.fit);
    action.viewParams.clear();
    for (int i = 0; i < count; ++i)
        action.viewParams.append(view.values[size_t(i)]);
    const GoToPlace place = goToPlace(view);
    action.left = place.left;
    action.top = place.top;
    action.zoom = place.zoom;
}

bool goToView(const pdf_action_t& action, DestinationView* view)
{
    DestinationView v;
    if (action.view.isEmpty() || !destinationFitFromName(action.view.toLatin1(), &v.fit))
        return false;
    const int count = destinationFitValueCount(v.fit);
    if (action.viewParams.size() != count)
        return false;
    for (int i = 0; i < count; ++i)
        v.values[size_t(i)] = action.viewParams[i];
    const GoToPlace place = goToPlace(v);
    if (place.left != action.left || place.top != action.top || place.zoom != action.zoom)
        return false;
    *view = v;
    return true;
}

DestinationView turnedView(const DestinationView& view, const QTransform& t)
{
    DestinationView out = view;
    const auto& v = view.values;
    // The axes change places under a quarter turn.
    const bool swaps = none(t.m11()) && none(t.m22());
    switch (view.fit) {
    case DestinationFit::XYZ:
        out.values[0] = mapX(t, v[0], v[1]);
        out.values[1] = mapY(t, v[0], v[1]);
        break;
    case DestinationFit::FitH:
    case DestinationFit::FitBH:
        // The line y = top.
        if (swaps) {
            out.fit = view.fit == DestinationFit::FitH ? DestinationFit::FitV : DestinationFit::FitBV;
            out.values[0] = mapX(t, kNull, v[0]);
        } else {
            out.values[0] = mapY(t, kNull, v[0]);
        }
        break;
    case DestinationFit::FitV:
    case DestinationFit::FitBV:
        // The line x = left.
        if (swaps) {
            out.fit = view.fit == DestinationFit::FitV ? DestinationFit::FitH : DestinationFit::FitBH;
            out.values[0] = mapY(t, v[0], kNull);
        } else {
            out.values[0] = mapX(t, v[0], kNull);
        }
        break;
    case DestinationFit::FitR: {
        // left, bottom, right, top: two corners, ordered again (y down, the
        // top is the smaller y).
        const double x1 = mapX(t, v[0], v[1]), y1 = mapY(t, v[0], v[1]);
        const double x2 = mapX(t, v[2], v[3]), y2 = mapY(t, v[2], v[3]);
        out.values[0] = std::fmin(x1, x2);
        out.values[2] = std::fmax(x1, x2);
        out.values[1] = std::fmax(y1, y2);
        out.values[3] = std::fmin(y1, y2);
        break;
    }
    default:
        break;
    }
    return out;
}

QTransform pageTurnMap(int angle, double width, double height)
{
    // (x, y) before the turn goes to: 90 (width - y, x); 180 (width - x,
    // height - y); 270 (y, height - x).
    if (angle == 90)
        return QTransform(0, 1, -1, 0, width, 0);
    if (angle == 180)
        return QTransform(-1, 0, 0, -1, width, height);
    if (angle == 270)
        return QTransform(0, -1, 1, 0, 0, height);
    return QTransform();
}
