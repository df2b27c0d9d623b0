/*
 * Opens a TIFF with libtiff and copies what it finds into Qt containers, so tests can compare
 * results after the file is closed. readTiff walks the directories and keeps tags and decoded
 * scanlines for each page, while readRgba lets libtiff convert the first page to plain pixels.
 * Both report failure through empty containers, so callers should check sizes before indexing.
 */
#pragma once
// Reading back what the TIFF code wrote, through libtiff.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <tiffio.h>

// A tag missing from the file leaves the field at its initial value, so 0xffff in pageNumber means
// no page number was found.
struct TiffPage {
    quint32 width = 0, length = 0;
    quint16 bitsPerSample = 0, samples = 0, photometric = 0, compression = 0, predictor = 1;
    quint16 fillOrder = 0, orientation = 0, resolutionUnit = 0;
    float xResolution = 0, yResolution = 0;
    bool hasColourMap = false;
    QVector<quint16> red, green, blue;   // the colour map, when there is one
    quint16 pageNumber[2] = {0xffff, 0xffff};
    QVector<QByteArray> rows;            // decoded scanlines, top first
};

// Every directory of the file; empty when it is not a readable TIFF.
inline QVector<TiffPage> readTiff(const QString& path)
{
    QVector<TiffPage> pages;
    TIFF* tif = TIFFOpen(path.toUtf8().constData(), "r");
    if (!tif) return pages;
    do {
        TiffPage p;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.length);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &p.bitsPerSample);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        TIFFGetField(tif, TIFFTAG_PREDICTOR, &p.predictor);
        TIFFGetField(tif, TIFFTAG_FILLORDER, &p.fillOrder);
        TIFFGetField(tif, TIFFTAG_ORIENTATION, &p.orientation);
        TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &p.resolutionUnit);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &p.xResolution);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &p.yResolution);
        TIFFGetField(tif, TIFFTAG_PAGENUMBER, &p.pageNumber[0], &p.pageNumber[1]);
        quint16 *r = nullptr, *g = nullptr, *b = nullptr;
        // The three arrays belong to libtiff, so their entries are copied out before the next
        // directory is read.
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
            p.hasColourMap = true;
            // A map has one entry for each possible sample value: 8 bits give 256.
            const int n = 1 << p.bitsPerSample;
            for (int k = 0; k < n; ++k) {
                p.red << r[k];
                p.green << g[k];
                p.blue << b[k];
            }
        }
        // Asks for RGB instead of the stored colour form. It comes before the scanline size is
        // taken, since the mode can change that size.
        if (p.compression == COMPRESSION_JPEG)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        QByteArray row(int(TIFFScanlineSize64(tif)), '\0');
        if (!TIFFIsTiled(tif)) {
            for (quint32 y = 0; y < p.length; ++y) {
                // A row that fails to decode ends the loop, so fewer rows than length means
                // damaged data. Tiled pages get no rows.
                if (TIFFReadScanline(tif, row.data(), y, 0) < 0) break;
                p.rows << row;
            }
        }
        pages << p;
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// The page as 0xAABBGGRR pixels, top row first (any layout libtiff reads).
inline QVector<quint32> readRgba(const QString& path, quint32* width, quint32* length)
{
    QVector<quint32> px;
    TIFF* tif = TIFFOpen(path.toUtf8().constData(), "r");
    if (!tif) return px;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, length);
    px.resize(int(*width * *length));
    // The orientation is given because libtiff's plain RGBA call puts the bottom row first.
    if (!TIFFReadRGBAImageOriented(tif, *width, *length, px.data(), ORIENTATION_TOPLEFT, 0))
        px.clear();
    TIFFClose(tif);
    return px;
}
