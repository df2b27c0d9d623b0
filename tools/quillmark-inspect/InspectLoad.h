#pragma once
// Opening a file through the document loader for the inspect commands that
// look at what the editor holds (objects, render, outline, save): the same
// open call and page loop the main window runs, into a document model (no
// views), waited for to the end.

#include "PdfBookmark.h"
#include "PdfInfo.h"

#include <QString>
#include <QVector>

class DocumentModel;
class QPDFParser;

// Switches to the offscreen platform unless one was named.
void inspectUseOffscreen();

// Opens file into document through loader and runs the page loop on its
// thread until it ends. Returns 0 loaded, 1 password needed or wrong, 2 the
// file cannot be read (the reason is printed on standard error).
int inspectLoad(DocumentModel& document, QPDFParser& loader, const QString& file, const QString& password);

// Whether the commands read file as an XPS package: a name ending in "xps",
// either case, as the window decides.
bool inspectIsXps(const QString& file);
// Opens an XPS package into document and runs its page loop to the end; the
// outline rows go to *outline and the core properties to *info when given.
// Returns 0 loaded, 2 the file cannot be read as a package (reason on
// standard error).
int inspectLoadXps(DocumentModel& document, const QString& file, QVector<OutlineRow>* outline, PdfInfo* info = nullptr);
