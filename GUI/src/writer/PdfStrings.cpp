#include "PdfStrings.h"

QByteArray utf16beTextBytes(const QString& text)
{
    QByteArray out;
    out.reserve(2 + 2 * text.size());
    out += char(0xFE);
    out += char(0xFF);
    for (const QChar c : text) {
        out += char(c.unicode() >> 8);
        out += char(c.unicode() & 0xFF);
    }
    return out;
}

QByteArray escapeLiteralBytes(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray upperHex(const QByteArray& bytes)
{
    return bytes.toHex().toUpper();
}

QByteArray pdfNameBytes(const QString& name)
{
    static const char hex[] = "0123456789ABCDEF";
    // Names are bytes. The reader gives each byte its own character, so a
    // name of characters up to U+00FF is written as those bytes (what was
    // read comes back unchanged); one with wider characters (typed by the
    // user) is written as UTF-8.
    bool singleBytes = true;
    for (const QChar c : name)
        singleBytes = singleBytes && c.unicode() <= 0xFF;
    const QByteArray utf8 = singleBytes ? name.toLatin1() : name.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain = c >= '!' && c <= '~' && !QByteArray("()<>[]{}/%#").contains(char(c));
        if (plain) {
            out += char(c);
        } else {
            out += '#';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
