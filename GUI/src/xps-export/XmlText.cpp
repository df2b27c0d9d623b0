/*
 * Turns strings and doubles into bytes for XML. Both escaping functions share one pass that
 * filters UTF-16 units first and replaces markup characters after the conversion to UTF-8; numbers
 * take a separate path that yields neither exponents nor a negative zero.
 */
#include "XmlText.h"

#include <cmath>

namespace {

bool forbidden(char32_t u)
{
    if (u < 0x20)
        return u != 0x09 && u != 0x0A && u != 0x0D;
    return (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF;
}

QByteArray escape(const QString& text, bool keepLength)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is copied whole here, since the check below would reject either half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean.append(c);
            clean.append(text[++i]);
            continue;
        }
        if (forbidden(c.unicode())) {
            if (keepLength)
                clean.append(QChar(QChar::ReplacementCharacter));
            continue;
        }
        clean.append(c);
    }
    const QByteArray utf8 = clean.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 16);
    // Going byte by byte cannot split a character: UTF-8 multibyte sequences contain no ASCII
    // bytes.
    for (char ch : utf8) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += ch;
        }
    }
    return out;
}

} // namespace

QByteArray xmlEscaped(const QString& text)
{
    return escape(text, false);
}

QByteArray xmlEscapedKeepingLength(const QString& text)
{
    return escape(text, true);
}

QByteArray xmlNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return "0";
    QByteArray s = QByteArray::number(value, 'f', decimals);
    // Without a point the zeros count: 100 at no decimals must not become 1.
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    // At four decimals -0.00001 gives -0.0000, cut to -0; drawText compares with "0" to detect
    // offsets.
    if (s == "-0")
        s = "0";
    return s;
}

bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}
