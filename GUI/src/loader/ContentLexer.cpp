#include "ContentLexer.h"

#include <cstring>

namespace {

int peek(const ContentCursor& c)
{
    return c.position < c.length ? (unsigned char)c.data[c.position] : -1;
}

int take(ContentCursor& c)
{
    return c.position < c.length ? (unsigned char)c.data[c.position++] : -1;
}

// The class of every byte for the loops below, made from the shared byte
// classes: white space, a delimiter, '#' (an escape inside a name or
// keyword), or a regular character.
enum ByteClass : unsigned char { Regular = 0, White = 1, Delimiter = 2, Hash = 3 };

struct ByteClassTable {
    unsigned char of[256];
    constexpr ByteClassTable() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = pdfIsWhite(c) ? White : pdfIsDelimiter(c) ? Delimiter : c == '#' ? Hash : Regular;
    }
};
constexpr ByteClassTable kByteClass;

// hexDigitValue of every byte.
struct HexValueTable {
    signed char of[256];
    constexpr HexValueTable() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = static_cast<signed char>(hexDigitValue(c));
    }
};
constexpr HexValueTable kHexValue;

// What the first byte of a token (or what comes before one) makes of it,
// one look-up for the lexer's every byte: white space to skip, a comment, a
// number (a sign, a point or a digit), a delimiter of its own, or the start
// of a keyword.
enum TokenStart : unsigned char { StartKeyword = 0, StartWhite, StartComment, StartNumber, StartDelimiter };

struct TokenStartTable {
    unsigned char of[256];
    constexpr TokenStartTable() : of()
    {
        for (int c = 0; c < 256; ++c) {
            if (pdfIsWhite(c))
                of[c] = StartWhite;
            else if (c == '%')
                of[c] = StartComment;
            else if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))
                of[c] = StartNumber;
            else if (pdfIsDelimiter(c))
                of[c] = StartDelimiter;
            else
                of[c] = StartKeyword;
        }
    }
};
constexpr TokenStartTable kTokenStart;

// Regular characters up to white space, a delimiter or the end, with #xx
// escapes; NUL-terminated. Returns the length.
int readRegular(ContentCursor& c, char* buf, int size)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(c.data);
    const int end = c.length;
    int position = c.position;
    int n = 0;
    while (n < size - 1 && position < end) {
        const unsigned char ch = data[position];
        const unsigned char kind = kByteClass.of[ch];
        if (kind == Regular) {
            buf[n++] = char(ch);
            ++position;
            continue;
        }
        if (kind != Hash)
            break;   // white space or a delimiter: the next token's
        ++position;
        const int h1 = position < end ? kHexValue.of[data[position]] : -1;
        if (h1 < 0) break;   // the next character starts the next token
        ++position;
        const int h2 = position < end ? kHexValue.of[data[position]] : -1;
        if (h2 < 0) {
            buf[n++] = char(h1 * 16);
            break;
        }
        ++position;
        buf[n++] = char(h1 * 16 + h2);
    }
    c.position = position;
    buf[n] = 0;
    return n;
}

int readNumber(ContentCursor& c, char* buf, int size, int first, int* kind)
{
    const char* data = c.data;
    const int end = c.length;
    int position = c.position;
    int n = 0;
    buf[n++] = char(first);
    bool real = first == '.';
    while (n < size - 1 && position < end) {
        const char ch = data[position];
        if (unsigned((unsigned char)ch - '0') <= 9) {
            buf[n++] = ch;
        } else if (ch == '.' && !real) {
            real = true;
            buf[n++] = '.';
        } else {
            break;
        }
        ++position;
    }
    c.position = position;
    buf[n] = 0;
    *kind = real ? TokReal : TokInteger;
    return n;
}

int readLiteral(ContentCursor& c, char* buf, int size)
{
    int n = 0;
    int depth = 1;
    while (n < size) {
        // The plain bytes of a run at once.
        while (n < size && c.position < c.length) {
            const char plain = c.data[c.position];
            if (plain == '(' || plain == ')' || plain == '\\')
                break;
            buf[n++] = plain;
            ++c.position;
        }
        if (n >= size)
            break;
        int ch = take(c);
        if (ch < 0) break;
        if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            if (--depth == 0) break;
        } else if (ch == '\\') {
            ch = take(c);
            if (ch < 0) break;
            switch (ch) {
            case 'n': ch = '\n'; break;
            case 'r': ch = '\r'; break;
            case 't': ch = '\t'; break;
            case 'b': ch = '\b'; break;
            case 'f': ch = '\f'; break;
            case '\n': continue;
            case '\r':
                if (peek(c) == '\n') take(c);
                continue;
            default:
                if (ch >= '0' && ch <= '7') {
                    int v = ch - '0';
                    for (int k = 0; k < 2; ++k) {
                        const int d = peek(c);
                        if (d < '0' || d > '7') break;
                        take(c);
                        v = v * 8 + (d - '0');
                    }
                    ch = v & 0xff;
                }
                break;
            }
        }
        buf[n++] = char(ch);
    }
    return n;
}

int readHex(ContentCursor& c, char* buf, int size)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(c.data);
    int position = c.position;
    int n = 0;
    int high = -1;
    while (n < size && position < c.length) {
        const unsigned char ch = data[position++];
        if (ch == '>') break;
        const int v = kHexValue.of[ch];
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            buf[n++] = char(high * 16 + v);
            high = -1;
        }
    }
    c.position = position;
    return n;
}

} // namespace

int classify_keyword(const char* text)
{
    // Content streams are mostly operators, and almost none of them starts
    // with a letter that begins one of these keywords: the first byte
    // settles most tokens without a single comparison.
    const auto is = [text](const char* word) { return std::strcmp(text + 1, word + 1) == 0; };
    switch (text[0]) {
    case 'R': return text[1] == 0 ? TokR : TokKeyword;
    case 't':
        if (is("true")) return TokTrue;
        if (is("trailer")) return TokTrailer;
        return TokKeyword;
    case 'f': return is("false") ? TokFalse : TokKeyword;
    case 'n': return is("null") ? TokNull : TokKeyword;
    case 'o': return is("obj") ? TokObj : TokKeyword;
    case 'e':
        if (is("endobj")) return TokEndobj;
        if (is("endstream")) return TokEndstream;
        return TokKeyword;
    case 's':
        if (is("stream")) return TokStream;
        if (is("startxref")) return TokStartxref;
        return TokKeyword;
    case 'x': return is("xref") ? TokXref : TokKeyword;
    default: return TokKeyword;
    }
}

int ContentLexer::nextToken(ContentCursor& c, char* buf, int size, int* kind, int* length)
{
    *length = 0;
    buf[0] = 0;
    // White space and comments up to the token's first byte, on local copies
    // of the cursor and with one look-up per byte: a content stream of tens
    // of megabytes passes here a byte at a time.
    const unsigned char* data = reinterpret_cast<const unsigned char*>(c.data);
    const int end = c.length;
    int position = c.position;
    int ch = 0;
    for (bool skipping = true; skipping;) {
        if (position >= end) {
            c.position = position;
            *kind = TokEnd;
            return 0;
        }
        ch = data[position++];
        switch (kTokenStart.of[ch]) {
        case StartWhite:
            break;
        case StartComment:
            while (position < end) {
                const unsigned char skipped = data[position++];
                if (skipped == '\r' || skipped == '\n')
                    break;
            }
            break;
        case StartNumber:
            c.position = position;
            *length = readNumber(c, buf, size, ch, kind);
            return 0;
        case StartDelimiter:
            skipping = false;
            break;
        default:
            // A keyword (or a byte that makes none): read from its first
            // byte on.
            c.position = position - 1;
            *length = readRegular(c, buf, size);
            if (c.position == position - 1)
                c.position = position;   // never stand still on a byte that makes no token
            *kind = classify_keyword(buf);
            return 0;
        }
    }
    c.position = position;
    switch (ch) {
    case '[': *kind = TokArrayStart; return 0;
    case ']': *kind = TokArrayEnd; return 0;
    case '{': *kind = TokBraceOpen; return 0;
    case '}': *kind = TokBraceClose; return 0;
    case ')': *kind = TokError; return -1;
    case '>':
        if (peek(c) == '>') {
            take(c);
            *kind = TokDictEnd;
            return 0;
        }
        *kind = TokError;
        return -1;
    case '<':
        if (peek(c) == '<') {
            take(c);
            *kind = TokDictStart;
            return 0;
        }
        *length = readHex(c, buf, size);
        *kind = TokString;
        return 0;
    case '(':
        *length = readLiteral(c, buf, size);
        *kind = TokString;
        return 0;
    default:   // '/'
        *length = readRegular(c, buf, size);
        *kind = TokName;
        return 0;
    }
}
