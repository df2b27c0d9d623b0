#pragma once
// The image export: pages as BMP, PNG, JPEG or TIFF files, each page drawn
// by a renderer the caller gives (the document view's pages, or the page
// painter over a document model), so that the export needs no view.

#include "ImageExportResult.h"

#include <QImage>
#include <QString>

#include <functional>

// The image of page `index` (from 0) at `zoom` display pixels per page unit,
// in ARGB32; a null image when there is no such page or it cannot be drawn.
using PageImageRenderer = std::function<QImage(int index, double zoom)>;

// Pages firstPage..lastPage (from 1, inclusive) as image files, rendered at
// zoom. format "bmp", "png", "jpg" or "tif" (exactly; anything else writes
// nothing); page file index i (from 0) is baseName + "_" + i + "." + format;
// TIFF with multiPage joins the pages into baseName + ".tiff" instead.
// tiffCompression is the dialog's index (tiffCompressionCode), dpi the
// resolution BMP, PNG and TIFF files record. A user's file is replaced only by a complete
// one; what failed comes back in the result.
ImageExportResult savePageImages(const PageImageRenderer& render, const QString& baseName, const QString& format,
                                 int firstPage, int lastPage, double zoom, int tiffCompression, int jpegQuality,
                                 int dpi, bool multiPage);
