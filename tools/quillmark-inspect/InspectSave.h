#pragma once
// quillmark-inspect save FILE OUT [--pages A-B]: the file opened through the
// loader into a document model, every page waited for, and the model saved
// through the save road, as File > Save does: as an XPS package when OUT
// ends in ".xps" (either case), else as a new PDF.
// quillmark-inspect export FILE OUT --format docx|html: the same, through
// the DOCX or HTML export, as File > Export to does.

#include <QString>
#include <QStringList>

// args: FILE OUT [--pages A-B] (pages from 1, inclusive). Exit 0 saved,
// 1 password needed or wrong, 2 unreadable, 3 no such pages, 4 usage,
// 5 the save failed (the reason on standard error).
int inspectSave(int argc, char** argv, const QStringList& args, const QString& password);

// args: FILE OUT --format docx|html. Exit codes as for inspectSave.
int inspectExport(int argc, char** argv, const QStringList& args, const QString& password);
