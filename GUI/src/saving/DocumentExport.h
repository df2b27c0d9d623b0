#pragma once
// Saving a document model in the formats of other programs: an XPS package
// (with the outline when the whole document is written), a DOCX package
// (text in reading order and pictures) or an HTML page with its pictures in
// a folder beside it. Pages [from, to) as savePdf takes them (0-based; -1
// for from means 0, -1 for to the page count); every page of the range must
// be loaded. The file appears only when complete; on failure an existing
// file keeps its bytes. GUI thread (the font list is read).

#include "FileSettings.h"
#include "PdfSaveResult.h"

#include <QString>

class DocumentModel;

PdfSaveResult saveXps(DocumentModel& document, const QString& fileName, const file_settings_t& options, int from,
                      int to);
PdfSaveResult saveDocx(DocumentModel& document, const QString& fileName, const file_settings_t& options, int from,
                       int to);
PdfSaveResult saveHtml(DocumentModel& document, const QString& fileName, const file_settings_t& options, int from,
                       int to);
