#pragma once
// The page bitmap of the TIFF road of the image export: it carries a
// resolution, can be reduced to one bit per pixel by error diffusion and is
// written as a BMP file that bmpToTiff reads.
//
// One-bit bitmaps always use the palette black (index 0), white (index 1):
// the fax compressions write index 0 as white (MinIsWhite), so a page that
// was inverted before the reduction reads back the right way round.

#include <QImage>
#include <QString>

// Pixels per metre of a resolution in dots per inch: floor(dpi * 10000 / 254 + 0.5).
int pelsPerMetre(int dpi);

class ExportBitmap {
public:
    explicit ExportBitmap(const QImage& image);

    // Pixels per metre by pelsPerMetre; 96 dpi until set.
    void setResolution(int dpiX, int dpiY);
    int pelsPerMetreX() const { return pelsX; }
    int pelsPerMetreY() const { return pelsY; }

    // To one bit per pixel: each pixel's grey level goes to the nearer of
    // black and white, and the difference is spread 7/16 to the right and
    // 2/16, 4/16 and 1/16 to the lower left, lower and lower right pixels
    // (errorDiffusion false: plain threshold). False for a null bitmap.
    bool decreaseBpp(bool errorDiffusion);

    // A BMP file: one bit per pixel after decreaseBpp, 24 bits otherwise;
    // rows bottom-up, the resolution in the header. False when the file
    // cannot be written or the bitmap is null.
    bool saveBmp(const QString& path) const;

    const QImage& image() const { return bitmap; }
    bool isOneBit() const { return bitmap.format() == QImage::Format_Mono; }

private:
    QImage bitmap;
    int pelsX;
    int pelsY;
};
