#pragma once
// The text of a page in reading order, for the exports that flow text
// (DOCX): runs that share a baseline form a line, lines run top to bottom,
// runs within a line left to right, with a blank where a gap between two
// runs shows a word break.

#include "ExportRecords.h"

#include <QString>
#include <QVector>

struct TextLine {
    QString text;
    double top = 0;         // highest ink of the line, page units
    double fontSize = 0;    // largest glyph size on the line, page units
};

QVector<TextLine> readingOrderLines(const QVector<const ExportTextRun*>& runs);
