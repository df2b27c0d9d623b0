/*
 * Converts text both ways through the one table kPdfDocEncoding: decoding indexes it by byte,
 * encoding searches it by character through codeOf.
 */
#include "PdfDocEncoding.h"

namespace {

// The byte of a character, or -1 when no code gives it.
int codeOf(char16_t ch)
{
    // Most text is Latin-1 that the encoding shares.
    if (ch < 256 && kPdfDocEncoding[ch] == ch)
        return ch;
    // Reached by characters whose code differs from their value, such as the euro, found at A0;
    // the lowest matching code wins.
    for (int code = 0; code < 256; ++code)
        if (kPdfDocEncoding[code] == ch)
            return code;
    return -1;
}

} // namespace

QString pdfDocEncodingToText(const char* bytes, qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    // The cast matters where char is signed: byte A0 would otherwise index the table at -96.
    for (qsizetype i = 0; i < length; ++i)
        out[i] = QChar(kPdfDocEncoding[static_cast<unsigned char>(bytes[i])]);
    return text;
}

QByteArray pdfDocEncodingFromText(const QString& text, bool* complete)
{
    QByteArray out;
    out.reserve(text.size());
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        const int code = codeOf(ch);
        if (code >= 0) {
            out += char(code);
            continue;
        }
        all = false;
        out += '?';
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    if (complete)
        *complete = all;
    return out;
}
