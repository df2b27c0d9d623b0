#pragma once
// The run loop of the content interpreter: operands are collected into the
// state's operand area and every keyword goes to dispatch_operator.
//
// A run is abandoned (-1) at a lexical error, a stray "]", ">>", "{" or "}",
// a file-structure keyword (R, true, obj, stream, ...) used as an operand, a
// 31st numeric operand, an array or dictionary operand that cannot be read
// (nested deeper than bounds::kMaxContentOperandNesting included) or a broken
// inline image, when the loader is stopped (its abort flag is looked at
// every kContentStopCheck operators), when the page's object list is full
// (DocumentModel::buildTargetFull, looked at as often) and when the page has run
// bounds::kMaxContentOperators operators (QPDFParser::pageWork). What was
// drawn before stays.

#include "ContentCursor.h"

#include <QByteArray>

class PdfObject;
class QPDFParser;
struct InterpreterState;

inline constexpr int kContentTokenBuffer = 65536;
inline constexpr int kContentStopCheck = 4096;

// 0 when the data ended normally, -1 when the run was abandoned.
int run_content_buffer(QPDFParser* loader, InterpreterState* state, PdfObject* resources,
                       PdfObject* fonts, ContentCursor& cursor);
int run_content_loop(QPDFParser* loader, InterpreterState* state, PdfObject* resources, PdfObject* fonts,
                     ContentCursor& cursor, char* buffer, int size);
// Read the rest of an array or dictionary operand (after its opening token).
int parse_content_array(QPDFParser* loader, PdfObject** out, ContentCursor& cursor, char* buffer, int size,
                        int depth);
int parse_content_dict(QPDFParser* loader, PdfObject** out, ContentCursor& cursor, char* buffer, int size,
                       int depth);
int dispatch_operator(QPDFParser* loader, InterpreterState* state, PdfObject* resources, PdfObject* fonts,
                      ContentCursor& cursor, const char* keyword);
// Inline image: the cursor stands after BI; on return it stands after EI.
int run_cmd_BI(QPDFParser* loader, InterpreterState* state, PdfObject* resources, ContentCursor& cursor);
// Copies the data after "ID" up to the "EI" that ends it: EI followed by
// white space, a delimiter or the end of the data. Returns the bytes copied.
int read_inline_image_data(ContentCursor& cursor, QByteArray& out);
