#pragma once
// The multi-page step of the TIFF export: page TIFF files, made in the
// export's private folder, joined into baseName + ".tiff".

#include "ImageExportResult.h"

#include <QList>
#include <QString>

struct PageTiff {
    QString path;   // the page's TIFF in the private folder
    int index;      // zero-based page index
};

// The joined file is made in workDir and renamed over baseName + ".tiff"
// only once complete; a failure to make it is listed in failedFiles. A page
// that cannot be added is kept: renamed to baseName + "_" + index + ".tif"
// (left where it is when even that fails) and listed in keptPageFiles.
void joinPageTiffs(const QList<PageTiff>& pages, const QString& baseName, const QString& workDir,
                   int compressionIndex, int jpegQuality, ImageExportResult* result);

// Renames a finished file over its target, replacing what was there.
bool moveFileOver(const QString& from, const QString& to);
