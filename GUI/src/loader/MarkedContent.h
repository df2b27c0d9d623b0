#pragma once
// Marked content in the interpreter: BMC, BDC and EMC, and the marks a form
// or picture with /OC opens around itself. An optional-content mark or a
// span (/ActualText, /Alt, /Lang, /E) opens a record (OptionalContent.h) inside
// the one open before; the objects built while it is open carry it. A text
// run being collected ends where the innermost record changes, so that
// glyphs inside and outside a mark never share an object.
//
// Each content run (a page, a form, a pattern cell, a glyph procedure, an
// appearance) sees only the marks it opened: an EMC without its mark in the
// same run does nothing, and marks a run leaves open end with it.

#include "OptionalContent.h"

#include <cstddef>

class PdfObject;
class QPDFParser;
struct InterpreterState;

void run_cmd_BMC(QPDFParser* loader, InterpreterState* s);
// "/Tag /name BDC" (properties in the resources' /Properties) or
// "/Tag << ... >> BDC".
void run_cmd_BDC(QPDFParser* loader, InterpreterState* s, PdfObject* resources);
void run_cmd_EMC(QPDFParser* loader, InterpreterState* s);

// A mark of membership `membership` (a record of OptionalContentReading,
// null: a mark that changes nothing) opens, as around a form or picture
// with /OC; end_marked_content closes it.
void begin_marked_content(QPDFParser* loader, InterpreterState* s, const OptionalContentPtr& membership);
void end_marked_content(QPDFParser* loader, InterpreterState* s);

// The marks of one run: made when the run starts, it closes at its end
// what the run left open.
class MarksOfRun {
public:
    MarksOfRun(QPDFParser* loader, InterpreterState* s);
    ~MarksOfRun();
    MarksOfRun(const MarksOfRun&) = delete;
    MarksOfRun& operator=(const MarksOfRun&) = delete;

private:
    QPDFParser* m_loader;
    InterpreterState* m_state;
    std::size_t m_outerFloor;
    int m_outerIgnoredFloor;
};
