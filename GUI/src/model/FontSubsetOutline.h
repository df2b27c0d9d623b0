#pragma once
// Glyph outlines for the TrueType fonts the program makes (the embedded
// subsets of saved documents, the fonts made of Type 3 glyph drawings): a
// glyph read from a FreeType face (outline or one-bit bitmap) or traced from
// a drawing becomes a path of lines and cubic curves in font units, y up;
// the path becomes TrueType quadratic contours on a 2048-unit em and then
// the bytes of a 'glyf' record.
//
// Plain functions over plain structures; nothing here keeps state. Every
// coordinate that reaches a record is clamped to the int16 range, and the
// cubic-to-quadratic reduction splits at most kMaxCubicSplitDepth times, so
// no input makes a record overflow or the reduction run away.

#include <QByteArray>

#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

// The em of every TrueType font made here.
inline constexpr int kSubsetUnitsPerEm = 2048;
// Deepest halving of one cubic curve while it is reduced to quadratics.
inline constexpr int kMaxCubicSplitDepth = 16;

struct SubsetPathElement {
    enum Kind : std::uint8_t { MoveTo, LineTo, CubicTo };
    Kind kind = MoveTo;
    double x1 = 0, y1 = 0;  // first control (CubicTo)
    double x2 = 0, y2 = 0;  // second control (CubicTo)
    double x = 0, y = 0;    // end point
};

// Contours start with MoveTo and are closed implicitly (by the next MoveTo
// or the end of the path).
struct SubsetPath {
    std::vector<SubsetPathElement> elements;

    void moveTo(double x, double y) { elements.push_back({SubsetPathElement::MoveTo, 0, 0, 0, 0, x, y}); }
    void lineTo(double x, double y) { elements.push_back({SubsetPathElement::LineTo, 0, 0, 0, 0, x, y}); }
    void cubicTo(double x1, double y1, double x2, double y2, double x, double y)
    {
        elements.push_back({SubsetPathElement::CubicTo, x1, y1, x2, y2, x, y});
    }
};

// TrueType points of one glyph, on the 2048-unit em.
struct TrueTypeOutline {
    struct Point {
        std::int16_t x = 0, y = 0;
        bool onCurve = true;
    };
    std::vector<Point> points;
    std::vector<std::uint16_t> contourEnds;  // index of each contour's last point
};

// One glyph of a subset, ready for the glyf and hmtx tables.
struct TrueTypeGlyph {
    QByteArray data;   // the glyf record; empty for a glyph without contours
    std::uint16_t advance = 0;
    std::int16_t leftSideBearing = 0;
    std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // 0 for an empty glyph
    int pointCount = 0;
    int contourCount = 0;
};

// The outline of a FreeType outline in its own units (y up), curves of the
// second order raised to cubics.
SubsetPath pathFromOutline(const FT_Outline& outline, double scale);

// The set pixels of a one-bit bitmap (most significant bit first, `pitch`
// bytes per row, top row first) as closed rectilinear contours, clockwise,
// one unit per pixel; the bitmap's top-left corner is placed at (left, top)
// with y up. Rows or columns past the bounds of glyph bitmaps give an empty
// path.
SubsetPath pathFromBitmap(const unsigned char* rows, int width, int height, int pitch, double left, double top);
// The same for an anti-aliased (8-bit gray, one byte per pixel) bitmap: a
// pixel of coverage 128 or more counts as set.
SubsetPath pathFromGrayBitmap(const unsigned char* rows, int width, int height, int pitch, double left,
                              double top);

// The path on the 2048-unit em: `unitsPerEm` path units make one em. A
// contour whose last point repeats its first drops the repetition; each
// cubic becomes quadratic pieces, whose on-curve joints are left out where
// TrueType implies them. An em of 0 or less gives no points.
TrueTypeOutline convertPath(const SubsetPath& path, double unitsPerEm);

// The glyf record of an outline (no instructions, no repeated flags) with its
// bounds; advance and left side bearing are in the path's units and are
// rescaled like the points. A path with fewer than two elements or an em of 0
// or less gives an empty glyph (the advance still rescaled when the em is
// valid).
TrueTypeGlyph makeTrueTypeGlyph(const SubsetPath& path, double unitsPerEm, double advance, double leftSideBearing);

// floor(v + 0.5) into the int16 range.
std::int16_t roundToInt16(double v);
