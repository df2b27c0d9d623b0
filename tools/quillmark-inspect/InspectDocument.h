#pragma once
// Opening a file for the inspect commands that need the loaded document:
// through the document loader into an offscreen Document, waiting for the
// page loop to end.

#include <QString>

class Document;
class QPDFParser;

// 0 loaded, 1 password needed or wrong, 2 unreadable (the message is
// printed). Needs a QApplication.
int loadInspectDocument(Document& document, QPDFParser& loader, const QString& file, const QString& password);

// Makes the Qt platform offscreen unless one is chosen already.
void useOffscreenPlatform();
