#pragma once
// XObjects of page content: the Do operator, which runs a form XObject
// inside a saved graphics state (its matrix, its bounding box as a clip, its
// own resources) or paints an image XObject, and the form record itself.
//
// Forms nest at most bounds::kMaxFormNesting deep, and a form that is
// already running (by object number) is not run again: both skip the Do,
// with one log line for the page. A page runs at most bounds::kMaxFormRunsPerPage forms
// in all; the Do's past it are skipped, logged once for the page. A form
// with an object number is parsed once per loader and reused
// (QPDFParser::cachedForm): its dictionary, resources and fonts are read at
// the first run and kept with it, so later runs parse nothing. An image with
// an object number is decoded at its first draw; its later draws share the
// picture that draw made (QPDFParser::cachedPicture) wherever they would make
// the same picture, and decode it again only where they need its pixels.

#include "ContentCursor.h"
#include "geometry.h"

#include <memory>
#include <vector>

class PdfObject;
class QPDFParser;
struct InterpreterState;
struct colorspace;

// One loaded form XObject, reference counted.
struct FormXObject {
    int references = 1;
    matrix formMatrix = matrix_identity;
    rect bbox = {0, 0, 0, 0};
    int isolated = 0;
    int knockout = 0;
    int transparency = 0;              // /Group /S /Transparency
    // An isolated group one of whose own graphics states sets a blend mode
    // other than Normal: its content blends within the group.
    int blendsWithin = 0;
    colorspace* groupSpace = nullptr;  // /Group /CS, counted; null when absent
    int objectNumber = -1;
    ContentCursor content;             // owned bytes (new[])
    // Read at the first run and kept for the next ones; each null until
    // then or when absent. `dictionary` is the form's stream dictionary
    // without its data; `resources` its own /Resources (null: the caller's
    // are used) and `fonts` their /Font.
    PdfObject* dictionary = nullptr;
    PdfObject* resources = nullptr;
    PdfObject* fonts = nullptr;
    bool resourcesRead = false;
    // What the pointers above point into.
    std::vector<std::unique_ptr<PdfObject>> kept;
};

// 0 with a new record in *out, or -1 ("cannot load_xobject " logged) when
// `stream` is not a stream.
int load_xobject(QPDFParser* loader, FormXObject** out, PdfObject* stream);
void keep_xobject(FormXObject* form);
void drop_xobject(FormXObject* form);

// The box (in the current user space) as the current clip, counted on the
// current state (clipDepth); a null loader or device only counts.
void clipToBox(QPDFParser* loader, InterpreterState* s, rect box);

// Runs a form with resources R (used when the form has none of its own)
// under matrix m; the graphics-state stack and the device clips are back as
// they were afterwards. Nothing runs (logged once for the page) where the
// form would nest past bounds::kMaxFormNesting or run inside itself. Always
// 0.
int run_form_xobject(QPDFParser* loader, InterpreterState* state, PdfObject* resources, FormXObject* form,
                     matrix m);
// The Do operator with the name operand in state->name.
void run_cmd_Do(QPDFParser* loader, InterpreterState* state, PdfObject* resources);
