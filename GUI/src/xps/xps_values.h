#pragma once
// The small value languages of XPS attributes: colours, transforms,
// rectangles and line-cap names. Numbers are read with the graphics core's
// parse_float (a point as the decimal separator; text that is no number
// reads as 0). Nothing here fails: unreadable text gives the defaults.

#include "colorspace.h"
#include "geometry.h"

struct xml_node;

// Samples of a colour: element 0 is the alpha, 1.. the components.
inline constexpr int XPS_COLOR_SAMPLES = 32;

// Reads "#rrggbb", "#aarrggbb", "sc#r,g,b", "sc#a,r,g,b" (each value clamped
// to 0..1) and "ContextColor profile v0,v1,..." (v0 the alpha; 4 values give
// DeviceRGB, 5 DeviceCMYK, any other count DeviceGray). Anything else is
// opaque black in DeviceRGB. Writes *cs and all XPS_COLOR_SAMPLES samples.
void xps_parse_color(const char* text, colorspace** cs, float* samples);
// Up to six numbers, each followed by a comma; missing ones keep the
// identity's values.
void xps_parse_render_transform(const char* text, matrix* m);
// The Matrix of a MatrixTransform element; the identity for any other
// element or without the attribute.
void xps_parse_matrix_transform(const xml_node* node, matrix* m);
// "x,y,w,h" (defaults 0, 0, 1, 1) as the rectangle x, y, x + w, y + h.
void xps_parse_rectangle(const char* text, rect* r);
// "Flat" 0, "Round" 1, "Square" 2, "Triangle" 3; null and anything else 0.
int xps_line_cap(const char* name);
