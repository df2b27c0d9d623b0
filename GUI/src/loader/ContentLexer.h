#pragma once
// Cuts content-stream bytes into tokens. Names, numbers and keywords are left
// NUL-terminated in the caller's buffer; strings are counted (the length),
// with escapes and hexadecimal digits already decoded. Every token is bounded
// by the buffer; a longer string is cut there and the rest of its bytes are
// read as further tokens.

#include "ContentCursor.h"
#include "byte_classes.h"

enum ContentTokenKind {
    TokError = 0,
    TokEnd = 1,
    TokArrayStart = 2,
    TokArrayEnd = 3,
    TokDictStart = 4,
    TokDictEnd = 5,
    TokBraceOpen = 6,
    TokBraceClose = 7,
    TokName = 8,
    TokInteger = 9,
    TokReal = 10,
    TokString = 11,
    TokKeyword = 12,
    TokR = 13,
    TokTrue = 14,
    TokFalse = 15,
    TokNull = 16,
    TokObj = 17,
    TokEndobj = 18,
    TokStream = 19,
    TokEndstream = 20,
    TokXref = 21,
    TokTrailer = 22,
    TokStartxref = 23,
};

// Keyword kinds 12 to 23 by exact, case-sensitive comparison.
int classify_keyword(const char* text);

namespace ContentLexer {
// 0 when a token was read (its kind and byte length set), -1 at a lexical
// error (kind TokError). `size` must be at least 2.
int nextToken(ContentCursor& cursor, char* buffer, int size, int* kind, int* length);
}
