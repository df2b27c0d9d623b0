/*
 * Appends the page TIFFs one by one to a file in the work folder and gives it the target name by a
 * rename at the very end, so an unfinished join does not replace an earlier target.
 */
#include "PageTiffJoin.h"

#include "TiffAssembly.h"

#include <QFile>

#include <cstdio>

bool moveFileOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void joinPageTiffs(const QList<PageTiff>& pages, const QString& baseName, const QString& workDir,
                   int compressionIndex, int jpegQuality, ImageExportResult* result)
{
    const QString target = baseName + QStringLiteral(".tiff");
    const QString joined = workDir + QStringLiteral("/joined.tiff");
    TiffOutput output;
    if (tiffOpenOutput(output, joined.toUtf8().constData(), tiffCompressionCode(compressionIndex),
                       int(pages.size()), jpegQuality) != kTiffJoinOk) {
        result->failedFiles << target;
        return;
    }
    for (const PageTiff& page : pages) {
        // A failed page does not end the loop, so the joined file may hold fewer pages than the
        // list.
        if (tiffcp(output, page.path.toUtf8().constData()) == kTiffJoinOk)
            continue;
        const QString keep = baseName + QLatin1Char('_') + QString::number(page.index) + QStringLiteral(".tif");
        result->keptPageFiles << (moveFileOver(page.path, keep) ? keep : page.path);
    }
    // The close must come first: the rename is tried only on a file that was closed without error.
    if (tiffCloseOutput(output) != kTiffJoinOk || !moveFileOver(joined, target)) {
        QFile::remove(joined);
        result->failedFiles << target;
    }
}
