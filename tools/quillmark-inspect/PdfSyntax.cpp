/*
 * Prints a PDF object by appending to one byte buffer. append chooses the form from the object's
 * tag, calls itself for array items and dictionary values, and leaves numbers, strings and names
 * to helpers. References are printed as numbers and not followed, so objects that refer to each
 * other cannot make it loop.
 */
#include "PdfSyntax.h"

#include "PdfObject.h"

#include <cmath>

namespace {

void appendNumber(QByteArray& out, double v)
{
    // Whole values go out without a decimal point, 612.0 as 612; the 1e15 limit keeps the cast
    // within qint64.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
        out += QByteArray::number(qint64(v));
        return;
    }
    // Fixed notation is used because PDF numbers have no exponent form. 0.5 becomes 0.500000 and
    // is trimmed to 0.5; the point stops the trimming, so zeros of the whole part survive.
    QByteArray text = QByteArray::number(v, 'f', 6);
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    out += text;
}

void appendString(QByteArray& out, const PdfString* s)
{
    const QByteArray& bytes = s->GetBytes();
    if (s->IsHex()) {
        out += '<' + bytes.toHex() + '>';
        return;
    }
    out += '(';
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            // Three digits each time, so a digit that follows is not read as part of the escape:
            // byte 10 before '1' gives \0121. The buffer holds the backslash, three digits and the
            // terminator.
            char oct[5];
            std::snprintf(oct, sizeof oct, "\\%03o", c);
            out += oct;
        } else {
            out += ch;
        }
    }
    out += ')';
}

void appendName(QByteArray& out, const QString& text)
{
    out += '/';
    for (char ch : text.toLatin1()) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // '#' is escaped too, since it starts an escape itself; the name "A B" prints as /A#20B.
        const bool regular = c > 0x20 && c < 0x7F && !QByteArray("()<>[]{}/%#").contains(ch);
        if (regular) {
            out += ch;
        } else {
            char esc[4];
            std::snprintf(esc, sizeof esc, "#%02X", c);
            out += esc;
        }
    }
}

void append(QByteArray& out, const PdfObject* obj)
{
    // A null pointer prints as null, so an array item without an object still keeps its place.
    if (!obj) {
        out += "null";
        return;
    }
    // Tested before the tag, so a literal prints its own text whatever its tag is.
    if (obj->IsLiteral()) {
        out += static_cast<const PdfLiteral*>(obj)->GetText().toLatin1();
        return;
    }
    switch (obj->GetTag()) {
    case PdfTypeNull: out += "null"; break;
    case PdfTypeBoolean: out += static_cast<const PdfBoolean*>(obj)->GetValue() ? "true" : "false"; break;
    case PdfTypeNumber: appendNumber(out, static_cast<const PdfNumber*>(obj)->GetValue()); break;
    case PdfTypeString: appendString(out, static_cast<const PdfString*>(obj)); break;
    case PdfTypeName: appendName(out, static_cast<const PdfName*>(obj)->GetText()); break;
    case PdfTypeArray: {
        const PdfArray* a = static_cast<const PdfArray*>(obj);
        out += '[';
        for (int i = 0; i < a->GetSize(); ++i) {
            if (i) out += ' ';
            append(out, a->At(i));
        }
        out += ']';
        break;
    }
    case PdfTypeDictionary: {
        const PdfDictionary* d = static_cast<const PdfDictionary*>(obj);
        out += "<<";
        for (auto it = d->Entries().constBegin(); it != d->Entries().constEnd(); ++it) {
            out += ' ';
            appendName(out, it.key());
            out += ' ';
            append(out, it.value());
        }
        out += " >>";
        break;
    }
    case PdfTypeStream: {
        const PdfDictionary* d = static_cast<const PdfStream*>(obj)->GetDictionary();
        if (d) append(out, d);
        else out += "<< >>";
        break;
    }
    case PdfTypeReference:
        out += QByteArray::number(obj->GetObjectNumber()) + ' ' + QByteArray::number(obj->GetGeneration()) + " R";
        break;
    default:
        out += "null";
        break;
    }
}

} // namespace

QByteArray pdfSyntax(const PdfObject* obj)
{
    QByteArray out;
    append(out, obj);
    return out;
}
