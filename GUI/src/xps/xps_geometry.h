#pragma once
// XPS path geometry: the abbreviated syntax of a Data or Figures attribute,
// the PathGeometry / PathFigure element form and elliptical arcs. Paths are
// built in the coordinates of the element that holds them; nothing is drawn.
//
// Fill rule out-parameters: 0 EvenOdd, 1 NonZero (an F command stores the
// number it reads; consumers read 0 as even-odd and anything else as
// non-zero). Callers start them at 0.
//
// Every loop here advances through its text: numbers no command takes
// (before the first command, after Z or after an unknown letter) are
// skipped, so any text ends in time proportional to its length.

#include "geometry.h"
#include "package_part.h"
#include "path.h"

struct xml_node;

// A new path (null only when memory is out) from an abbreviated geometry
// text; an F command overrides *fill_rule.
path* xps_parse_abbreviated_geometry(const char* text, int* fill_rule);
// A new path from a PathGeometry element: its Figures text, the element
// named by a Figures static resource, its PathFigure children, its
// FillRule, and its Transform (attribute or property element) applied.
path* xps_parse_path_geometry(resource_entry* dict, const xml_node* root, int* fill_rule);
// Appends one PathFigure element (nothing when IsFilled is "false").
void xps_parse_path_figure(path* p, const xml_node* root);
// Appends an elliptical arc from the current point to (x, y), flattened to
// about one line per degree and ending exactly at (x, y). Radii below 0.001
// give a straight line; an arc that ends where it starts draws nothing.
void xps_draw_arc(path* p, int large_arc, int sweep, float rx, float ry, float rotation_degrees, float x, float y);
// The path's current point: the end of its last operation, the start of the
// subpath after a close, (0, 0) for an empty path.
point xps_path_current_point(const path* p);
// Signed angle in radians from u to v (for vectors of unit length).
float xps_vector_angle(float ux, float uy, float vx, float vy);
