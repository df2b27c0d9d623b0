/*
 * Builds core paths from XPS geometry, written either as short path text or as elements.
 * xps_parse_path_geometry resolves the resources, settles the fill rule, gathers the figures of
 * both forms in one path and applies the transform last. The short text is cut into tokens, and a
 * loop takes one command at a time, reading its values through Numbers, which shares the loop's
 * position. Arcs become short straight lines and quadratic curves become cubic ones; both start
 * from the path's current point, so segments have to be added in document order.
 */
#include "xps_geometry.h"

#include "string_util.h"
#include "xml.h"
#include "xps_resource.h"
#include "xps_values.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool starts_number(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

bool in_number(char c)
{
    return starts_number(c) || c == 'e' || c == 'E';
}

// Includes "e" and "E", which count as letters only where a token starts: "1e5" is one number,
// while "e5" is a letter and a number.
bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A view into the path text, not a copy, so that text has to outlive the tokens. A token holds at
// least one character, which is what lets number() look at the first.
struct Token {
    const char* text;
    int length;
    bool number() const { return starts_number(text[0]); }
};

// Letters are tokens of one character; numbers run over digits, '.', '+',
// '-', 'e' and 'E'; everything else separates.
std::vector<Token> tokenize(const char* s)
{
    std::vector<Token> tokens;
    while (*s) {
        if (is_letter(*s)) {
            tokens.push_back({s, 1});
            ++s;
        } else if (starts_number(*s)) {
            const char* start = s;
            while (*s && in_number(*s)) ++s;
            tokens.push_back({start, int(s - start)});
        } else {
            ++s;
        }
    }
    return tokens;
}

// The numbers of one command, read in order from the number tokens that
// follow it; a letter or the end of the text gives 0 for each missing one.
class Numbers {
public:
    // Moves the caller's own index, so the parse loop carries on right after the last number a
    // command took.
    Numbers(const std::vector<Token>& tokens, std::size_t* at) : tokens(tokens), at(at) {}
    float next()
    {
        if (*at >= tokens.size() || !tokens[*at].number())
            return 0;
        const Token& t = tokens[(*at)++];
        // Only the token's own characters: "-inf" or "0x1A" are not numbers here.
        const std::string text(t.text, std::size_t(t.length));
        return parse_float(text.c_str());
    }
    int next_int()
    {
        if (*at >= tokens.size() || !tokens[*at].number())
            return 0;
        const Token& t = tokens[(*at)++];
        // The copy also supplies the terminator that strtol needs; reading stops at a decimal
        // point, so "1.7" gives 1.
        const std::string text(t.text, std::size_t(t.length));
        return int(std::strtol(text.c_str(), nullptr, 10));
    }

private:
    const std::vector<Token>& tokens;
    std::size_t* at;
};

bool takes_numbers(char command)
{
    // The test for 0 is needed because strchr also finds the string's terminator: without it,
    // numbers before the first letter would count as values of a command.
    return command != 0 && std::strchr("MmLlHhVvCcSsQqAaF", command) != nullptr;
}

// Reads "x,y" pairs (or numbers separated by commas and blanks) one number
// at a time; false at the end of the text or at text that is no number.
bool next_number(const char** s, float* out)
{
    while (**s == ' ' || **s == ',' || **s == '\t' || **s == '\r' || **s == '\n')
        ++*s;
    const char* end = nullptr;
    const float v = parse_float_end(*s, &end);
    // Nothing read means the end of the text or a foreign character. The output is then left as it
    // was, and callers rely on that for their defaults.
    if (end == *s)
        return false;
    *s = end;
    *out = v;
    return true;
}

bool read_point(const char* text, point* out)
{
    float x = 0, y = 0;
    const char* s = text;
    if (!next_number(&s, &x))
        return false;
    // The result is not checked: with one number alone, y stays 0. With no number at all the
    // function has already returned and the caller's point stands.
    next_number(&s, &y);
    *out = {x, y};
    return true;
}

std::vector<point> read_points(const char* text)
{
    std::vector<point> points;
    const char* s = text;
    float x = 0, y = 0;
    while (next_number(&s, &x)) {
        // A failed read leaves y with the value of the point before, so it is reset: "1,2 3" gives
        // (1, 2) and (3, 0).
        if (!next_number(&s, &y))
            y = 0;
        points.push_back({x, y});
    }
    return points;
}

void quad_to(path* p, point p0, float x1, float y1, float x, float y)
{
    // The same curve as a cubic, each control point lying two thirds of the way from an end to the
    // quadratic one: from (0, 0) over (3, 6) to (6, 0), the controls are (2, 4) and (4, 4).
    path_curve_to(p, (p0.x + 2 * x1) / 3, (p0.y + 2 * y1) / 3, (x + 2 * x1) / 3, (y + 2 * y1) / 3, x, y);
}

} // namespace

// An empty path answers with the origin, so a relative command at the start of a figure text
// counts from (0, 0).
point xps_path_current_point(const path* p)
{
    // The path builders keep the current point, with the same rules.
    if (!p || p->len == 0)
        return {0, 0};
    return p->current;
}

// The signed angle from u to v, between -pi and pi. Both have to be of length 1, because the
// divisor is the product of the squared lengths; xps_draw_arc passes points on the unit circle.
float xps_vector_angle(float ux, float uy, float vx, float vy)
{
    float d = (ux * vx + uy * vy) / ((vx * vx + vy * vy) * (ux * ux + uy * uy));
    // Rounding can push the cosine just past 1, where acos gives NaN.
    if (d < -1) d = -1;
    if (d > 1) d = 1;
    const float a = std::acos(d);
    return ux * vy - uy * vx < 0 ? -a : a;
}

void xps_draw_arc(path* p, int large_arc, int sweep, float rx, float ry, float rotation, float x, float y)
{
    const point start = xps_path_current_point(p);
    const float x0 = start.x, y0 = start.y;
    // The same point at both ends leaves no ellipse to find: nothing to draw.
    if (x0 == x && y0 == y)
        return;
    // An ellipse with a radius near zero is flat, and dividing by that radius below would fail; a
    // straight line to the end takes its place.
    if (std::fabs(rx) < 0.001f || std::fabs(ry) < 0.001f) {
        path_line_to(p, x, y);
        return;
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);

    // Half the chord, turned into the ellipse's own axes. From here on the midpoint of the chord
    // is the origin, with the start at (x1, y1) and the end at (-x1, -y1).
    const point h = vector_transform(matrix_rotation(-rotation), {(x0 - x) / 2, (y0 - y) / 2});
    const float x1 = h.x, y1 = h.y;
    const float lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Radii too small to span the chord are enlarged in proportion until they just do: radii of 2
    // over a chord of 6 give lambda 2.25, a factor of 1.5 and radii of 3.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const float rx2 = rx * rx, ry2 = ry * ry;
    const float den = rx2 * y1 * y1 + ry2 * x1 * x1;
    float q = den > 0 ? (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / den : 0;
    if (q < 0) q = 0;
    // Two ellipses of these radii pass through both ends, and the sign picks one by the flags. For
    // radii of 5 from (0, 0) to (6, 0), q is 400/225 and k is 4/3 in size, so the centre is (3, 4)
    // when the flags differ and (3, -4) when they agree.
    const float k = (large_arc != sweep ? 1.0f : -1.0f) * std::sqrt(q);
    const float cx1 = k * rx * y1 / ry;
    const float cy1 = -k * ry * x1 / rx;
    const point c = vector_transform(matrix_rotation(rotation), {cx1, cy1});
    const float cx = (x0 + x) / 2 + c.x, cy = (y0 + y) / 2 + c.y;

    // Start and end as seen from the centre, divided by the radii, which puts them on the unit
    // circle.
    const float ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
    const float vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
    const float th1 = xps_vector_angle(1, 0, ux, uy);
    const float dth = xps_vector_angle(ux, uy, vx, vy);
    // Overflow or bad input shows up here as infinity or NaN; the figure then goes on with a
    // straight line.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(th1) || !std::isfinite(dth)) {
        path_line_to(p, x, y);
        return;
    }
    constexpr float kTwoPi = 6.2831855f;
    constexpr float kStep = 0.017453292f;
    float th2 = th1 + dth;
    // Brings the end angle up to the start angle or past it, so that both walks below know on
    // which side it lies.
    while (th2 < th1)
        th2 += kTwoPi;

    // Maps the unit circle to the arc: first the radii, then the rotation, then the centre.
    // Another order would turn the axes wrongly or move the centre.
    const matrix ellipse = matrix_multiply(matrix_multiply(matrix_scaling(rx, ry), matrix_rotation(rotation)),
                                           matrix_translation(cx, cy));
    auto line_at = [&](float t) {
        const point q2 = point_transform(ellipse, {std::cos(t), std::sin(t)});
        path_line_to(p, q2.x, q2.y);
    };
    // The angles lie within 2 pi of each other, so a step count bounds the
    // walk whatever the float rounding does.
    constexpr int kMaxSteps = 400;
    // With sweep the angle grows from th1 to th2 in steps of one degree, so a quarter turn takes
    // about 90 lines. Without it the walk starts a full turn higher and goes down: with th2 270
    // degrees past th1, it covers the 90 degrees from 360 to 270.
    if (sweep) {
        line_at(th1);
        float t = th1 + kStep;
        for (int i = 0; t < th2 && i < kMaxSteps; ++i, t += kStep)
            line_at(t);
    } else {
        const float t0 = th1 + kTwoPi;
        line_at(t0);
        float t = t0 - kStep;
        for (int i = 0; t > th2 && i < kMaxSteps; ++i, t -= kStep)
            line_at(t);
    }
    line_at(th2);
    // Ends on the exact point given, not on the computed one, so that rounding does not carry over
    // into the commands that follow.
    path_line_to(p, x, y);
}

path* xps_parse_abbreviated_geometry(const char* text, int* fill_rule)
{
    path* p = path_create();
    // Null when no path could be made, an empty path when there is no text.
    if (!p || !text)
        return p;
    const std::vector<Token> tokens = tokenize(text);
    std::size_t at = 0;
    Numbers numbers(tokens, &at);
    char command = 0, previous = 0;
    float reflect_x = 0, reflect_y = 0;

    while (at < tokens.size()) {
        if (!tokens[at].number()) {
            command = tokens[at].text[0];
            // Numbers that follow without a new letter repeat the last command: "L 1,2 3,4" draws
            // two lines. Each round takes at least one token, so the loop ends.
            ++at;
        } else if (!takes_numbers(command)) {
            ++at;   // a number no command takes
            continue;
        }
        // The reflection holds only directly after another cubic curve; in other places S starts
        // with the current point as its first control point.
        if (previous != 'C' && previous != 'c' && previous != 'S' && previous != 's')
            reflect_x = reflect_y = 0;
        previous = command;

        const point cur = xps_path_current_point(p);
        const bool rel = command >= 'a' && command <= 'z';
        // Relative commands add the current point as it was before the command, so every point of
        // a "c" counts from the start of the curve.
        const float ox = rel ? cur.x : 0, oy = rel ? cur.y : 0;
        switch (command) {
        case 'M': case 'm': {
            const float x = numbers.next() + ox, y = numbers.next() + oy;
            path_move_to(p, x, y);
            break;
        }
        case 'L': case 'l': {
            // Separate declarations fix the reading order: x, then y. As arguments of one call the
            // two reads could happen in either order.
            const float x = numbers.next() + ox, y = numbers.next() + oy;
            path_line_to(p, x, y);
            break;
        }
        case 'H': case 'h':
            path_line_to(p, numbers.next() + ox, cur.y);
            break;
        case 'V': case 'v':
            path_line_to(p, cur.x, numbers.next() + oy);
            break;
        case 'C': case 'c': {
            const float x1 = numbers.next() + ox, y1 = numbers.next() + oy;
            const float x2 = numbers.next() + ox, y2 = numbers.next() + oy;
            const float x = numbers.next() + ox, y = numbers.next() + oy;
            path_curve_to(p, x1, y1, x2, y2, x, y);
            // Kept as a distance from the end point, so the relative offset cancels out. A curve
            // that ends at (10, 10) with its second control at (8, 6) leaves (2, 4), and a
            // following S uses (12, 14) as its first control.
            reflect_x = x - x2;
            reflect_y = y - y2;
            break;
        }
        case 'S': case 's': {
            const float x2 = numbers.next() + ox, y2 = numbers.next() + oy;
            const float x = numbers.next() + ox, y = numbers.next() + oy;
            path_curve_to(p, cur.x + reflect_x, cur.y + reflect_y, x2, y2, x, y);
            reflect_x = x - x2;
            reflect_y = y - y2;
            break;
        }
        case 'Q': case 'q': {
            const float x1 = numbers.next() + ox, y1 = numbers.next() + oy;
            const float x = numbers.next() + ox, y = numbers.next() + oy;
            quad_to(p, cur, x1, y1, x, y);
            break;
        }
        case 'A': case 'a': {
            // Radii, angle and flags are not positions, so the relative offset is added to the end
            // point only.
            const float rx = numbers.next(), ry = numbers.next(), angle = numbers.next();
            const int large = numbers.next_int(), sweep = numbers.next_int();
            const float x = numbers.next() + ox, y = numbers.next() + oy;
            xps_draw_arc(p, large, sweep, rx, ry, angle, x, y);
            break;
        }
        case 'Z': case 'z':
            path_close(p);
            break;
        case 'F':
            *fill_rule = numbers.next_int();
            break;
        default:
            break;   // an unknown letter; numbers after it are skipped
        }
    }
    return p;
}

void xps_parse_path_figure(path* p, const xml_node* root)
{
    const char* closed = xml_attribute_get(root, "IsClosed");
    const char* filled = xml_attribute_get(root, "IsFilled");
    const char* start = xml_attribute_get(root, "StartPoint");
    // Without the attribute a figure stays open, yet counts as filled; both go by the exact word
    // "true".
    const bool is_closed = closed && std::strcmp(closed, "true") == 0;
    const bool is_filled = !filled || std::strcmp(filled, "true") == 0;
    // One path serves fill and stroke alike: an unfilled figure is left out.
    if (!is_filled)
        return;
    point s = {0, 0};
    if (start)
        read_point(start, &s);
    path_move_to(p, s.x, s.y);

    for (const xml_node* n = root->down; n; n = n->next) {
        if (std::strcmp(n->name, "ArcSegment") == 0) {
            const char* pt = xml_attribute_get(n, "Point");
            const char* size = xml_attribute_get(n, "Size");
            const char* angle = xml_attribute_get(n, "RotationAngle");
            const char* large = xml_attribute_get(n, "IsLargeArc");
            const char* dir = xml_attribute_get(n, "SweepDirection");
            // An arc that lacks one of the five values is skipped, and the next segment goes on
            // from the same current point.
            if (!pt || !size || !angle || !large || !dir)
                continue;
            point end = {0, 0}, radii = {0, 0};
            read_point(pt, &end);
            read_point(size, &radii);
            xps_draw_arc(p, std::strcmp(large, "true") == 0, std::strcmp(dir, "Clockwise") == 0, radii.x,
                         radii.y, parse_float(angle), end.x, end.y);
            continue;
        }
        const bool line = std::strcmp(n->name, "PolyLineSegment") == 0;
        const bool cubic = std::strcmp(n->name, "PolyBezierSegment") == 0;
        const bool quad = std::strcmp(n->name, "PolyQuadraticBezierSegment") == 0;
        if (!line && !cubic && !quad)
            continue;
        const char* points_text = xml_attribute_get(n, "Points");
        if (!points_text)
            continue;
        const std::vector<point> pts = read_points(points_text);
        if (line) {
            for (const point& q : pts)
                path_line_to(p, q.x, q.y);
        } else if (cubic) {
            // Written as an addition because pts.size() - 3 would wrap round for short lists.
            // Points that do not fill a group of three are dropped: seven points give two curves.
            for (std::size_t i = 0; i + 3 <= pts.size(); i += 3)
                path_curve_to(p, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y);
        } else {
            for (std::size_t i = 0; i + 2 <= pts.size(); i += 2)
                quad_to(p, xps_path_current_point(p), pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
        }
    }
    if (is_closed)
        path_close(p);
}

path* xps_parse_path_geometry(resource_entry* dict, const xml_node* root, int* fill_rule)
{
    const char* figures_text = xml_attribute_get(root, "Figures");
    const char* fill_text = xml_attribute_get(root, "FillRule");
    const char* transform_text = xml_attribute_get(root, "Transform");
    xml_node* transform_element = nullptr;
    for (xml_node* n = root->down; n; n = n->next) {
        if (std::strcmp(n->name, "PathGeometry.Transform") == 0)
            transform_element = n->down;
    }
    // Noted before the resolve call, which gets the address of the text pointer and may change it.
    const bool had_transform_text = transform_text != nullptr;
    xml_node* figures_element = nullptr;
    xps_resolve_resource(dict, &transform_text, &transform_element, nullptr);
    xps_resolve_resource(dict, &figures_text, &figures_element, nullptr);

    // Read before the figures, so an "F" in the path text has the last word: FillRule "NonZero"
    // with "F0" ends as 0. When neither is given the caller's value stays, so it has to be set
    // beforehand.
    if (fill_text) {
        if (std::strcmp(fill_text, "NonZero") == 0) *fill_rule = 1;
        if (std::strcmp(fill_text, "EvenOdd") == 0) *fill_rule = 0;
    }

    matrix transform = matrix_identity;
    if (transform_text)
        xps_parse_render_transform(transform_text, &transform);
    if (transform_element)
        xps_parse_matrix_transform(transform_element, &transform);

    path* p = figures_text ? xps_parse_abbreviated_geometry(figures_text, fill_rule) : path_create();
    if (!p)
        return nullptr;
    if (figures_element)
        xps_parse_path_figure(p, figures_element);
    for (const xml_node* n = root->down; n; n = n->next) {
        if (std::strcmp(n->name, "PathFigure") == 0)
            xps_parse_path_figure(p, n);
    }
    // Applied once, when every figure is in the path: relative commands and arcs need the current
    // point in the coordinates the figures were written in.
    if (had_transform_text || transform_element)
        path_transform(p, transform);
    return p;
}
