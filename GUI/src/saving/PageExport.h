#pragma once
// The page exporters: a page's objects as the records the XPS, DOCX and
// HTML writers take (text runs, paths and pictures in stacking order), and
// the font list as the fonts they store. Form fields, links, annotations and
// pictures shown through glyph outlines are not exported; invisible text
// draws nothing and is left out (see UndrawnText).

#include "ExportRecords.h"
#include "FileSettings.h"

#include <QSet>
#include <QVector>

class DocumentModel;
class PageModel;

// Whether text not drawn as text comes with the page's records as text
// runs: invisible text (render modes 3 and 7: a scanned page's words, the
// text of a Type 3 font, a clip) and text that shows a picture through its
// glyphs. The exports that flow text take it, those that draw leave it out.
enum class UndrawnText { LeaveOut, Take };

// The page's size and its exportable objects.
ExportPage exportPageRecords(const PageModel& page, UndrawnText undrawn = UndrawnText::LeaveOut);
// Font list entries by index; programs only for the entries in `used`: the
// entry's own bytes, else its font file, else the whole font the face was
// opened from.
QVector<ExportFont> exportFonts(DocumentModel& document, const QSet<int>& used);
// The information strings of the option set.
ExportInfo exportInfo(const file_settings_t& options);
