#pragma once
// Small text functions every layer of the reader (and the writer) shares:
// PDF dates, UTF-16BE text strings, MD5 of a text, the document-ID text.

#include <QByteArray>
#include <QString>

// The current time in UTC as a PDF date, "D:YYYYMMDDHHmmSSZ".
QString pdfCurrentDate();

// Converts `length` bytes of big-endian UTF-16 to NUL-terminated UTF-8 in
// `out`, which must hold utf16beToUtf8Capacity(length) bytes. The whole input
// is converted (a final odd byte is ignored); a surrogate pair becomes one
// four-byte sequence, a lone surrogate becomes U+FFFD, and the unit 0 becomes
// C0 80 so that it never ends the text early. A leading FE FF is converted
// like any other unit.
void utf16beToUtf8(char* out, const unsigned char* in, int length);
int utf16beToUtf8Capacity(int length);

// MD5 of the low 8 bits of each UTF-16 unit of `text`.
QByteArray md5OfText(const QString& text);

// 32 upper-case hex digits from the current local date and time and random
// bytes, from which the writer makes the document identifier; two calls never
// give the same text (short of an MD5 collision).
QString makeDocumentIdText();
