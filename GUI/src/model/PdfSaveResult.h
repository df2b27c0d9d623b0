#pragma once
// What a save or export (PDF, XPS, DOCX, HTML) reports to its caller.

#include <QString>

struct PdfSaveResult {
    bool saved = false;
    // Why the file was not saved, for the user (empty when saved).
    QString error;
    // Protection was asked for but neither password was given: the file was
    // written without encryption.
    bool protectionSkipped = false;
};
