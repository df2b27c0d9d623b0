#pragma once
// Colour spaces of a PDF file as colour-space records of the graphics core.
// Device, CIE-based and ICC-based families come out as one of the four
// static spaces; Indexed, Separation and DeviceN make new counted spaces.
// A Pattern space comes out as its underlying space.
//
// Each loader returns 0 with one reference stored in *out (released by the
// caller with colorspace_release), or -1 with *out untouched. Runs on the
// thread of the content run; the static spaces are the only shared records.
//
// Hostile files: spaces that refer to themselves (an Indexed base, a
// Separation alternate or a Pattern base naming the space being loaded) and
// nesting deeper than bounds::kMaxColorSpaceNesting fail the load.

#include "colorspace.h"

class PdfObject;
class QPDFParser;
struct function_object;

// Private data of an Indexed space ("Indexed", one component carrying the
// palette index / 255).
struct indexed_data {
    colorspace* base = nullptr;     // one owned reference
    int hival = 0;                  // 0..255
    unsigned char* lookup = nullptr;   // (hival + 1) x base->n bytes
};

// Private data of a Separation or DeviceN space: colours go through the tint
// transform into the alternate space (separation_to_rgb).
struct separation_data {
    colorspace* alternate = nullptr;   // one owned reference
    function_object* tint = nullptr;   // one owned reference
};

// Entry point for every caller: resolves a reference first. Every failure is
// logged as "Error Load ColorSpace" (after the failing step's own line).
int load_colorspace_object(QPDFParser* loader, colorspace** out, PdfObject* object);
// Dispatch on an object already resolved.
int load_colorspace(QPDFParser* loader, colorspace** out, PdfObject* object);
int load_indexed_colorspace(QPDFParser* loader, colorspace** out, PdfObject* array);
int load_separation_colorspace(QPDFParser* loader, colorspace** out, PdfObject* array);

// True for an Indexed space made by load_indexed_colorspace.
bool colorspace_is_indexed(const colorspace* cs);
