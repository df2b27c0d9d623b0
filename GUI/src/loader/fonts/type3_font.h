#pragma once
// What a Type 3 font adds to its font record: the font matrix and, per code,
// the glyph procedure (/CharProcs) that draws the glyph, loaded on its first
// use and kept with the record, and the pictures the procedures made. Owned
// by the record (font_record_release frees it through type3_font_release);
// used on the thread that runs the page.
//
// A font whose procedures could all be gathered as outlines (Type3Outlines.h)
// is `outlined`: the record's core font is then a font of those outlines,
// and its text is shown as any other font's, not by running the procedures.

#include "OriginalFont.h"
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
    bool outlined = false;
    // Text space units one em of the outline font stands for (the glyphs of
    // a font drawn far larger or smaller than text space are set on an em
    // of their own size): a run's glyph matrix is scaled by it.
    float em_scale = 1.0f;
    // The font as the file holds it, for a save (outlined fonts only).
    OriginalFontPtr original;
};

// Null does nothing.
void type3_font_release(type3_font* t);
