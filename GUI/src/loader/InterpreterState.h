#pragma once
// The content interpreter's state: the operand area of the run loop, the
// path under construction, the text matrices and the stack of 64 graphics
// states. One state serves one run (and the form runs nested in it) on one
// thread; nothing is locked.

#include "colorspace.h"
#include "geometry.h"
#include "path.h"
#include "stroke_style.h"

#include "OptionalContent.h"
#include "OriginalImage.h"

#include <vector>

class PdfObject;
class PdfParser;
class QPDFParser;
struct font_record;
struct text_span;
struct FormXObject;
struct TilingPattern;

inline constexpr int kGraphicsStateStack = 64;
// Marked-content sequences (BMC, BDC) open at once; deeper marks are
// counted, not followed.
inline constexpr int kMarkedContentStack = 256;
inline constexpr int kOperandSlots = 32;
// An operator takes at most this many numeric operands; one more abandons
// the run.
inline constexpr int kMaxOperands = 30;
inline constexpr int kMaxNameChars = 255;
inline constexpr int kMaxShortString = 1024;

enum PaintKind { PaintNone = 0, PaintColor = 1, PaintPattern = 2, PaintShading = 3 };

// One fill or stroke paint. A tiling pattern paints its cells in the colour
// of the components (uncoloured patterns) or in its own; a shading paint
// fills the painted shape with its shading.
struct PaintSource {
    int kind = PaintColor;
    colorspace* cs = nullptr;          // counted reference
    TilingPattern* pattern = nullptr;  // counted reference, null when none
    struct shading* shading = nullptr; // counted reference, null when none
    float alpha = 1.0f;
    float components[COLORSPACE_MAX_COMPONENTS] = {};
};

struct GraphicsState {
    matrix transformation = matrix_identity;
    int clipDepth = 0;                 // device clips pushed while this state was current
    // Clip-text runs the device held when this state was saved (q); its Q
    // drops the runs recorded since.
    int textClipsAtSave = 0;
    int textAreasAtSave = 0;   // the device's text clip areas at the q
    StrokeStyle strokeStyle;
    PaintSource strokePaint;
    PaintSource fillPaint;
    float charSpacing = 0;
    float wordSpacing = 0;
    float horizontalScale = 1;
    float leading = 0;
    float fontSize = -1;
    // The current font; the page's font cache owns it, states only point.
    font_record* font = nullptr;
    int renderMode = 0;
    float rise = 0;
    int blendMode = 0;                 // BlendMode number (ExtGState.h)
    // Soft mask set by an extended graphics state: the group (a counted
    // reference, null when none), the matrix in force when it was set, the
    // backdrop colour in the group's space and 1 for a luminosity mask, 0
    // for an alpha mask.
    FormXObject* softMask = nullptr;
    matrix softMaskMatrix = matrix_identity;
    // The /SMask entry as the file gave it, for text shown under the mask
    // (null when it cannot be copied).
    OriginalImagePtr softMaskAsRead;
    float softMaskBackdrop[32] = {};
    int softMaskLuminosity = 0;
};

struct InterpreterState {
    PdfParser* parser = nullptr;
    // ---- operand area ----
    PdfObject* currentObject = nullptr;   // last array, dictionary or long string
    char name[kMaxNameChars + 1] = {};
    // The name before the last one of the operands (a mark's tag when its
    // properties are named: "/OC /oc1 BDC").
    char tag[kMaxNameChars + 1] = {};
    char string[kMaxShortString] = {};
    int stringLength = 0;
    float operands[kOperandSlots] = {};
    int operandCount = 0;
    // ---- text and path ----
    int inText = 0;
    path* currentPath = nullptr;
    matrix lineMatrix = matrix_identity;
    matrix textMatrix = matrix_identity;
    matrix baseMatrix = matrix_identity;
    // The run being collected (null when none), its render mode, and 1 until
    // the first clipping run of the current text object, then 2.
    text_span* pendingText = nullptr;
    int pendingTextMode = 0;
    int textClipState = 1;
    // Where the last horizontal glyph shown ended, on the device, for the
    // word spaces the text gets from the gaps between glyphs (none yet: 0).
    int haveGlyphEnd = 0;
    point glyphEnd = {0, 0};
    int lastTextWasSpace = 0;
    // The inverse of the last glyph-to-device shape a gap was measured in:
    // glyphs in a line share it, so it is worked out once per change.
    int haveGapInverse = 0;
    matrix gapShape = {0, 0, 0, 0, 0, 0};
    matrix gapInverse = {0, 0, 0, 0, 0, 0};
    // ---- marked content ----
    // One entry per open BMC or BDC: the innermost record once it opened
    // (the record of an optional-content mark or a span it opened,
    // OptionalContent.h, else the one before it); at most
    // kMarkedContentStack.
    std::vector<OptionalContentPtr> marks;
    int ignoredMarks = 0;   // marks past the depth bound, each ended by an EMC
    // The marks the whole run lies inside (an annotation's group around its
    // appearance), taken from the build state when the run's state is made.
    OptionalContentPtr outerMarks;
    // The marks and ignored marks open when the running content started:
    // its EMCs close none of them (MarkedContent.h).
    std::size_t marksFloor = 0;
    int ignoredMarksFloor = 0;
    // ---- graphics-state stack ----
    GraphicsState states[kGraphicsStateStack];
    int top = 0;
    // q operators refused at the top of the stack; as many Q's are ignored.
    int ignoredSaves = 0;
    // ---- forms running inside this run (XObjects.cpp) ----
    int formDepth = 0;
    // Object numbers of the forms being run, so that a form calling itself
    // ends; at most bounds::kMaxFormNesting entries.
    int formsRunning[32] = {};
    // The resources of the content running now (a page's, a form's, a
    // glyph procedure's), set by run_content_loop for its run: a Type 3
    // font without resources of its own draws its glyphs with them.
    PdfObject* contentResources = nullptr;
    // ---- tiling-pattern cells (TilingPatterns.cpp) ----
    int patternDepth = 0;
    long long patternCellsRun = 0;

    GraphicsState& gs() { return states[top]; }
};

// A content stream run of its own (a form, a pattern cell, a Type 3 glyph
// procedure) starts with no current path, and a path it leaves unfinished
// ends with it: the caller's path is set aside for the run and given back
// afterwards. Without it a cell's unfinished path would grow from cell to
// cell and every clip made of it would cost more than the last.
class SeparatePath {
public:
    explicit SeparatePath(InterpreterState* s) : m_state(s), m_outer(s->currentPath)
    {
        s->currentPath = path_create();
    }
    ~SeparatePath()
    {
        path_release(m_state->currentPath);
        m_state->currentPath = m_outer;
    }
    SeparatePath(const SeparatePath&) = delete;
    SeparatePath& operator=(const SeparatePath&) = delete;

private:
    InterpreterState* m_state;
    path* m_outer;
};

void init_graphics_state(GraphicsState& g, matrix m);
InterpreterState* create_interpreter_state(QPDFParser* loader, PdfParser* parser, matrix base);
// Pops every saved state, the device clips that the bottom state still
// counts, and frees the record.
void destroy_interpreter_state(QPDFParser* loader, InterpreterState* state);
// Forgets all operands.
void reset_operands(InterpreterState* state);

// The references a state holds (paints, soft mask): taken when a state is
// copied by q, given back when it is popped or destroyed.
void keep_state_references(GraphicsState& g);
void drop_state_references(GraphicsState& g);
// The dash pattern of `array` (numbers; others count as 0; at most
// STROKE_MAX_DASHES kept) and the phase: the one reading of `d` and of an
// extended graphics state's /D.
void set_dash_pattern(StrokeStyle& style, PdfObject* array, float phase);

void keep_paint(PaintSource& p);
void drop_paint(PaintSource& p);
void set_paint_colorspace(QPDFParser* loader, InterpreterState* state, bool stroke, colorspace* cs);
void set_paint_color(QPDFParser* loader, InterpreterState* state, bool stroke, const float* values);
// Makes the paint a pattern paint of `pattern` (a reference is taken; null
// for none), with `values` as its colour when given.
void set_paint_pattern(QPDFParser* loader, InterpreterState* state, bool stroke, TilingPattern* pattern,
                       const float* values);

// Around every painting operation (paths, text, images, sh): the state's
// soft mask runs into a device mask, and a blend mode other than Normal
// opens a device group over `bounds` (device space); end closes both.
void begin_paint_effects(QPDFParser* loader, InterpreterState* state, rect bounds);
void end_paint_effects(QPDFParser* loader, InterpreterState* state);

// ---- operator handlers (0 done, -1 failed) ----
int run_cmd_q(QPDFParser* loader, InterpreterState* state);
int run_cmd_Q(QPDFParser* loader, InterpreterState* state);
int run_cmd_cm(QPDFParser* loader, InterpreterState* state);
int run_cmd_w(QPDFParser* loader, InterpreterState* state);
int run_cmd_J(QPDFParser* loader, InterpreterState* state);
int run_cmd_j(QPDFParser* loader, InterpreterState* state);
int run_cmd_M(QPDFParser* loader, InterpreterState* state);
int run_cmd_d(QPDFParser* loader, InterpreterState* state);
// Device colours: n = 1 gray, 3 RGB, 4 CMYK.
int run_cmd_device_color(QPDFParser* loader, InterpreterState* state, bool stroke, int n);
int run_cmd_cs(QPDFParser* loader, InterpreterState* state, PdfObject* resources, bool stroke);
int run_cmd_scn(QPDFParser* loader, InterpreterState* state, PdfObject* resources, bool stroke);
// Path construction: the operator's first character(s) as the op code.
int run_cmd_m(QPDFParser* loader, InterpreterState* state);
int run_cmd_l(QPDFParser* loader, InterpreterState* state);
int run_cmd_c(QPDFParser* loader, InterpreterState* state);
int run_cmd_v(QPDFParser* loader, InterpreterState* state);
int run_cmd_y(QPDFParser* loader, InterpreterState* state);
int run_cmd_h(QPDFParser* loader, InterpreterState* state);
int run_cmd_re(QPDFParser* loader, InterpreterState* state);
int run_cmd_W(QPDFParser* loader, InterpreterState* state, bool evenOdd);
// Paints and consumes the current path.
void show_path(QPDFParser* loader, InterpreterState* state, bool close, bool fill, bool stroke,
               bool evenOdd);
