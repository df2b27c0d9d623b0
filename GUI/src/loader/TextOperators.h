#pragma once
// Text operators: glyphs shown with one font, size, scaling, orientation and
// render mode are collected into one pending text run, which is handed to
// the rendering device when something that changes its look happens (a new
// line, a colour, the line width, the text matrix, q, Q, cm, ET, or the end
// of the content). So the runs of one line become one Text object.

class PdfObject;
class QPDFParser;
struct InterpreterState;
struct font_record;

void run_cmd_BT(QPDFParser* loader, InterpreterState* s);
void run_cmd_ET(QPDFParser* loader, InterpreterState* s);
void run_cmd_Tz(QPDFParser* loader, InterpreterState* s);
// Loads (or finds in the page's font cache) the font named by the last name
// operand in `fonts` (the /Font dictionary of the run, may be null).
// The font of `entry` (a reference to a font dictionary, or the dictionary
// itself) from the page's font cache, loaded and added there at its first
// use; null when it does not load (logged once per page and object number).
// `name` is the resource name the font is known by. The cache owns it.
font_record* find_or_load_page_font(QPDFParser* loader, PdfObject* resources, PdfObject* entry,
                                    const char* name);
void run_cmd_Tf(QPDFParser* loader, InterpreterState* s, PdfObject* resources, PdfObject* fonts);
void run_cmd_Td(QPDFParser* loader, InterpreterState* s);
void run_cmd_TD(QPDFParser* loader, InterpreterState* s);
void run_cmd_Tm(QPDFParser* loader, InterpreterState* s);
void run_cmd_Tstar(QPDFParser* loader, InterpreterState* s);
// Tj and TJ: the short string operand, else the string or array object.
void run_cmd_Tj(QPDFParser* loader, InterpreterState* s);
void run_cmd_quote(QPDFParser* loader, InterpreterState* s);
void run_cmd_dquote(QPDFParser* loader, InterpreterState* s);

void show_string(QPDFParser* loader, InterpreterState* s, const unsigned char* bytes, int length);
void show_string_object(QPDFParser* loader, InterpreterState* s, PdfObject* obj);
void show_glyph(QPDFParser* loader, InterpreterState* s, int cid);
void text_advance(QPDFParser* loader, InterpreterState* s, float distance);
// Hands the pending run (if any) to the device and clears it.
void flush_text(QPDFParser* loader, InterpreterState* s);
