#pragma once
// Opening a file through the document loader for the inspect commands that
// look at what the editor holds (objects, render): the same open call and
// page loop the main window runs, waited for to the end.

#include <QString>

class Document;
class QPDFParser;

// Switches to the offscreen platform unless one was named.
void inspectUseOffscreen();

// Opens file into document through loader and runs the page loop on its
// thread until it ends. Returns 0 loaded, 1 password needed or wrong, 2 the
// file cannot be read (the reason is printed on standard error).
int inspectLoad(Document& document, QPDFParser& loader, const QString& file, const QString& password);
