#pragma once
// The text of a page in reading order, for the exports that flow text
// (DOCX). Runs are cut where a glyph leaves its line, pieces that share a
// baseline form a line, and a wide gap on a line (a column's gutter) parts
// it. Lines that follow each other at the spacing of their size and overlap
// across the page form a block, one paragraph of the export, its lines
// joined by blanks. Blocks are read column by column: one above another
// that it overlaps comes first, and of two side by side the left one, unless
// a block that spans both stands between them. Text turned on the page is
// laid out the same way in its own direction; each direction's blocks
// follow those of the direction most of the page's text has.
//
// Word spaces become blanks: a glyph marked as following a word space
// (ExportTextRun::wordSpaces) and a gap between two pieces of a line.

#include "ExportRecords.h"

#include <QString>
#include <QVector>

struct TextBlock {
    QString text;
    double top = 0;         // highest ink of the block on the page, page units
    double fontSize = 0;    // largest glyph size of the block, page units
};

QVector<TextBlock> readingOrderBlocks(const QVector<const ExportTextRun*>& runs);
