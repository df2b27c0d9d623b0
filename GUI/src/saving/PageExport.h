#pragma once
// The page exporters: a page's objects as the records the XPS, DOCX and
// HTML writers take (text runs, paths and pictures in stacking order), and
// the font list as the fonts they store. Form fields, links, annotations and
// pictures shown through glyph outlines are not exported; invisible text
// (render mode 3) draws nothing and is left out.

#include "ExportRecords.h"
#include "FileSettings.h"

#include <QSet>
#include <QVector>

class DocumentModel;
class PageModel;

// The page's size and its exportable objects.
ExportPage exportPageRecords(const PageModel& page);
// Font list entries by index; programs only for the entries in `used`: the
// entry's own bytes, else its font file, else the whole font the face was
// opened from.
QVector<ExportFont> exportFonts(DocumentModel& document, const QSet<int>& used);
// The information strings of the option set.
ExportInfo exportInfo(const file_settings_t& options);
