/*
 * Keeps the graphics state of a content run: a fixed array of levels that q copies upwards and Q
 * drops, with the commands that change the matrix and line style. Each level holds its own counted
 * references to colour spaces, patterns, shadings and the soft mask, so a copy must be followed by
 * a keep and a discarded level by a drop. Clips live on the device, and the levels store only
 * counts that tell Q how many to undo. Text is gathered into runs, so most changes here flush the
 * pending run first.
 */
#include "InterpreterState.h"

#include "shading.h"

#include "QPDFParser.h"
#include "SplashQPainter.h"
#include "TextOperators.h"
#include "TilingPatterns.h"
#include "XObjects.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "DocumentModel.h"

// Overwrites g without releasing anything, so references it still holds must be dropped
// beforehand. Both paints start as opaque device gray, each with its own reference.
void init_graphics_state(GraphicsState& g, matrix m)
{
    g = GraphicsState();
    g.transformation = m;
    g.strokeStyle = StrokeStyle();
    g.strokeStyle.line_width = 1.0f;
    g.strokeStyle.miter_limit = 10.0f;
    for (PaintSource* p : {&g.strokePaint, &g.fillPaint}) {
        p->kind = PaintColor;
        p->cs = colorspace_retain(colorspace_device_gray);
        p->alpha = 1.0f;
    }
}

InterpreterState* create_interpreter_state(QPDFParser* loader, PdfParser* parser, matrix base)
{
    auto* s = new InterpreterState;
    s->parser = parser;
    s->currentPath = path_create();
    s->baseMatrix = base;
    s->outerMarks = DocumentModel::buildOptionalContent();
    init_graphics_state(s->states[0], base);
    s->top = 0;
    return s;
}

// The flush comes first because the pending run still needs the current state. Unwinding through
// run_cmd_Q then releases each saved level's references and clips.
void destroy_interpreter_state(QPDFParser* loader, InterpreterState* s)
{
    if (!s)
        return;
    // A run still pending when the content ends without ET is painted.
    flush_text(loader, s);
    s->ignoredSaves = 0;
    while (s->top > 0)
        run_cmd_Q(loader, s);
    // Level 0 has no Q of its own, so its references and remaining clips are released here.
    GraphicsState& g = s->states[0];
    drop_state_references(g);
    if (loader && loader->device())
        for (int i = 0; i < g.clipDepth; ++i)
            loader->device()->popClip();
    g.clipDepth = 0;
    path_release(s->currentPath);
    s->currentPath = nullptr;
    reset_operands(s);
    delete s;
}

void reset_operands(InterpreterState* s)
{
    if (s->currentObject) {
        s->currentObject->SetCallerOwned(true);
        delete s->currentObject;
        s->currentObject = nullptr;
    }
    s->name[0] = 0;
    s->tag[0] = 0;
    s->stringLength = 0;
    // Commands read fixed slots without checking operandCount, so clearing used slots keeps old
    // numbers from standing in for missing operands. The count may exceed the array, hence the
    // second bound.
    for (int i = 0; i < s->operandCount && i < kOperandSlots; ++i)
        s->operands[i] = 0;
    s->operandCount = 0;
}

void keep_state_references(GraphicsState& g)
{
    keep_paint(g.strokePaint);
    keep_paint(g.fillPaint);
    keep_xobject(g.softMask);
}

void drop_state_references(GraphicsState& g)
{
    drop_paint(g.strokePaint);
    drop_paint(g.fillPaint);
    drop_xobject(g.softMask);
    g.softMask = nullptr;
    g.softMaskAsRead.reset();
}

void set_dash_pattern(StrokeStyle& st, PdfObject* a, float phase)
{
    // Anything but an array gives a count of 0, excess entries are cut off, and an entry that is
    // not a number becomes 0.
    int n = PdfObject::IsArray(a) ? PdfObject::GetArraySize(a) : 0;
    if (n > STROKE_MAX_DASHES) n = STROKE_MAX_DASHES;
    st.dash_count = n;
    for (int i = 0; i < n; ++i) {
        PdfObject* e = PdfObject::GetArrayItem(a, i);
        st.dashes[i] = (e && e->IsNumber()) ? float(PdfObject::GetReal(e)) : 0.0f;
    }
    st.dash_phase = phase;
}

void keep_paint(PaintSource& p)
{
    colorspace_retain(p.cs);
    keep_pattern(p.pattern);
    shading_retain(p.shading);
}

void drop_paint(PaintSource& p)
{
    colorspace_release(p.cs);
    p.cs = nullptr;
    drop_pattern(p.pattern);
    p.pattern = nullptr;
    shading_release(p.shading);
    p.shading = nullptr;
}

void set_paint_pattern(QPDFParser* loader, InterpreterState* s, bool stroke, TilingPattern* pattern,
                       const float* values)
{
    flush_text(loader, s);
    PaintSource& p = stroke ? s->gs().strokePaint : s->gs().fillPaint;
    // Keeping before dropping matters when the same pattern is set again: its count cannot reach
    // zero in between.
    keep_pattern(pattern);
    drop_pattern(p.pattern);
    p.pattern = pattern;
    p.kind = PaintPattern;
    if (values)
        set_paint_color(loader, s, stroke, values);
}

void set_paint_colorspace(QPDFParser* loader, InterpreterState* s, bool stroke, colorspace* cs)
{
    flush_text(loader, s);
    PaintSource& p = stroke ? s->gs().strokePaint : s->gs().fillPaint;
    colorspace_release(p.cs);
    p.kind = PaintColor;
    p.cs = colorspace_retain(cs);
    // 0 0 0 1 reads as black in gray, RGB and CMYK alike, since the first two ignore the fourth
    // value.
    p.components[0] = p.components[1] = p.components[2] = 0.0f;
    p.components[3] = 1.0f;
}

void set_paint_color(QPDFParser* loader, InterpreterState* s, bool stroke, const float* values)
{
    flush_text(loader, s);
    PaintSource& p = stroke ? s->gs().strokePaint : s->gs().fillPaint;
    // Other kinds of paint keep their components. This is why set_paint_pattern sets the kind
    // before it passes a colour on.
    if (p.kind != PaintColor && p.kind != PaintPattern)
        return;
    // The values must hold one float per component, such as four for CMYK, or one when there is no
    // colour space.
    int n = p.cs ? p.cs->n : 1;
    if (n > COLORSPACE_MAX_COMPONENTS) n = COLORSPACE_MAX_COMPONENTS;
    if (n > kOperandSlots) n = kOperandSlots;
    for (int i = 0; i < n; ++i)
        p.components[i] = values[i];
}

// ---- graphics-state stack ------------------------------------------------

int run_cmd_q(QPDFParser* loader, InterpreterState* s)
{
    // A run is painted with the state it was shown in: q, Q and cm end it.
    flush_text(loader, s);
    if (s->top >= kGraphicsStateStack - 1) {
        pdfLog("g save overflow");
        ++s->ignoredSaves;   // its Q is ignored as well
        return 0;
    }
    // The assignment copies bare pointers; keep_state_references below gives the new level its own
    // counts.
    s->states[s->top + 1] = s->states[s->top];
    ++s->top;
    // The device's text counts are stored in the new level, the one the matching Q pops, and are 0
    // without a device.
    s->gs().textClipsAtSave = loader && loader->device() ? loader->device()->pendingTextCount() : 0;
    s->gs().textAreasAtSave = loader && loader->device() ? loader->device()->textAreaCount() : 0;
    keep_state_references(s->gs());
    return 0;
}

int run_cmd_Q(QPDFParser* loader, InterpreterState* s)
{
    flush_text(loader, s);
    if (s->ignoredSaves > 0) {
        --s->ignoredSaves;
        return 0;
    }
    if (s->top == 0)
        return 0;
    // The counts are read before the level is given up. Clip depth is cumulative: with 5 here and
    // 3 below, two clips are popped.
    GraphicsState& popped = s->states[s->top];
    const int depth = popped.clipDepth;
    const int textClips = popped.textClipsAtSave;
    const int textAreas = popped.textAreasAtSave;
    drop_state_references(popped);
    --s->top;
    const int below = s->states[s->top].clipDepth;
    if (loader && loader->device()) {
        for (int i = below; i < depth; ++i)
            loader->device()->popClip();
        // A clip made by text ends with its state, like any other clip.
        loader->device()->endTextClips(textClips);
        loader->device()->dropTextAreasAfter(textAreas);
    }
    return 0;
}

int run_cmd_cm(QPDFParser* loader, InterpreterState* s)
{
    flush_text(loader, s);
    const float* o = s->operands;
    const matrix m = {o[0], o[1], o[2], o[3], o[4], o[5]};
    // The operand matrix is the left factor, so it applies before the existing one: under a scale
    // of 2, a translation by 10 moves the origin by 20.
    s->gs().transformation = matrix_multiply(m, s->gs().transformation);
    return 0;
}

// ---- line style ------------------------------------------------------------

int run_cmd_w(QPDFParser* loader, InterpreterState* s)
{
    flush_text(loader, s);
    s->gs().strokeStyle.line_width = s->operands[0];
    return 0;
}

int run_cmd_J(QPDFParser*, InterpreterState* s)
{
    const int cap = pdfTruncToInt(s->operands[0]);
    StrokeStyle& st = s->gs().strokeStyle;
    st.start_cap = st.dash_cap = st.end_cap = cap;
    return 0;
}

int run_cmd_j(QPDFParser*, InterpreterState* s)
{
    s->gs().strokeStyle.line_join = pdfTruncToInt(s->operands[0]);
    return 0;
}

int run_cmd_M(QPDFParser*, InterpreterState* s)
{
    s->gs().strokeStyle.miter_limit = s->operands[0];
    return 0;
}

int run_cmd_d(QPDFParser*, InterpreterState* s)
{
    set_dash_pattern(s->gs().strokeStyle, s->currentObject, s->operands[0]);
    return 0;
}
