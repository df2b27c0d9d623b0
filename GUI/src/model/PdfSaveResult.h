#pragma once
// What a save or export (PDF, XPS, DOCX, HTML) reports to its caller.

#include <QString>
#include <QStringList>

struct PdfSaveResult {
    bool saved = false;
    // Why the file was not saved, for the user (empty when saved).
    QString error;
    // Protection was asked for but neither password was given: the file was
    // written without encryption.
    bool protectionSkipped = false;
    // Entries the file held (catalog, page or other kept dictionaries, as
    // "/Key") left out because what they name could not be read again from
    // the file, which changed on disk since it was opened; each once.
    QStringList keptLeftOut;
};
