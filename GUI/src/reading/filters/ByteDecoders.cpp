/*
 * Decodes whole buffers in one pass, appending to a growing byte array. Where a few input bytes
 * can expand into more output, roomFor is asked before the append. The two ASCII decoders clear
 * their output at the start and again on failure, whereas runLengthDecode keeps what it has and
 * stops.
 */
#include "ByteDecoders.h"

#include "byte_classes.h"
#include "PdfLog.h"
#include "input_bounds.h"

namespace {

// True while `out` may grow by `more` bytes.
bool roomFor(const QByteArray& out, qint64 more)
{
    return bounds::fitsDecoded(qint64(out.size()) + more);
}

// Writes the top `bytes` bytes of value, highest first; `bytes` is at most 4. For 0x41424300 and 3
// that is "ABC".
void appendGroup(QByteArray* out, quint32 value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out->append(char(value >> (24 - 8 * k)));
}

} // namespace

QByteArray runLengthDecode(const QByteArray& input)
{
    QByteArray out;
    const qsizetype n = input.size();
    qsizetype pos = 0;
    while (pos < n) {
        const unsigned char length = static_cast<unsigned char>(input[pos++]);
        if (length == 128) break;
        if (length < 128) {
            // A literal run is length + 1 bytes, cut to what the input still holds.
            const qsizetype count = qMin<qsizetype>(length + 1, n - pos);
            if (!roomFor(out, count)) { pdfLog("PdfParser::RunLengthDecode: Decoded data too large."); break; }
            out.append(input.constData() + pos, count);
            pos += count;
        } else {
            if (pos >= n) break;
            // Maps 129..255 to 128..2 copies of the next byte; 255 gives 2.
            const int count = 257 - length;
            if (!roomFor(out, count)) { pdfLog("PdfParser::RunLengthDecode: Decoded data too large."); break; }
            out.append(count, input[pos++]);
        }
    }
    return out;
}

bool ascii85Decode(const QByteArray& input, QByteArray* out)
{
    out->clear();
    quint32 digits[5];
    int pending = 0;
    for (const char ch : input) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '~') break;
        if (pdfIsWhite(c)) continue;
        // The shorthand for four zero bytes counts only between groups. Inside a group 'z' lies
        // above 'u' and fails the range check below.
        if (c == 'z' && pending == 0) {
            if (!roomFor(*out, 4)) { pdfLog("PdfParser::ASCII85Decode: Decoded data too large."); out->clear(); return false; }
            out->append(4, '\0');
            continue;
        }
        if (c < '!' || c > 'u') {
            pdfLog("PdfParser::ASCII85Decode: Illegal character.");
            out->clear();
            return false;
        }
        digits[pending++] = c - '!';
        if (pending == 5) {
            quint32 value = 0;
            for (int k = 0; k < 5; ++k) value = value * 85 + digits[k];   // wraps modulo 2^32
            if (!roomFor(*out, 4)) { pdfLog("PdfParser::ASCII85Decode: Decoded data too large."); out->clear(); return false; }
            appendGroup(out, value, 4);
            pending = 0;
        }
    }
    if (pending == 1) {
        pdfLog("PdfParser::ASCII85Decode: Illegal length.");
        out->clear();
        return false;
    }
    if (pending > 1) {
        quint32 value = 0;
        // A short group of n digits yields n - 1 bytes. Filling with 84, the highest digit, keeps
        // the top bytes from falling short: digits 20, 75 give the top byte 0x41, while zeros
        // would give 0x40.
        for (int k = 0; k < 5; ++k) value = value * 85 + (k < pending ? digits[k] : 84);
        appendGroup(out, value, pending - 1);
    }
    return true;
}

bool asciiHexDecode(const QByteArray& input, QByteArray* out)
{
    out->clear();
    int high = -1;
    for (const char ch : input) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '>') break;
        if (pdfIsWhite(c)) continue;
        const int v = hexDigitValue(c);
        if (v < 0) {
            pdfLog("PdfParser::ASCIIHexDecode: Illegal character.");
            out->clear();
            return false;
        }
        if (high < 0) {
            high = v;
        } else {
            out->append(char(high << 4 | v));
            high = -1;
        }
    }
    // A lone last digit is taken as the high half of a byte: "7>" gives 0x70.
    if (high >= 0) out->append(char(high << 4));
    return true;
}
