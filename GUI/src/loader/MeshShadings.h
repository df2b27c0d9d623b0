#pragma once
// Free-form and lattice triangle meshes (ShadingType 4, 5) and Coons and
// tensor-product patch meshes (6, 7): the bits of the shading stream decoded
// into the Gouraud triangles of the shading record. Patches are cut into
// 8 x 8 quadrilaterals (128 triangles) before they reach the record.
//
// The stream is read most significant bit first, values packed without
// alignment. Reading stops at the end of the data: a vertex, row or patch
// the data ends inside is dropped. A mesh stops growing at
// bounds::kMaxShadingMeshVertices vertices read, bounds::kMaxShadingPatches
// patches or bounds::kMaxShadingMeshFloats floats in the record (one log
// line); what was read before stays. The loaders never fail.
//
// With a function, each vertex carries one parameter t, stored on the scale
// of the colour table (0 at the first /Decode bound of t, 1 at the second);
// otherwise it carries the colour space's n components.

#include "ContentCursor.h"

#include <cstdint>

class PdfObject;
class QPDFParser;
struct function_object;
struct shading;

inline constexpr int kMeshMaxValues = 32;

struct mesh_params {
    int verticesPerRow = 2;       // /VerticesPerRow (type 5), at least 2
    int bitsPerFlag = 8;          // 2, 4 or 8
    int bitsPerCoordinate = 8;    // 1, 2, 4, 8, 12, 16, 24 or 32
    int bitsPerComponent = 8;     // 1, 2, 4, 8, 12 or 16
    float x[2] = {0, 1};
    float y[2] = {0, 1};
    float ranges[kMeshMaxValues][2];   // per value; 0, 1 unless /Decode says
    mesh_params();
};

// Reads the packing of the mesh from the shading dictionary; values out of
// line fall back to the nearest sound ones (see the field comments: a bit
// width that is not allowed becomes 8).
void read_mesh_parameters(QPDFParser* loader, PdfObject* dictionary, mesh_params* params);

// Bits left unread in the cursor (its buffered bits included).
std::int64_t mesh_bits_left(const ContentCursor& cursor);
// The next `bits` bits (1..32) as an unsigned number; 0 once the data has
// ended (check mesh_bits_left before reading an item).
std::uint32_t read_mesh_bits(ContentCursor& cursor, int bits);
// min + v (max - min) / (2^bits - 1) for the next `bits` bits v.
float read_mesh_value(ContentCursor& cursor, int bits, float min, float max);

// Each loader reads the cursor from its current position to the end and
// appends its triangles to `s` (colour space set, mesh empty). `count`
// functions of the shading (0: vertices carry colours).
void load_free_form_mesh(QPDFParser* loader, shading* s, PdfObject* dictionary, int count,
                         function_object* const* functions, ContentCursor& cursor);
void load_lattice_mesh(QPDFParser* loader, shading* s, PdfObject* dictionary, int count,
                       function_object* const* functions, ContentCursor& cursor);
void load_coons_patch_mesh(QPDFParser* loader, shading* s, PdfObject* dictionary, int count,
                           function_object* const* functions, ContentCursor& cursor);
void load_tensor_patch_mesh(QPDFParser* loader, shading* s, PdfObject* dictionary, int count,
                            function_object* const* functions, ContentCursor& cursor);
