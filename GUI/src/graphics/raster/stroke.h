#pragma once
// The stroker: builds the outline of a stroked path as straight edges in an
// edge list, to be sorted and filled with the non-zero rule. The outline is
// computed in the path's own space and every edge goes through the matrix,
// so a non-uniform matrix gives a correctly distorted pen.
//
// flatness and width are in path units. The outline of one stroke is
// bounded (bounds::kMaxRasterEdges edges, bounds::kMaxDashSteps dash steps,
// bounds::kMaxRoundSegments pieces per round join, cap or dot); a stroke
// that passes a bound leaves the edge list overflowed and draws nothing.

#include "geometry.h"

struct EdgeList;
struct StrokeStyle;
struct path;

// Solid stroke: the two sides of every segment, joins between segments,
// caps at the ends of open subpaths, round dots for zero-length subpaths.
void path_stroke_flatten(EdgeList* list, const path* p, const StrokeStyle* style, matrix m, float flatness,
                         float width);

// Dashed stroke. Strokes solid when the style has no dashes, when their
// total is below 0.01 or below half the line width, or when the pattern is
// malformed (a negative entry). The phase is taken modulo the pattern.
void path_stroke_dashed(EdgeList* list, const path* p, const StrokeStyle* style, matrix m, float flatness,
                        float width);
