/*
 * Splits the bytes of a device into PDF tokens and finds the header version, the startxref keyword
 * and the xref table. NextToken() reads one raw token into m_text and m_kind; NextValidToken()
 * builds on it, skipping comments, joining a form such as "12 0 R" into one reference and
 * rewriting other numbers with six decimals. The conversion methods then work on the token held at
 * that moment. All reading moves the one position of the device, so look-ahead is undone by
 * seeking back, and a caller can mix tokens with Seek() and ReadBytes().
 */
#include "PdfTokenizer.h"

#include "byte_classes.h"

#include "PdfDevice.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "input_bounds.h"

#include <cfloat>
#include <charconv>
#include <cstring>

namespace {

// The object reader's delimiters: braces are regular characters here.
inline bool isDelimiter(int c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '/' || c == '%';
}

inline bool isDigit(int c) { return c >= '0' && c <= '9'; }

// The longest leading part of `text` that forms a decimal number; 0 when
// there is none. Always read with a point as decimal separator.
double leadingNumber(const char* text)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') { negative = (*p == '-'); ++p; }
    const char* start = p;
    while (isDigit(*p)) ++p;
    if (*p == '.') { ++p; while (isDigit(*p)) ++p; }
    // At least one digit is needed: a lone sign or "." gives 0, while "5." and ".5" are numbers.
    // For "1.2.3" the scan has stopped at the second point, leaving 1.2.
    if (p == start || (p == start + 1 && *start == '.')) return 0.0;
    double value = 0.0;
    // from_chars ignores the locale but does not accept a leading '+', so the sign was taken off
    // first and is put back at the end.
    auto [end, ec] = std::from_chars(start, p, value, std::chars_format::fixed);
    (void)end;
    if (ec == std::errc::result_out_of_range) value = DBL_MAX;
    else if (ec != std::errc()) value = 0.0;
    return negative ? -value : value;
}

// Position of the last "xref" in `window` that stands as a keyword of its own
// (not the tail of "startxref"), or -1.
int lastStandaloneXref(const QByteArray& window, bool windowAtFileStart)
{
    int from = int(window.size());
    // The loop must stop at 0: a start of -1 would make lastIndexOf search from the end of the
    // window again.
    while (from > 0) {
        const int i = int(window.lastIndexOf("xref", from - 1));
        if (i < 0) return -1;
        from = i;
        // In "startxref" the byte before the match is 't', so the match is refused and the search
        // goes on further left. A match at the very start of the window counts only if the file
        // starts there too, since otherwise the byte before it is unknown.
        const bool startOk = (i == 0) ? windowAtFileStart
                                      : (pdfIsWhite(static_cast<unsigned char>(window[i - 1])) ||
                                         isDelimiter(static_cast<unsigned char>(window[i - 1])));
        const int after = i + 4;
        // The window reaches the end of the file, so a keyword cut off by the window's end is
        // simply the last thing in the file.
        const bool endOk = after >= window.size() || pdfIsWhite(static_cast<unsigned char>(window[after])) ||
                           isDelimiter(static_cast<unsigned char>(window[after]));
        if (startOk && endOk) return i;
    }
    return -1;
}

// The trailer keywords stand near the end of the file: `find(window,
// windowStart)` looks for one in the last KiB, then in the last MiB, and gives
// its position in the window or -1. Returns the file offset of what it found,
// or -1; *windowStart is left at the start of the last window searched.
template <typename Find>
std::int64_t findNearEnd(PdfTokenizer* tokenizer, Find find, std::int64_t* windowStart)
{
    PdfDevice* device = tokenizer->GetDevice();
    const std::int64_t size = device->Size();
    // The larger window contains the smaller one; a file of up to 1024 bytes is searched whole
    // both times.
    for (std::int64_t windowBytes : {std::int64_t(1024), std::int64_t(1048576)}) {
        const std::int64_t n = size < windowBytes ? size : windowBytes;
        *windowStart = size - n;
        device->Seek(*windowStart);
        const QByteArray window = tokenizer->ReadBytes(n);
        const int i = find(window, *windowStart);
        if (i >= 0) return *windowStart + i;
    }
    return -1;
}

} // namespace

// Rewrites the digits as text, without going through a double: "-.5" becomes "-0.500000" and "12"
// becomes "12.000000". On false, *out is untouched and the caller has to format the number itself,
// as for "007", "+5" or "0".
bool pdfSixDecimals(const std::string& token, std::string* out)
{
    // Only plain forms: an optional '-', whole digits without a leading
    // zero (a lone "0" before a point is allowed), an optional point and at
    // most six fraction digits, and a value other than zero. With at most
    // fifteen digits and no fraction, the value is held exactly; with a
    // fraction and at most nine whole digits, the double read from the
    // text lies far closer to it than half a millionth, so the rounding to
    // six decimals gives the text back.
    const char* p = token.c_str();
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* whole = p;
    while (isDigit(*p)) ++p;
    const int wholeDigits = int(p - whole);
    int fractionDigits = -1;
    const char* fraction = nullptr;
    if (*p == '.') {
        fraction = ++p;
        while (isDigit(*p)) ++p;
        fractionDigits = int(p - fraction);
    }
    if (*p != '\0') return false;
    // Refuses an empty text, a lone "-" and a lone ".".
    if (wholeDigits == 0 && fractionDigits <= 0) return false;
    if (wholeDigits > 1 && whole[0] == '0') return false;
    if (fractionDigits > 6) return false;
    if (fractionDigits <= 0 ? wholeDigits > 15 : wholeDigits > 9) return false;
    bool nonZero = false;
    for (const char* q = whole; q < whole + wholeDigits; ++q) nonZero = nonZero || *q != '0';
    for (int k = 0; k < fractionDigits; ++k) nonZero = nonZero || fraction[k] != '0';
    if (!nonZero) return false;
    // whole and fraction point into token, so out must not be the same string; NextValidToken()
    // passes a copy for this reason.
    out->clear();
    if (negative) out->push_back('-');
    if (wholeDigits == 0) out->push_back('0');
    else out->append(whole, size_t(wholeDigits));
    out->push_back('.');
    const int kept = fractionDigits > 0 ? fractionDigits : 0;
    if (kept > 0) out->append(fraction, size_t(kept));
    // Pads the fraction to six digits: "3.25" keeps two and gets four zeros.
    out->append(size_t(6 - kept), '0');
    return true;
}

PdfTokenizer::PdfTokenizer(PdfDevice* device) : m_device(device) {}

PdfTokenizer::~PdfTokenizer() = default;

// Compares the text alone, so the name /R would match "R" as well; callers check m_kind first.
bool PdfTokenizer::IsKeyword(const char* word) const
{
    return m_count > 0 && std::strcmp(m_text.c_str(), word) == 0;
}

bool PdfTokenizer::Store(char c, std::int64_t limit)
{
    if (std::int64_t(m_text.size()) >= limit) {
        pdfLog("PdfTokenizer::NextToken: Token too long.");
        return false;
    }
    m_text.push_back(c);
    return true;
}

// The count includes a terminating zero: "obj" gives 4. An empty token gives 0, so an empty string
// or name is known by its kind, not by its count.
void PdfTokenizer::Finish()
{
    m_count = m_text.empty() ? 0 : int(m_text.size()) + 1;
}

void PdfTokenizer::Seek(std::int64_t offset)
{
    m_device->Seek(offset);
}

std::int64_t PdfTokenizer::Pos() const
{
    return m_device->Pos();
}

// Steps the device back by one byte and does not store c, so it is right only directly after that
// byte was read, with nothing read in between.
void PdfTokenizer::Unget(int c)
{
    if (c == -1) return;
    const std::int64_t pos = m_device->Pos();
    if (pos > 0) m_device->Seek(pos - 1);
}

// Reads on from just after the opening parenthesis. Balanced inner parentheses belong to the
// string: "(a(b)c)" stores a(b)c, and only a ')' at depth 0 ends it.
bool PdfTokenizer::ReadLiteralString()
{
    const std::int64_t limit = bounds::kMaxStringBytes;
    int depth = 0;
    for (;;) {
        int c = m_device->GetChar();
        if (m_device->GetLastCount() < 1) break;
        if (c == '(') {
            ++depth;
            if (!Store(char(c), limit)) return false;
        } else if (c == ')') {
            if (depth == 0) return true;
            --depth;
            if (!Store(char(c), limit)) return false;
        } else if (c == '\\') {
            c = m_device->GetChar();
            if (m_device->GetLastCount() < 1) break;
            char out = 0;
            bool store = true;
            switch (c) {
            case 'n': out = '\n'; break;
            case 'r': out = '\r'; break;
            case 't': out = '\t'; break;
            case 'b': out = '\b'; break;
            case 'f': out = '\f'; break;
            case '\\': case '(': case ')': out = char(c); break;
            // A backslash before a line end joins the lines and stores nothing; CR LF counts as
            // one line end, so its LF is consumed too.
            case '\r': {
                store = false;
                const int next = m_device->GetChar();
                if (m_device->GetLastCount() >= 1 && next != '\n') Unget(next);
                break;
            }
            case '\n': store = false; break;
            default:
                // One to three octal digits: "\53" followed by "8" gives 5 * 8 + 3 = 43, a '+',
                // and the 8 is put back as an ordinary character.
                if (c >= '0' && c <= '7') {
                    int value = c - '0';
                    for (int k = 0; k < 2; ++k) {
                        const int d = m_device->GetChar();
                        if (m_device->GetLastCount() < 1) break;
                        if (d < '0' || d > '7') { Unget(d); break; }
                        value = value * 8 + (d - '0');
                    }
                    // Three digits can exceed a byte: "\777" is 511 and is stored as 255.
                    out = char(value & 0xFF);
                } else {
                    // Before any other character the backslash is dropped and the character kept.
                    out = char(c);
                }
            }
            if (store && !Store(out, limit)) return false;
        } else if (c == '\r') {
            // An unescaped CR or CR LF is stored as a single LF. If the input ends right after the
            // CR, the string is unterminated and fails below.
            const int next = m_device->GetChar();
            if (m_device->GetLastCount() < 1) break;
            if (next != '\n') Unget(next);
            if (!Store('\n', limit)) return false;
        } else {
            if (!Store(char(c), limit)) return false;
        }
    }
    pdfLog("PdfTokenizer::NextToken: Error reading string.");
    return false;
}

// first is the byte the caller already read after '<', or -1 when there was none; in that case the
// next read meets the end of input and the string fails.
bool PdfTokenizer::ReadHexString(int first)
{
    const std::int64_t limit = bounds::kMaxStringBytes;
    int c = first;
    bool haveByte = (first >= 0);
    int high = -1;
    for (;;) {
        if (!haveByte) {
            c = m_device->GetChar();
            if (m_device->GetLastCount() < 1) break;
        }
        // Cleared before the white-space test, or a blank as first byte would be looked at
        // forever.
        haveByte = false;
        if (pdfIsWhite(c)) continue;
        if (c == '>') {
            // A missing last digit counts as 0: "<901>" gives the bytes 0x90 and 0x10.
            if (high >= 0 && !Store(char(high * 16), limit)) return false;
            return true;
        }
        const int v = hexDigitValue(c);
        if (v < 0) break;
        if (high < 0) {
            high = v;
        } else {
            if (!Store(char(high * 16 + v), limit)) return false;
            high = -1;
        }
    }
    pdfLog("PdfTokenizer::NextToken: Error reading string.");
    return false;
}

bool PdfTokenizer::NextToken()
{
    // The count stays 0 until Finish(), so after a failed read IsKeyword() and the conversions
    // find no token, even though m_kind and part of m_text may be set.
    m_count = 0;
    m_kind = 0;
    m_hex = false;
    m_text.clear();

    int c = 0;
    do {
        c = m_device->GetChar();
        // False here is the plain end of input and is not logged; callers tell it from a malformed
        // token by GetLastCount().
        if (m_device->GetLastCount() < 1) return false;
    } while (pdfIsWhite(c));

    const std::int64_t tokenLimit = bounds::kMaxTokenBytes;
    switch (c) {
    case '%':
        // A comment returns without text and with its line end consumed. After CR LF the LF
        // remains and is skipped as white space by the next call.
        m_kind = PdfTokenComment;
        for (;;) {
            c = m_device->GetChar();
            if (m_device->GetLastCount() < 1 || c == '\r' || c == '\n') break;
        }
        return true;
    case '(':
        m_kind = PdfTokenString;
        if (!ReadLiteralString()) return false;
        break;
    case '/':
        m_kind = PdfTokenName;
        for (;;) {
            c = m_device->GetChar();
            if (m_device->GetLastCount() < 1) break;
            // The byte that ends a name may begin the next token, so it is put back: "/Type/Page"
            // gives two names.
            if (pdfIsWhite(c) || isDelimiter(c)) { Unget(c); break; }
            if (c == '#') {
                const int h1 = m_device->GetChar();
                const bool got1 = m_device->GetLastCount() >= 1;
                const int h2 = got1 ? m_device->GetChar() : 0;
                const bool got2 = got1 && m_device->GetLastCount() >= 1;
                // Two hex digits after '#' stand for one byte: "#41" is 4 * 16 + 1 = 65, an 'A'.
                if (got2 && hexDigitValue(h1) >= 0 && hexDigitValue(h2) >= 0) {
                    if (!Store(char(hexDigitValue(h1) * 16 + hexDigitValue(h2)), tokenLimit)) return false;
                } else {
                    // Not an escape: keep what was written.
                    if (!Store('#', tokenLimit)) return false;
                    if (got1 && !Store(char(h1), tokenLimit)) return false;
                    if (got2 && !Store(char(h2), tokenLimit)) return false;
                }
                continue;
            }
            if (!Store(char(c), tokenLimit)) return false;
        }
        break;
    case '<': {
        c = m_device->GetChar();
        const bool got = m_device->GetLastCount() >= 1;
        if (got && c == '<') {
            m_kind = PdfTokenDictOpen;
            break;
        }
        m_kind = PdfTokenString;
        m_hex = true;
        // The byte read to look for "<<" is already the first of the hex string, so it is handed
        // on instead of being put back.
        if (!ReadHexString(got ? c : -1)) return false;
        break;
    }
    case '>':
        c = m_device->GetChar();
        if (m_device->GetLastCount() >= 1 && c == '>') {
            m_kind = PdfTokenDictClose;
            break;
        }
        pdfLog("PdfTokenizer::NextToken: '>' not expected.");
        return false;
    case '[':
        m_kind = PdfTokenArrayOpen;
        break;
    case ']':
        m_kind = PdfTokenArrayClose;
        break;
    default:
        if (c == '+' || c == '-' || c == '.' || isDigit(c)) {
            m_kind = PdfTokenNumber;
            m_text.push_back(char(c));
            for (;;) {
                c = m_device->GetChar();
                if (m_device->GetLastCount() < 1) break;
                // A sign is accepted only as the first byte, but points anywhere: "12-5" splits
                // into "12" and "-5", while "1.2.3" stays one token.
                if (!isDigit(c) && c != '.') { Unget(c); break; }
                if (!Store(char(c), tokenLimit)) return false;
            }
        } else {
            // Whatever starts no other token lands here, including braces and a stray ')'. The
            // first byte is stored without a delimiter test, so each call moves forward.
            m_kind = PdfTokenKeyword;
            m_text.push_back(char(c));
            for (;;) {
                c = m_device->GetChar();
                if (m_device->GetLastCount() < 1) break;
                if (pdfIsWhite(c) || isDelimiter(c)) { Unget(c); break; }
                if (!Store(char(c), tokenLimit)) return false;
            }
        }
        break;
    }
    Finish();
    // Has to follow Finish(), because IsKeyword() matches nothing while the count is 0.
    if (m_kind == PdfTokenKeyword && (IsKeyword("true") || IsKeyword("false"))) m_kind = PdfTokenBoolean;
    return true;
}

// Reads up to two tokens ahead after a number to see whether it starts a reference. For "12 0 obj"
// the third token is not R, so the device goes back to just after 12 and only that number is
// returned; the next call reads the 0 afresh.
bool PdfTokenizer::NextValidToken()
{
    auto nextNonComment = [this]() {
        for (;;) {
            if (!NextToken()) return false;
            if (m_kind != PdfTokenComment) return true;
        }
    };
    if (!nextNonComment()) {
        if (m_device->GetLastCount() < 1) pdfLog("PdfTokenizer::NextValidToken: Unexpected end of file.");
        return false;
    }
    if (m_kind != PdfTokenNumber) return true;

    const std::int64_t after = m_device->Pos();
    const double value = leadingNumber(m_text.c_str());
    // The look-ahead overwrites m_text, so both the value and the text as written are saved before
    // it.
    const std::string written = m_text;
    if (nextNonComment() && m_kind == PdfTokenNumber) {
        // Converted at once, since the next read replaces the token.
        const int generation = TokenToInt();
        if (nextNonComment() && m_kind == PdfTokenKeyword && IsKeyword("R")) {
            m_kind = PdfTokenReference;
            m_refNumber = pdfTruncToInt(value);
            m_refGeneration = generation;
            // A reference carries no text; its two numbers are in m_refNumber and m_refGeneration.
            m_count = 0;
            m_text.clear();
            return true;
        }
    }
    // Also reached when the look-ahead failed, for instance at the end of input: the number itself
    // is still valid.
    m_device->Seek(after);
    m_kind = PdfTokenNumber;
    m_hex = false;
    // Either way the text ends up with six decimals: "3.25" becomes "3.250000" through the digits,
    // and "007" becomes "7.000000" through the double.
    if (!pdfSixDecimals(written, &m_text))
        m_text = QByteArray::number(value, 'f', 6).toStdString();
    m_count = int(m_text.size()) + 1;
    return true;
}

// Reads the whole part only, stopping at the point, so the rewritten form "12.000000" still gives
// 12. Without a digit before the point the result is 0.
int PdfTokenizer::TokenToInt() const
{
    if (m_count <= 0) return 0;
    const char* p = m_text.c_str();
    bool negative = false;
    if (*p == '+' || *p == '-') { negative = (*p == '-'); ++p; }
    long long value = 0;
    bool any = false;
    while (isDigit(*p)) {
        any = true;
        // Further digits are dropped once the value reaches ten billion. It can thus never pass
        // 99999999999, which fits a long long but is still far outside int when pdfTruncToInt gets
        // it.
        if (value < 10000000000LL) value = value * 10 + (*p - '0');
        ++p;
    }
    if (!any) return 0;
    if (negative) value = -value;
    return pdfTruncToInt(double(value));
}

double PdfTokenizer::TokenToReal() const
{
    return m_count > 0 ? leadingNumber(m_text.c_str()) : 0.0;
}

// The value passes through a double, so whole numbers are exact only up to 2^53.
std::int64_t PdfTokenizer::TokenToInt64() const
{
    return m_count > 0 ? pdfTruncToInt64(leadingNumber(m_text.c_str())) : 0;
}

// Gives fewer bytes than asked near the end of the device, and none for a count of zero or less or
// when more than INT32_MAX bytes would be taken; the caller has to compare sizes.
QByteArray PdfTokenizer::ReadBytes(std::int64_t n)
{
    QByteArray out;
    if (n <= 0) return out;
    const std::int64_t left = m_device->Size() - m_device->Pos();
    if (left <= 0) return out;
    const std::int64_t take = n < left ? n : left;
    if (take > INT32_MAX) return out;
    out.resize(take);
    const int got = m_device->Read(out.data(), int(take));
    out.resize(got > 0 ? got : 0);
    return out;
}

// All or nothing, unlike ReadBytes(): if fewer than n bytes remain, the new device stays empty. It
// is never null, is already closed for writing, and belongs to the caller.
PdfDevice* PdfTokenizer::ReadToDevice(std::int64_t n)
{
    PdfDevice* device = new PdfDevice;
    if (n > 0 && n <= INT32_MAX && m_device->Size() - m_device->Pos() >= n) {
        const QByteArray bytes = ReadBytes(n);
        if (bytes.size() == n) {
            int length = int(n);
            device->Write(bytes.constData(), length);
        }
    }
    device->Close();
    return device;
}

QString PdfTokenizer::GetHeaderVersion()
{
    m_device->Seek(0);
    QByteArray head(1024, '\0');
    const int got = m_device->Read(head.data(), 1024);
    head.resize(got > 0 ? got : 0);
    const int zero = int(head.indexOf('\0'));
    if (zero >= 0) head.truncate(zero);
    // "%PDF-" and a version of the first or second edition of the format.
    int i = -1;
    // Passes over a "%PDF-" not followed by 1 or 2 and a point, and takes the first that fits;
    // bytes before it are allowed.
    for (int at = int(head.indexOf("%PDF-")); at >= 0 && i < 0; at = int(head.indexOf("%PDF-", at + 1)))
        if (at + 6 < head.size() && (head[at + 5] == '1' || head[at + 5] == '2') && head[at + 6] == '.')
            i = at;
    if (i < 0) {
        m_device->Seek(0);
        pdfLog("PdfTokenizer::GetStartXref: PDF header signature not found.");
        return QString();
    }
    // The device is left at the signature, not at the start of the file. From "%PDF-1.7" the three
    // characters after the dash give "1.7".
    m_device->Seek(i);
    return QString::fromLatin1(head.mid(i + 5, 3));
}

// Returns where the keyword stands but does not go there: the search leaves the device after the
// window it read, so the caller must Seek() before reading the keyword.
std::int64_t PdfTokenizer::GetStartXRef()
{
    std::int64_t start = 0;
    // The last keyword belongs to the newest revision of the file.
    const std::int64_t at = findNearEnd(
        this, [](const QByteArray& window, std::int64_t) { return int(window.lastIndexOf("startxref")); }, &start);
    if (at >= 0) return at;
    pdfLog("PdfTokenizer::GetStartXRef: PDF startxref not found.");
    return start - 1;
}

void PdfTokenizer::ReadXRef()
{
    std::int64_t start = 0;
    const std::int64_t at = findNearEnd(
        this,
        [](const QByteArray& window, std::int64_t windowStart) { return lastStandaloneXref(window, windowStart == 0); },
        &start);
    if (at >= 0) {
        // Unlike GetStartXRef(), this moves the device, so the next token read is the xref keyword
        // itself.
        m_device->Seek(at);
        return;
    }
    pdfLog("PdfTokenizer::ReadXRef: PDF xref not found.");
    m_device->Seek(start - 1);
}
