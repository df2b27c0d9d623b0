#pragma once
// Shading dictionaries and shading patterns (PatternType 2) read into the
// graphics core's shading record: axial and radial shadings with a
// 256-entry colour table sampled from their function(s), function-based
// shadings sampled on a 32 x 32 grid into coloured triangles, mesh and
// patch shadings (types 4 to 7) decoded by MeshShadings.h. The sh
// operator and shading paints of paths hand the record to the device, which
// always paints it into pixels.
//
// Functions are evaluated while loading and released at the end of the
// load; the record keeps none. A failed load logs its reason and "cannot
// load shading type", releases what it built and returns -1.

#include "geometry.h"

class PdfObject;
class QPDFParser;
struct InterpreterState;
struct function_object;
struct shading;

// For sh and for shading patterns: a dictionary with /PatternType is a
// pattern (its /Matrix, its /Shading); any other is the shading itself.
// 0 with a new record (one reference, the caller's) in *out, or -1.
int load_shading_pattern(QPDFParser* loader, shading** out, PdfObject* dictionary);
int load_shading(QPDFParser* loader, shading** out, PdfObject* dictionary, matrix m);

// Entry i = the colour at t0 + (t1 - t0) * i / 255 from one function of n
// outputs or from n functions of one output each; alpha 1 after it.
void shading_build_function_table(shading* s, int count, function_object* const* functions, float t0, float t1);
// Appends one vertex (x, y, then t or the n components): false when the
// mesh would pass bounds::kMaxShadingMeshFloats or memory is out.
bool mesh_add_vertex(shading* s, const float* vertex);
bool mesh_add_triangle(shading* s, const float* a, const float* b, const float* c);
// The triangles (a, b, d) and (b, d, c).
bool mesh_add_quad(shading* s, const float* a, const float* b, const float* c, const float* d);

// Makes the shading the fill (stroke false) or stroke paint; the paint takes
// its own reference.
void set_paint_shading(QPDFParser* loader, InterpreterState* state, bool stroke, shading* s);
// The sh operator with the name operand in state->name: 0, or -1 when the
// name is missing or the shading does not load.
int run_cmd_sh(QPDFParser* loader, InterpreterState* state, PdfObject* resources);
void show_shading(QPDFParser* loader, InterpreterState* state, shading* s);
