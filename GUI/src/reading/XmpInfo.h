#pragma once
// The document properties an XMP metadata packet holds, read for a file
// whose information dictionary lacks them (a PDF 2.0 file may have none).

#include "PdfInfo.h"

#include <QByteArray>
#include <QString>

// The properties of `packet` under the information dictionary's names:
// dc:title (its x-default alternative, else its first), dc:creator (the
// items of its list joined by "; "), dc:description, pdf:Keywords,
// xmp:CreatorTool, pdf:Producer, and xmp:CreateDate and xmp:ModifyDate as
// PDF date texts (xmpDateToPdfDate). A property is read as an element of an
// rdf:Description or as its attribute. Nothing from a packet that is not
// well-formed XML.
PdfInfo xmpDocumentInfo(const QByteArray& packet);

// The PDF date text of an XMP date ("YYYY-MM-DDThh:mm:ss" and a zone, every
// part after the year optional, fractions of a second dropped): "D:" and
// the digits, then "Z" for UTC, "+HH'mm'" for another zone, nothing for a
// date read without one. Empty when the text is not a date.
QString xmpDateToPdfDate(const QString& text);

// The properties `info` lacks (empty) taken from `from`; category and
// description stay.
void fillMissingInfo(PdfInfo& info, const PdfInfo& from);
