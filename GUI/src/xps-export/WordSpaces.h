#pragma once
// Where a run's word spaces go back into its text. The page export leaves a
// word space the loader found between two glyphs out of the run and keeps
// only its place (ExportTextRun::wordSpaces); the writers that give the text
// back (the flowed paragraphs of DOCX, the character string of an XPS glyph
// run) put a blank there again, unless a blank already stands on either side.

#include "ExportRecords.h"

#include <QVector>

// One flag per glyph of the run and one more: flag i says a blank goes before
// glyph i, the last one that it goes after the run's last glyph. Places
// beyond the run are ignored.
QVector<bool> blankBeforeGlyphs(const ExportTextRun& run);
