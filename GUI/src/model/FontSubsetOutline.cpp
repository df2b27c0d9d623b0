#include "FontSubsetOutline.h"

#include "input_bounds.h"

#include <algorithm>
#include <cmath>

#include FT_OUTLINE_H

namespace {

struct DecomposeState {
    SubsetPath* path;
    double scale;
    double x = 0, y = 0;  // current point, path units
};

int onMove(const FT_Vector* to, void* user)
{
    auto* s = static_cast<DecomposeState*>(user);
    s->x = to->x * s->scale;
    s->y = to->y * s->scale;
    s->path->moveTo(s->x, s->y);
    return 0;
}

int onLine(const FT_Vector* to, void* user)
{
    auto* s = static_cast<DecomposeState*>(user);
    s->x = to->x * s->scale;
    s->y = to->y * s->scale;
    s->path->lineTo(s->x, s->y);
    return 0;
}

int onConic(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* s = static_cast<DecomposeState*>(user);
    const double qx = control->x * s->scale, qy = control->y * s->scale;
    const double ex = to->x * s->scale, ey = to->y * s->scale;
    // A quadratic P0 Q P1 is the cubic P0, (P0 + 2Q) / 3, (P1 + 2Q) / 3, P1.
    s->path->cubicTo((s->x + 2 * qx) / 3, (s->y + 2 * qy) / 3, (ex + 2 * qx) / 3, (ey + 2 * qy) / 3, ex, ey);
    s->x = ex;
    s->y = ey;
    return 0;
}

int onCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* s = static_cast<DecomposeState*>(user);
    s->x = to->x * s->scale;
    s->y = to->y * s->scale;
    s->path->cubicTo(c1->x * s->scale, c1->y * s->scale, c2->x * s->scale, c2->y * s->scale, s->x, s->y);
    return 0;
}

struct Pt {
    double x, y;
};

Pt mid(Pt a, Pt b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// A point on the 2048 em, held inside the int16 range the records can carry.
Pt scaled(double x, double y, double s)
{
    auto clamp16 = [](double v) { return std::isfinite(v) ? std::clamp(v, -32768.0, 32767.0) : 0.0; };
    return {clamp16(x * s), clamp16(y * s)};
}

// Within `tolerance` units on both axes.
bool near(Pt a, Pt b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// The quadratic pieces of one cubic (already on the 2048 em), appended as
// (control, end) pairs. A piece is quadratic when the controls a quadratic
// would need, seen from either end, agree within 3 units; otherwise it is
// halved (de Casteljau), at most kMaxCubicSplitDepth times.
void reduceCubic(Pt p0, Pt p1, Pt p2, Pt p3, int depth, std::vector<std::pair<Pt, Pt>>& out)
{
    const Pt fromStart{(3 * p1.x - p0.x) / 2, (3 * p1.y - p0.y) / 2};
    const Pt fromEnd{(3 * p2.x - p3.x) / 2, (3 * p2.y - p3.y) / 2};
    if (near(fromStart, fromEnd, 3.0) || depth >= kMaxCubicSplitDepth) {
        out.push_back({mid(fromStart, fromEnd), p3});
        return;
    }
    const Pt a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const Pt ab = mid(a, b), bc = mid(b, c);
    const Pt m = mid(ab, bc);
    reduceCubic(p0, a, ab, m, depth + 1, out);
    reduceCubic(m, bc, c, p3, depth + 1, out);
}

TrueTypeOutline::Point toPoint(Pt p, bool onCurve)
{
    return {roundToInt16(p.x), roundToInt16(p.y), onCurve};
}

bool samePosition(const TrueTypeOutline::Point& a, const TrueTypeOutline::Point& b)
{
    return a.x == b.x && a.y == b.y;
}

// Ends the contour that started at point `first`: a last point that repeats
// the first is dropped; a contour of fewer than two points is removed.
void closeContour(TrueTypeOutline& o, size_t first)
{
    if (o.points.size() > first + 1 && o.points.back().onCurve && o.points[first].onCurve
        && samePosition(o.points.back(), o.points[first]))
        o.points.pop_back();
    if (o.points.size() < first + 2) {
        o.points.resize(first);
        return;
    }
    o.contourEnds.push_back(std::uint16_t(o.points.size() - 1));
}

void putInt16(QByteArray& out, int v)
{
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

} // namespace

std::int16_t roundToInt16(double v)
{
    if (!std::isfinite(v)) return 0;
    const double r = std::floor(v + 0.5);
    return std::int16_t(std::clamp(r, -32768.0, 32767.0));
}

SubsetPath pathFromOutline(const FT_Outline& outline, double scale)
{
    SubsetPath path;
    DecomposeState state{&path, scale};
    FT_Outline_Funcs funcs{};
    funcs.move_to = onMove;
    funcs.line_to = onLine;
    funcs.conic_to = onConic;
    funcs.cubic_to = onCubic;
    FT_Outline copy = outline;
    if (FT_Outline_Decompose(&copy, &funcs, &state) != 0)
        return SubsetPath();
    return path;
}

SubsetPath pathFromBitmap(const unsigned char* rows, int width, int height, int pitch, double left, double top)
{
    SubsetPath path;
    if (!rows || width <= 0 || height <= 0 || width > bounds::kMaxSubsetBitmapSide
        || height > bounds::kMaxSubsetBitmapSide || std::abs(pitch) < (width + 7) / 8)
        return path;
    // With a negative pitch the rows lie bottom-up in memory; `top` is the
    // top row either way, and adding the pitch goes one row down.
    const unsigned char* topRow = pitch < 0 ? rows + std::ptrdiff_t(height - 1) * -pitch : rows;
    auto set = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return (topRow[std::ptrdiff_t(y) * pitch + x / 8] & (0x80 >> (x % 8))) != 0;
    };
    // Edge flags per grid corner: the boundary between a set and an unset
    // pixel, directed so that the set pixel lies on the right when going
    // along it with y down (clockwise with y up).
    enum : std::uint8_t { Right = 1, Down = 2, Left = 4, Up = 8 };
    const int cols = width + 1;
    std::vector<std::uint8_t> flags(size_t(cols) * size_t(height + 1), 0);
    auto at = [&](int x, int y) -> std::uint8_t& { return flags[size_t(y) * size_t(cols) + size_t(x)]; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!set(x, y)) continue;
            if (!set(x, y - 1)) at(x, y) |= Right;
            if (!set(x + 1, y)) at(x + 1, y) |= Down;
            if (!set(x, y + 1)) at(x + 1, y + 1) |= Left;
            if (!set(x - 1, y)) at(x, y + 1) |= Up;
        }
    }
    const int dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
    const std::uint8_t bit[] = {Right, Down, Left, Up};
    for (int sy = 0; sy <= height; ++sy) {
        for (int sx = 0; sx <= width; ++sx) {
            while (at(sx, sy)) {
                int x = sx, y = sy;
                int dir = 0;
                while (!(at(x, y) & bit[dir])) ++dir;
                path.moveTo(left + x, top - y);
                int lastDir = dir;
                for (;;) {
                    at(x, y) &= std::uint8_t(~bit[dir]);
                    x += dx[dir];
                    y += dy[dir];
                    if (x == sx && y == sy) break;
                    // Where two contours touch at a corner, turning right
                    // first keeps them apart; then straight on, then left.
                    const int choices[] = {(dir + 1) % 4, dir, (dir + 3) % 4};
                    int next = -1;
                    for (int c : choices) {
                        if (at(x, y) & bit[c]) {
                            next = c;
                            break;
                        }
                    }
                    if (next < 0) break;  // cannot happen on a closed boundary
                    if (next != lastDir) path.lineTo(left + x, top - y);
                    dir = lastDir = next;
                }
            }
        }
    }
    return path;
}

TrueTypeOutline convertPath(const SubsetPath& path, double unitsPerEm)
{
    TrueTypeOutline o;
    if (!(unitsPerEm > 0) || !std::isfinite(unitsPerEm)) return o;
    const double s = kSubsetUnitsPerEm / unitsPerEm;
    size_t first = 0;
    bool open = false;
    std::vector<std::pair<Pt, Pt>> pieces;
    for (const SubsetPathElement& e : path.elements) {
        if (o.points.size() >= bounds::kMaxSubsetGlyphPoints) break;
        const Pt end = scaled(e.x, e.y, s);
        switch (e.kind) {
        case SubsetPathElement::MoveTo:
            if (open) closeContour(o, first);
            first = o.points.size();
            o.points.push_back(toPoint(end, true));
            open = true;
            break;
        case SubsetPathElement::LineTo:
            if (!open) break;
            o.points.push_back(toPoint(end, true));
            break;
        case SubsetPathElement::CubicTo: {
            if (!open) break;
            const TrueTypeOutline::Point startPoint = o.points.back();
            const Pt start{double(startPoint.x), double(startPoint.y)};
            pieces.clear();
            reduceCubic(start, scaled(e.x1, e.y1, s), scaled(e.x2, e.y2, s), end, 0, pieces);
            for (size_t k = 0; k < pieces.size() && o.points.size() + 2 <= bounds::kMaxSubsetGlyphPoints; ++k) {
                const TrueTypeOutline::Point control = toPoint(pieces[k].first, false);
                // The on-curve point before this control is implied when it
                // lies at the midpoint of its two neighbouring controls.
                const size_t n = o.points.size();
                if (n >= 2 && n - 1 > first && o.points[n - 1].onCurve && !o.points[n - 2].onCurve) {
                    const TrueTypeOutline::Point& before = o.points[n - 2];
                    const Pt implied = mid({double(before.x), double(before.y)}, {double(control.x), double(control.y)});
                    if (near(implied, {double(o.points[n - 1].x), double(o.points[n - 1].y)}, 0.5))
                        o.points.pop_back();
                }
                o.points.push_back(control);
                o.points.push_back(toPoint(pieces[k].second, true));
            }
            break;
        }
        }
    }
    if (open) closeContour(o, first);
    return o;
}

TrueTypeGlyph makeTrueTypeGlyph(const SubsetPath& path, double unitsPerEm, double advance, double leftSideBearing)
{
    TrueTypeGlyph g;
    if (!(unitsPerEm > 0) || !std::isfinite(unitsPerEm)) return g;
    const double s = kSubsetUnitsPerEm / unitsPerEm;
    g.advance = std::uint16_t(std::clamp<double>(std::floor(float(advance * s) + 0.5f), 0.0, 65535.0));
    g.leftSideBearing = roundToInt16(float(leftSideBearing * s));
    if (path.elements.size() < 2) return g;
    const TrueTypeOutline o = convertPath(path, unitsPerEm);
    if (o.points.empty() || o.contourEnds.empty()) return g;

    int xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
    for (const auto& p : o.points) {
        xMin = std::min<int>(xMin, p.x);
        xMax = std::max<int>(xMax, p.x);
        yMin = std::min<int>(yMin, p.y);
        yMax = std::max<int>(yMax, p.y);
    }
    g.xMin = std::int16_t(xMin);
    g.yMin = std::int16_t(yMin);
    g.xMax = std::int16_t(xMax);
    g.yMax = std::int16_t(yMax);
    // The side bearing a reader derives is xMin; keep them equal so hmtx and
    // glyf agree.
    g.leftSideBearing = g.xMin;
    g.pointCount = int(o.points.size());
    g.contourCount = int(o.contourEnds.size());

    QByteArray flags, xs, ys;
    flags.reserve(g.pointCount);
    int lastX = 0, lastY = 0;
    for (const auto& p : o.points) {
        const int ddx = p.x - lastX, ddy = p.y - lastY;
        lastX = p.x;
        lastY = p.y;
        std::uint8_t f = p.onCurve ? 0x01 : 0x00;
        if (ddx == 0) {
            f |= 0x10;
        } else if (ddx > 0 && ddx < 256) {
            f |= 0x12;
            xs += char(ddx);
        } else if (ddx < 0 && ddx > -256) {
            f |= 0x02;
            xs += char(-ddx);
        } else {
            putInt16(xs, ddx);
        }
        if (ddy == 0) {
            f |= 0x20;
        } else if (ddy > 0 && ddy < 256) {
            f |= 0x24;
            ys += char(ddy);
        } else if (ddy < 0 && ddy > -256) {
            f |= 0x04;
            ys += char(-ddy);
        } else {
            putInt16(ys, ddy);
        }
        flags += char(f);
    }
    QByteArray& d = g.data;
    d.reserve(10 + 2 * g.contourCount + 2 + flags.size() + xs.size() + ys.size());
    putInt16(d, g.contourCount);
    putInt16(d, g.xMin);
    putInt16(d, g.yMin);
    putInt16(d, g.xMax);
    putInt16(d, g.yMax);
    for (std::uint16_t end : o.contourEnds)
        putInt16(d, end);
    putInt16(d, 0);  // no instructions
    d += flags;
    d += xs;
    d += ys;
    return g;
}

SubsetPath pathFromGrayBitmap(const unsigned char* rows, int width, int height, int pitch, double left,
                              double top)
{
    if (!rows || width <= 0 || height <= 0 || width > bounds::kMaxSubsetBitmapSide
        || height > bounds::kMaxSubsetBitmapSide || std::abs(pitch) < width)
        return SubsetPath();
    // Gray levels turned into the one-bit rows the tracer reads, top row
    // first (a negative pitch has the rows bottom-up in memory).
    const unsigned char* topRow = pitch < 0 ? rows + std::ptrdiff_t(height - 1) * -pitch : rows;
    const int monoPitch = (width + 7) / 8;
    std::vector<unsigned char> mono(size_t(monoPitch) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = topRow + std::ptrdiff_t(y) * pitch;
        for (int x = 0; x < width; ++x)
            if (row[x] >= 128)
                mono[size_t(y) * size_t(monoPitch) + size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    return pathFromBitmap(mono.data(), width, height, monoPitch, left, top);
}
