#pragma once
// What a Type 3 font adds to its font record: the font matrix and, per code,
// the glyph procedure (/CharProcs) that draws the glyph, loaded on its first
// use and kept with the record, and the pictures the procedures made. Owned by the record (font_record_release
// frees it through type3_font_release); used on the thread that runs the page.

#include "geometry.h"

#include <QByteArray>
#include <QHash>

#include <memory>

struct FormXObject;
struct PictureRecord;

struct type3_font {
    matrix font_matrix;          // glyph space to text space
    int font_object = -1;        // the font dictionary, when it names /Resources
    int proc_object[256];        // object number of each code's procedure, -1 for none
    FormXObject* glyphs[256];    // loaded procedures, null until used
    bool failed[256];            // a procedure that would not load is not tried again
    // The objects a glyph's procedure made, by code, glyph scale, colour and
    // page state (see show_type3_glyph); null for a drawing that cannot be
    // repeated from its objects. Shared by every use of the glyph.
    QHash<QByteArray, std::shared_ptr<const PictureRecord>> pictures;
};

// Null does nothing.
void type3_font_release(type3_font* t);
