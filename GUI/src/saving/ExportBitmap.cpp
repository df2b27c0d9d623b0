/*
 * Holds a page picture with its resolution, reduces it to black and white on request and writes it
 * as an uncompressed BMP file. The constructor takes the image at 96 dpi; setResolution and
 * decreaseBpp may follow in either order, and saveBmp then picks its layout from the pixel format
 * that decreaseBpp left behind. A failed reduction leaves the held image as it was.
 */
#include "ExportBitmap.h"

#include <QFile>
#include <QVector>

#include <cmath>

int pelsPerMetre(int dpi)
{
    // An inch is 0.0254 metre, hence 10000 / 254; 96 dpi gives 3779.53, rounded to 3780.
    return int(std::floor(dpi * 10000.0 / 254.0 + 0.5));
}

namespace {

// Low byte first, as BMP stores its numbers; the array must already reach past the bytes written.
void put16(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

void put32(QByteArray& b, int at, quint32 v)
{
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

} // namespace

ExportBitmap::ExportBitmap(const QImage& image)
    : bitmap(image), pelsX(pelsPerMetre(96)), pelsY(pelsPerMetre(96))
{
}

void ExportBitmap::setResolution(int dpiX, int dpiY)
{
    pelsX = pelsPerMetre(dpiX);
    pelsY = pelsPerMetre(dpiY);
}

bool ExportBitmap::decreaseBpp(bool errorDiffusion)
{
    if (bitmap.isNull()) return false;
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    QImage mono(w, h, QImage::Format_Mono);
    if (mono.isNull()) return false;
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // All pixels start black, so the loop below only has to set the bits of white ones.
    mono.fill(0);

    // Errors of this row and the next, in 1/16 of a grey level, with one
    // guard pixel at each end.
    QVector<int> here(w + 2, 0), next(w + 2, 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = mono.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // The index is shifted by one for the guard pixel, so the first and last pixels can
            // spread errors without a bounds check.
            const int level = qGray(in[x]) + (errorDiffusion ? here[x + 1] / 16 : 0);
            const bool white = level >= 128;
            if (white) out[x >> 3] |= uchar(0x80 >> (x & 7));
            if (!errorDiffusion) continue;
            // A level of 100 turns black with error 100, which adds 700 to the right neighbour;
            // divided by 16 there, it raises that pixel by 43.
            const int error = level - (white ? 255 : 0);
            here[x + 2] += error * 7;
            next[x] += error * 2;
            next[x + 1] += error * 4;
            next[x + 2] += error * 1;
        }
        // The errors gathered for the row below become current, and the old row is cleared for
        // reuse.
        here.swap(next);
        next.fill(0);
    }
    bitmap = mono;
    return true;
}

bool ExportBitmap::saveBmp(const QString& path) const
{
    if (bitmap.isNull()) return false;
    const bool oneBit = isOneBit();
    const int w = bitmap.width(), h = bitmap.height();
    const int bits = oneBit ? 1 : 24;
    // Rows are padded to four bytes: ten pixels take 32 bytes at 24 bits and 4 bytes at one bit.
    const qint64 rowBytes = ((qint64(w) * bits + 31) / 32) * 4;
    const int paletteBytes = oneBit ? 8 : 0;
    const qint64 dataOffset = 14 + 40 + paletteBytes;
    const qint64 fileSize = dataOffset + rowBytes * h;
    // Checked before the file is opened, so an oversized picture does not truncate an existing
    // file.
    if (fileSize > 0x7fffffff) return false;

    QByteArray header(int(dataOffset), '\0');
    header[0] = 'B';
    header[1] = 'M';
    put32(header, 2, quint32(fileSize));
    put32(header, 10, quint32(dataOffset));
    put32(header, 14, 40);
    put32(header, 18, quint32(w));
    put32(header, 22, quint32(h));        // positive: rows bottom-up
    put16(header, 26, 1);
    put16(header, 28, quint32(bits));
    put32(header, 34, quint32(rowBytes * h));
    put32(header, 38, quint32(pelsX));
    put32(header, 42, quint32(pelsY));
    if (oneBit) {
        put32(header, 46, 2);
        put32(header, 54, 0x00000000);     // index 0: black
        put32(header, 58, 0x00ffffff);     // index 1: white
    }

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    bool ok = file.write(header) == header.size();
    const QImage source = oneBit ? bitmap : bitmap.convertToFormat(QImage::Format_RGB888);
    // Starts zeroed and is reused for each row, so the padding bytes stay zero.
    QByteArray row(int(rowBytes), '\0');
    for (int y = h - 1; ok && y >= 0; --y) {
        const uchar* in = source.constScanLine(y);
        if (oneBit) {
            // Format_Mono keeps the first pixel in the high bit, as BMP does.
            memcpy(row.data(), in, size_t((w + 7) / 8));
        } else {
            // Format_RGB888 holds red first, while BMP wants blue first.
            for (int x = 0; x < w; ++x) {
                row[3 * x] = char(in[3 * x + 2]);
                row[3 * x + 1] = char(in[3 * x + 1]);
                row[3 * x + 2] = char(in[3 * x]);
            }
        }
        ok = file.write(row) == row.size();
    }
    file.close();
    if (!ok) file.remove();
    // Buffered bytes may reach the disk only at close, so the error state is read after it.
    return ok && file.error() == QFileDevice::NoError;
}
