#pragma once
// Extended graphics states: the gs operator applies a dictionary of the
// resources' /ExtGState to the current graphics state (line style, dash,
// font, stroke and fill alpha, blend mode, soft mask), and the table of the
// sixteen blend-mode names, whose positions are the blend-mode numbers the
// device and compositing use.
//
// The soft mask is only recorded here (the group, the matrix in force, the
// backdrop and the mask kind); painting through it is the device's affair.
// Runs on the thread that runs the interpreter; the name table is constant.

class PdfObject;
class QPDFParser;
struct InterpreterState;

enum BlendMode {
    BlendNormal = 0,
    BlendMultiply,
    BlendScreen,
    BlendOverlay,
    BlendDarken,
    BlendLighten,
    BlendColorDodge,
    BlendColorBurn,
    BlendHardLight,
    BlendSoftLight,
    BlendDifference,
    BlendExclusion,
    BlendHue,
    BlendSaturation,
    BlendColor,
    BlendLuminosity,
};
inline constexpr int kBlendModeCount = 16;

// The number of a blend-mode name (exact, case-sensitive); Normal for a
// name outside the table or null.
int blend_mode_from_name(const char* name);
// The name of a blend-mode number; "Normal" outside 0..15.
const char* blend_mode_name(int mode);

// The gs operator, its operand in state->name: 0, or -1 with a log line
// (the dispatcher goes on with the next operator).
int run_cmd_gs(QPDFParser* loader, InterpreterState* state, PdfObject* resources);
// Applies one extended graphics state dictionary to the current graphics
// state, its keys in ascending order. An entry that fails returns -1 at
// once: the entries before it stay applied, those after it are not applied.
int apply_extgstate(QPDFParser* loader, InterpreterState* state, PdfObject* resources, const PdfObject* dictionary);
