// A fixture's copy opened as the window opens it and saved as File > Save
// does, with the copy optionally written over in place after it was opened
// (as another program saving it would), so the save cannot read its streams
// back as they were.
#pragma once

#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"

#include <QFile>
#include <QString>

#include <optional>

// The save's result; empty when the copy could not be made or opened.
inline std::optional<PdfSaveResult> saveOpenedCopy(const QString& fixture, const QString& source,
                                                   const QString& saved, bool writtenOver)
{
    QFile::remove(source);
    QFile::remove(saved);
    if (!QFile::copy(fixture, source) || !QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner))
        return std::nullopt;
    OpenedDocument o(source);
    if (o.result != 0)
        return std::nullopt;
    if (writtenOver) {
        QFile file(source);
        if (!file.open(QIODevice::Append) || file.write("% written again\n") <= 0)
            return std::nullopt;
    }
    return savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
}
