#pragma once
// What a Type 3 font adds to its font record: the font matrix and, per code,
// the glyph procedure (/CharProcs) that draws the glyph, loaded on its first
// use and kept with the record, and the pictures the procedures made. Owned
// by the record (font_record_release frees it through type3_font_release);
// used on the thread that runs the page.
//
// A glyph is traced as an outline when it is first shown (Type3Outlines.h):
// one whose procedure could be gathered is `Type3GlyphOutline`, and the
// record's core font is then a font of the outlines traced so far, its text
// shown as any other font's; any other glyph is drawn by running its
// procedure (`Type3GlyphDrawn`).

#include "OriginalFont.h"
#include "geometry.h"

#include <QByteArray>
#include <QHash>

#include <cstdint>
#include <memory>

struct FormXObject;
struct PictureRecord;
struct Type3Outliner;

inline constexpr std::uint16_t kType3Strokes = 0x100;
inline constexpr std::uint16_t kType3StrokeColour = 0x200;

enum Type3GlyphState : std::uint8_t {
    Type3GlyphUntried = 0,   // not shown yet
    Type3GlyphOutline = 1,   // a glyph of the outline font: glyph index code + 1
    Type3GlyphDrawn = 2,     // drawn by its procedure (or by nothing: no procedure)
};

struct type3_font {
    matrix font_matrix;          // glyph space to text space
    int font_object = -1;        // the font dictionary, when it names /Resources
    bool own_resources = false;  // the dictionary names /Resources
    int proc_object[256];        // object number of each code's procedure, -1 for none
    FormXObject* glyphs[256];    // loaded procedures, null until used
    bool failed[256];            // a procedure that would not load is not tried again
    std::uint8_t glyph_state[256];   // Type3GlyphState of each code
    float width[256];            // each code's advance in glyph space, as /Widths gives it
    // A traced glyph that strokes: kType3Strokes, the parts of the run's pen
    // it takes (GlyphCapture::PenInherited bits) and, for a glyph whose
    // strokes paint in the stroke colour (d0), kType3StrokeColour; 0 for one
    // that only fills. Shown as an outline only where the run's pen has the
    // default pen's values for the parts it takes and, with
    // kType3StrokeColour, the run strokes in its fill colour; elsewhere its
    // procedure draws it.
    std::uint16_t strokes[256];
    // The objects a glyph's procedure made, by code, glyph scale, colour and
    // page state (see show_type3_glyph); null for a drawing that cannot be
    // repeated from its objects. Shared by every use of the glyph.
    QHash<QByteArray, std::shared_ptr<const PictureRecord>> pictures;
    // True once the core font is a font of outlines (some glyph traced).
    bool outlined = false;
    // Text space units one em of the outline font stands for, fixed when the
    // font loads: a run's glyph matrix is scaled by it (negative for a font
    // whose advances go left: see prepare_type3_outlines). In every program of
    // the font, the glyph of code c is glyph c + 1 (glyph 0 draws nothing).
    float em_scale = 1.0f;
    // The font as the file holds it, for a save: the runs of its traced
    // glyphs are written with it (made when the font loads).
    OriginalFontPtr original;
    // The outlines traced so far and the program made of them; null when
    // the font is not traced at all.
    Type3Outliner* outliner = nullptr;
    // The glyphs held but not shown were traced ahead (trace_type3_codes).
    bool traced_ahead = false;
    // Procedures of this font running now: a glyph shown by one of them
    // (a font that shows itself) is not drawn.
    int running = 0;
};

// Null does nothing.
void type3_font_release(type3_font* t);
