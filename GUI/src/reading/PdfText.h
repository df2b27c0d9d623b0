#pragma once
// Small text functions every layer of the reader (and the writer) shares:
// PDF dates, text strings, MD5 of a text, the document-ID text.

#include <QByteArray>
#include <QString>

// The current time in UTC as a PDF date, "D:YYYYMMDDHHmmSSZ".
QString pdfCurrentDate();

// The text a text string's bytes stand for (document information, outline
// titles, annotation texts, field names and values, file names): UTF-16BE
// after the mark FE FF, UTF-8 after the mark EF BB BF, PDFDocEncoding
// otherwise, up to its first zero byte. In the first two a lone surrogate or
// a malformed sequence becomes U+FFFD and U+0000 is dropped.
QString pdfTextStringToText(const QByteArray& bytes);

// Converts `length` bytes of big-endian UTF-16 to NUL-terminated UTF-8 in
// `out`, which must hold utf16beToUtf8Capacity(length) bytes. The whole input
// is converted (a final odd byte is ignored); a surrogate pair becomes one
// four-byte sequence, a lone surrogate becomes U+FFFD, and the unit 0 becomes
// C0 80 so that it never ends the text early. A leading FE FF is converted
// like any other unit.
void utf16beToUtf8(char* out, const unsigned char* in, int length);
int utf16beToUtf8Capacity(int length);

// The version a header or a catalog's /Version names ("1.7", "2.0") as one
// number, major * 100 + minor; 0 when the text is not a version.
int pdfVersionNumber(const QString& text);

// MD5 of the low 8 bits of each UTF-16 unit of `text`.
QByteArray md5OfText(const QString& text);

// 32 upper-case hex digits from the current local date and time and random
// bytes, from which the writer makes the document identifier; two calls never
// give the same text (short of an MD5 collision).
QString makeDocumentIdText();
