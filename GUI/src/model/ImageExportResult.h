#pragma once
// What an image export reports back to its caller.

#include <QString>
#include <QStringList>

struct ImageExportResult {
    // Files that could not be written (page files, the multi-page file).
    QStringList failedFiles;
    // Why the first of them failed, when that is known ("The folder ... does
    // not exist.", a file system error); empty otherwise.
    QString reason;
    // Page files of a multi-page TIFF that could not be added to it; each
    // one is kept beside the user's files under the page file name.
    QStringList keptPageFiles;
    bool ok() const { return failedFiles.isEmpty() && keptPageFiles.isEmpty(); }
};

// TIFF compression code of the export dialog's compression index: 0 LZW,
// 1 Deflate (ZIP), 2 CCITT Group 3, 3 CCITT Group 4, 4 JPEG; any other
// index gives LZW.
unsigned short tiffCompressionCode(int index);
