#pragma once
// PDFDocEncoding: the single-byte encoding of text strings (titles, document
// information, field names and values, annotation texts) that do not start
// with the UTF-16BE byte order mark. It is Latin-1 but for the accents at
// 18..1F, the punctuation, ligatures and letters at 80..9E and the euro at
// A0.

#include <QByteArray>
#include <QString>

// The character of each code (generated from pdf-doc-encoding.txt). The
// codes the encoding leaves undefined keep their Latin-1 values.
extern const char16_t kPdfDocEncoding[256];

// The text of `length` PDFDocEncoding bytes.
QString pdfDocEncodingToText(const char* bytes, qsizetype length);
// The PDFDocEncoding bytes of a text, the inverse of pdfDocEncodingToText; a
// character the encoding does not hold becomes "?" (a surrogate pair one
// "?"). *complete, when given, tells whether every character was held.
QByteArray pdfDocEncodingFromText(const QString& text, bool* complete = nullptr);
