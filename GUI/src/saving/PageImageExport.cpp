// Pages as BMP, PNG, JPEG or TIFF files (PageImageExport.h).
//
// Nothing is written under the user's names until it is complete: every
// file is made in a private folder beside the target (the same file system,
// so the final rename is atomic) and renamed over its target only after it
// was written whole. The private folder and whatever is left in it are
// removed at the end, so a user's own name_N.bmp is never touched.

#include "PageImageExport.h"

#include "ExportBitmap.h"
#include "ImageExportResult.h"
#include "JpegCompress.h"
#include "PageTiffJoin.h"

#include "BmpToTiff.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

unsigned short tiffCompressionCode(int index)
{
    switch (index) {
    case 1: return 32946;   // Deflate
    case 2: return 3;       // CCITT Group 3
    case 3: return 4;       // CCITT Group 4
    case 4: return 7;       // JPEG
    default: return 5;      // LZW
    }
}

namespace {

// The file system's word on a failed save, kept when none was kept before.
bool noteFailure(const QSaveFile& file, QString* reason)
{
    if (reason->isEmpty() && file.error() != QFileDevice::NoError)
        *reason = file.errorString();
    return false;
}

// BMP and PNG through Qt's writers, which record the image's dots per metre
// (the BMP header, the PNG pHYs chunk): set to the export's resolution, so a
// 150 dpi page does not claim the screen's 96.
bool saveQtImage(QImage image, const QString& path, const char* format, int dpi, QString* reason)
{
    if (image.isNull()) return false;
    if (dpi > 0) {
        image.setDotsPerMeterX(pelsPerMetre(dpi));
        image.setDotsPerMeterY(pelsPerMetre(dpi));
    }
    QSaveFile file(path);
    return (file.open(QIODevice::WriteOnly) && image.save(&file, format) && file.commit()) || noteFailure(file, reason);
}

bool saveJpeg(const QImage& image, const QString& path, int quality, QString* reason)
{
    if (image.isNull()) return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    QByteArray packed(qsizetype(w) * 3 * h, Qt::Uninitialized);
    for (int y = 0; y < h; ++y)
        memcpy(packed.data() + qsizetype(y) * w * 3, rgb.constScanLine(y), size_t(w) * 3);
    const QByteArray jpeg = jpegCompressRgb(reinterpret_cast<const uchar*>(packed.constData()), w, h, quality);
    if (jpeg.isEmpty()) return false;
    QSaveFile file(path);
    return (file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size() && file.commit())
        || noteFailure(file, reason);
}

// One page through a BMP into a one-page TIFF at tiffPath (inside the
// private folder).
bool writePageTiff(QImage image, const QString& workDir, int index, int compressionIndex, int dpi,
                   int jpegQuality, const QString& tiffPath)
{
    if (image.isNull()) return false;
    const bool fax = compressionIndex == 2 || compressionIndex == 3;
    if (fax)
        image.invertPixels(QImage::InvertRgb);
    ExportBitmap bitmap(image);
    bitmap.setResolution(dpi, dpi);
    if (fax && !bitmap.decreaseBpp(true)) return false;
    const QString bmpPath = workDir + QStringLiteral("/page_") + QString::number(index) + QStringLiteral(".bmp");
    if (!bitmap.saveBmp(bmpPath)) return false;
    const int r = bmpToTiff(bmpPath.toUtf8().constData(), tiffPath.toUtf8().constData(),
                            tiffCompressionCode(compressionIndex), jpegQuality);
    QFile::remove(bmpPath);
    return r == kBmpToTiffOk;
}

} // namespace

ImageExportResult savePageImages(const PageImageRenderer& render, const QString& baseName, const QString& format,
                                 int firstPage, int lastPage, double z, int tiffCompression, int jpegQuality, int dpi,
                                 bool multiPage)
{
    ImageExportResult result;
    const bool tif = format == QLatin1String("tif");
    if (format != QLatin1String("bmp") && format != QLatin1String("png") && format != QLatin1String("jpg") && !tif)
        return result;

    const QString folder = QFileInfo(baseName).absolutePath();
    if (!QFileInfo(folder).isDir())
        result.reason = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder));

    // The private folder of the TIFF road's BMP and page files.
    std::unique_ptr<QTemporaryDir> work;
    if (tif) {
        work = std::make_unique<QTemporaryDir>(QFileInfo(baseName).absolutePath()
                                               + QStringLiteral("/.quillmark-export-XXXXXX"));
        if (!work->isValid()) {
            result.failedFiles << (multiPage ? baseName + QStringLiteral(".tiff") : baseName + QStringLiteral("_*.tif"));
            return result;
        }
    }
    const bool joining = tif && multiPage;
    QList<PageTiff> joinPages;    // page TIFFs in the private folder, in page order

    for (int i = firstPage - 1; i <= lastPage - 1; ++i) {
        const QString pageFile = baseName + QLatin1Char('_') + QString::number(i) + QLatin1Char('.') + format;
        const QImage image = render(i, z);
        bool ok = false;
        if (format == QLatin1String("bmp")) {
            ok = saveQtImage(image, pageFile, "bmp", dpi, &result.reason);
        } else if (format == QLatin1String("png")) {
            ok = saveQtImage(image, pageFile, "png", dpi, &result.reason);
        } else if (format == QLatin1String("jpg")) {
            ok = saveJpeg(image, pageFile, jpegQuality, &result.reason);
        } else {
            const QString tiffPath = work->path() + QStringLiteral("/page_") + QString::number(i) + QStringLiteral(".tif");
            ok = writePageTiff(image, work->path(), i, tiffCompression, dpi, jpegQuality, tiffPath);
            if (ok && joining) {
                joinPages << PageTiff{tiffPath, i};
            } else if (ok) {
                ok = moveFileOver(tiffPath, pageFile);
            }
        }
        if (!ok)
            result.failedFiles << pageFile;
    }

    if (!joining)
        return result;

    joinPageTiffs(joinPages, baseName, work->path(), tiffCompression, jpegQuality, &result);
    // A kept page that could not be moved out stays in the private folder.
    for (const QString& kept : result.keptPageFiles)
        if (kept.startsWith(work->path())) work->setAutoRemove(false);
    return result;
}
