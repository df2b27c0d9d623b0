#pragma once
// Writes an object back in PDF syntax, on one line: dictionaries as
// "<< /Key value ... >>", strings with escapes, names with #xx escapes,
// references as "N G R"; a stream prints as its dictionary.

#include <QByteArray>

class PdfObject;

QByteArray pdfSyntax(const PdfObject* obj);
