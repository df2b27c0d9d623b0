#pragma once
// quillmark-inspect save FILE OUT [--pages A-B]: the file opened through the
// loader into a document model, every page waited for, and the model saved
// through the save road, as File > Save does: as an XPS package when OUT
// ends in ".xps" (either case), else as a new PDF.
// quillmark-inspect export FILE OUT --format docx|html: the same, through
// the DOCX or HTML export, as File > Export to does.

#include "FileSettings.h"

#include <QString>
#include <QStringList>

#include <functional>

class DocumentModel;

// args: FILE OUT [--pages A-B] (pages from 1, inclusive). Exit 0 saved,
// 1 password needed or wrong, 2 unreadable, 3 no such pages, 4 usage,
// 5 the save failed (the reason on standard error).
int inspectSave(int argc, char** argv, const QStringList& args, const QString& password);

// args: FILE OUT --format docx|html. Exit codes as for inspectSave.
int inspectExport(int argc, char** argv, const QStringList& args, const QString& password);

// Opens FILE through the loader into a document model as the window does
// (every page waited for; the outline and the attachment records the side
// panel would hold put into the model) and hands the model and the file's
// information strings to `save`, with the protection of a protected file in
// place of none (KeptProtection.h), as the window saves it; returns what
// `save` returns, or the loader's exit code (1, 2) when the file cannot be
// opened.
int withLoadedDocument(int argc, char** argv, const QString& file, const QString& password,
                       const std::function<int(DocumentModel&, const file_settings_t&)>& save);

// Saves the model through the save road as File > Save does (an XPS package
// for a name ending in ".xps", either case; else a PDF), pages [from, to)
// from 0, -1 for the whole document. 0 saved, 5 failed (the reason on
// standard error).
int saveModel(DocumentModel& document, const QString& out, const file_settings_t& options, int from, int to);
