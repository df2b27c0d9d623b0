#pragma once
// Saving a document model as a PDF file: the writer is made, given the
// document's values in a fixed order, every page of the range writes its
// objects into it (writePageObjects), and the file is finished.

#include "FileSettings.h"
#include "PdfSaveResult.h"

#include <QString>

class DocumentModel;

// Writes pages [from, to) (0-based; -1 for from means 0, -1 for to the page
// count; either -1 writes the whole document) as a new PDF file. The whole
// document carries the model's outline and attachment records. The file,
// a page range too, is encrypted with the model's permission flags when the
// options ask for protection and give a password or an owner entry; options
// whose protection cannot be written (`unwritable_protection`) make the save
// fail with that reason. Every page of the range must be loaded: a page the loader has not filled yet makes the save
// fail rather than be written empty. The file appears only when complete; on
// failure an existing file keeps its bytes. GUI thread.
PdfSaveResult savePdf(const DocumentModel& document, const QString& fileName, const file_settings_t& options,
                      int from, int to);
