// Images the writer writes: the encodings and masks outside tools see, the
// pixels they give back (exactly where the encoding is lossless), the page
// poppler paints from them, and our JBIG2 coding read by two decoders.
#include "QPDFWriter.h"
#include "WriterImageScenes.h"
#include "WriterScenes.h"
#include "codecs/Jbig2GenericEncoder.h"
#include "jbig2/JBIG2Decoder.h"
#include "../reading/pbm_bytes.h"
#include "process_run.h"
#include "render_compare.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// A 1-bit QImage as a raster for the encoder: dark pixels black.
std::unique_ptr<Jbig2Raster> rasterOf(const QImage& image)
{
    // Going through gray resolves the colour table, so a 1-bit image counts as black by its colour
    // and not by whether its index is 0 or 1.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    auto r = jbig2RasterCreate(gray.width(), gray.height());
    // A raster that could not be made goes back as null; the tests check for that before they
    // dereference it.
    if (!r) return r;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* src = gray.constScanLine(y);
        std::uint8_t* row = r->row(y);
        // Pixels are packed eight to a byte, the leftmost in the highest bit: x = 10 sets 0x20 in
        // byte 1. Bits are only ever set here, so the raster has to start out all zero, which
        // means white.
        for (int x = 0; x < gray.width(); ++x)
            if (src[x] < 128) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    }
    return r;
}

// One byte per pixel, 0xFF black, as the decoders give it.
QByteArray blackBytes(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The rows lie end to end without the padding a QImage scan line may have, so pixel (2, 1) of
    // an image 33 wide is at 35. Comparing with decoder output byte for byte depends on this.
    QByteArray out(qsizetype(gray.width()) * gray.height(), '\0');
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            if (gray.constScanLine(y)[x] < 128) out[qsizetype(y) * gray.width() + x] = char(0xFF);
    return out;
}

// Runs the project's own decoder over `coded` and hands back the page size through `w` and `h`. An
// empty result stands for failure and can't equal the expected bytes of an image that has pixels.
QByteArray decodeWithOurs(const QByteArray& coded, int* w, int* h)
{
    JBIG2Decoder d;
    d.Decode(reinterpret_cast<const std::uint8_t*>(coded.constData()), std::int32_t(coded.size()), nullptr, 0);
    *w = d.GetPageWidth();
    *h = d.GetPageHeight();
    if (d.GetPageBitmapSize() <= 0) return {};
    // This QByteArray constructor copies the bytes, which it must, since the decoder goes out of
    // scope on return.
    return QByteArray(reinterpret_cast<const char*>(d.GetPageBitmap()), d.GetPageBitmapSize());
}

// Decodes a file with the jbig2dec tool by way of a PBM file beside it. `embedded` tells the tool
// to expect a stream without a file header, the form used inside a PDF. On failure `w` and `h`
// keep what the caller put there.
QByteArray decodeWithJbig2dec(const QString& file, bool embedded, int* w, int* h)
{
    const QString out = file + QStringLiteral(".pbm");
    // An output left by an earlier row or run must not be taken for the result of this one.
    QFile::remove(out);
    QStringList args;
    if (embedded) args << QStringLiteral("-e");
    args << QStringLiteral("-t") << QStringLiteral("pbm") << QStringLiteral("-o") << out << file;
    const Run r = run(QStringLiteral("jbig2dec"), args);
    if (r.exitCode != 0) return {};
    return pbmAsBytes(fileBytes(out), w, h);
}

// Makes a random bitmap that is the same on every run, because the seed is fixed by the caller.
// `blackPercent` is a chance per pixel: with 3, the draws 0, 1 and 2 out of 0 to 99 give black.
QImage noise(int w, int h, quint32 seed, int blackPercent)
{
    QImage img(w, h, QImage::Format_Mono);
    // Index 0 is black and 1 is white here; the setPixel calls below pass these indexes, not
    // colours.
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, int(rng.bounded(100)) < blackPercent ? 0 : 1);
    return img;
}

QImage filled(int w, int h, bool black)
{
    QImage img(w, h, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    img.fill(black ? 0 : 1);
    return img;
}

// Bands of repeated rows (what typical prediction skips) with noise between.
QImage bands(int w, int h)
{
    QImage img = noise(w, h, 11, 30);
    // Bands are five rows high and alternate: rows 0 to 4 all repeat row 0, rows 5 to 9 stay
    // noise, rows 10 to 14 repeat row 10. `y - y % 5` is the first row of the band, which keeps
    // its own noise.
    for (int y = 0; y < h; ++y)
        if ((y / 5) % 2 == 0)
            std::memcpy(img.scanLine(y), img.constScanLine(y - y % 5), std::size_t(img.bytesPerLine()));
    return img;
}

// One row of `pdfimages -list`: "type width height color bpc enc" and the object number.
struct ListedImage {
    QString row;
    // Two rows with the same number are paintings of the same PDF object; the tests for shared
    // streams rely on it.
    int object = 0;
};

// Password arguments of poppler's tools for the protected scenes.
QStringList popplerPassword(bool protect)
{
    // The password has to agree with the one given to qpdf in sceneEncodings().
    return protect ? QStringList{QStringLiteral("-upw"), QStringLiteral("user")} : QStringList();
}

// Runs `pdfimages -list` and keeps the columns the tests compare. The exit code isn't looked at: a
// failed run yields too few rows, which the callers' comparisons of rows or row counts then catch.
QVector<ListedImage> listImages(const QString& pdf, bool protect = false)
{
    QVector<ListedImage> rows;
    const Run r = run(QStringLiteral("pdfimages"), QStringList{QStringLiteral("-list")} + popplerPassword(protect)
                                                       + QStringList{pdf});
    const QList<QByteArray> lines = r.out.split('\n');
    // The first two lines are the column titles and the rule under them.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = QString::fromLatin1(lines[i]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The split leaves an empty piece after the last newline, and the fields up to index 10
        // are read below, so short lines are passed over.
        if (f.size() < 12) continue;
        // Columns 0, 1, 6 and 9 (page, number, components, interpolation) are left out of the row;
        // column 10 is the object number.
        rows.append({QStringList{f[2], f[3], f[4], f[5], f[7], f[8]}.join(QLatin1Char(' ')), f[10].toInt()});
    }
    return rows;
}

// Tells which images are expected to go through the chosen colour codec; others are expected as
// Flate. The limit is on three bytes per pixel: 40 by 30 gives 3600 and stays Flate, 500 by 375
// gives 562,500 and is coded. The cast comes first so that the product is worked out in 64 bits.
bool isBig32Bit(const QImage& image)
{
    const QImage::Format f = image.format();
    const bool own32 = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32
                       || f == QImage::Format_ARGB32_Premultiplied;
    return own32 && qint64(image.width()) * image.height() * 3 > 8000;
}

// Sorts an image's alpha into three cases. Some value strictly between 0 and 255 returns true, and
// a soft mask is expected; only 0 and 255 returns false with `anyTransparent` set, for a 1-bit
// mask; all 255 leaves both false. `anyTransparent` is also set in the first case, so callers must
// test the return value first.
bool hasPartialAlpha(const QImage& image, bool* anyTransparent)
{
    bool partial = false;
    *anyTransparent = false;
    if (!image.hasAlphaChannel()) return false;
    const QImage a = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int v = qAlpha(a.pixel(x, y));
            partial |= v > 0 && v < 255;
            *anyTransparent |= v != 255;
        }
    return partial;
}

// What each listed row should be, from the scene and the options.
QStringList expectedRows(const QVector<PlacedImage>& scene, int colorCompression, int monoCompression)
{
    // pdfimages prints "image" for streams it doesn't name a special codec for, Flate among them.
    // JPEG 2000 shows as "jpx" whether lossless or not, so the lossless option is no parameter
    // here.
    const QString mono = monoCompression == 3 ? QStringLiteral("jbig2") : QStringLiteral("image");
    const QString lossy = colorCompression == 0 ? QStringLiteral("jpeg")
                          : colorCompression == 1 ? QStringLiteral("jpx") : QStringLiteral("image");
    QStringList rows;
    // Rows come in painting order, with a mask directly after the image it belongs to. An image
    // painted again is listed again, even if the object is shared.
    for (const PlacedImage& p : scene) {
        const QString size = QStringLiteral("%1 %2").arg(p.image.width()).arg(p.image.height());
        if (p.stencil) {
            rows << QStringLiteral("stencil %1 - 1 %2").arg(size, mono);
        } else if (p.image.depth() == 1) {
            rows << QStringLiteral("image %1 gray 1 %2").arg(size, mono);
        } else {
            rows << QStringLiteral("image %1 rgb 8 %2").arg(size, isBig32Bit(p.image) ? lossy : QStringLiteral("image"));
            // A soft mask is expected as 8-bit Flate whatever the colour option, while a hard mask
            // is a 1-bit plane and follows the mono option.
            bool transparent = false;
            if (hasPartialAlpha(p.image, &transparent))
                rows << QStringLiteral("smask %1 gray 8 image").arg(size);
            else if (transparent)
                rows << QStringLiteral("mask %1 - 1 %2").arg(size, mono);
        }
    }
    return rows;
}

// The page as it should look: the scene's images painted on white.
QImage expectedPage(const QVector<PlacedImage>& scene, int page)
{
    // A page of 595 by 842 points at one pixel per point, the size that rendering at 72 dpi gives,
    // so target rectangles can be used as pixel coordinates.
    QImage out(595, 842, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    for (const PlacedImage& placed : scene) {
        if (placed.page != page) continue;
        if (placed.stencil) {
            // A stencil uses the image's shape alone: alpha 0 stays clear and any other alpha,
            // even a faint one, becomes the full opaque colour. The ARGB32 conversion also makes
            // setPixel take colours instead of palette indexes.
            QImage tinted = placed.image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < tinted.height(); ++y)
                for (int x = 0; x < tinted.width(); ++x)
                    tinted.setPixel(x, y, qAlpha(tinted.pixel(x, y)) == 0 ? qRgba(0, 0, 0, 0) : placed.colour.rgb());
            p.drawImage(placed.target, tinted);
        } else {
            p.drawImage(placed.target, placed.image);
        }
    }
    return out;
}

// Mean gray difference inside `target` (shrunk by a pixel) of two page
// images after both are scaled down fourfold: renderers legitimately differ
// by a pixel in how far an image reaches and how it is resampled, while a
// mask of the wrong sense, a flipped or misplaced image differ everywhere.
double regionDifference(const QImage& a, const QImage& b, const QRectF& target)
{
    const QSize small(a.width() / 4, a.height() / 4);
    const QImage sa = a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_Grayscale8);
    const QImage sb = b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_Grayscale8);
    // The target is shrunk to the same scale, widened to whole pixels and then trimmed by one on
    // each side. For a target at (20, 20) of 500 by 375 this gives (5, 5) of 125 by 94, then (6,
    // 6) of 123 by 92. The intersection keeps the scan line reads below inside the image.
    const QRect r = QRectF(target.x() / 4, target.y() / 4, target.width() / 4, target.height() / 4)
                        .toAlignedRect()
                        .adjusted(1, 1, -1, -1)
                        .intersected(sa.rect());
    double sum = 0;
    // QRect's right() and bottom() are the last pixel inside the rectangle, hence `<=`.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += std::abs(int(sa.constScanLine(y)[x]) - int(sb.constScanLine(y)[x]));
    // A target too small to leave any pixels gives the largest difference, so it fails the test
    // and can't pass without having compared anything.
    return r.isEmpty() ? 255 : sum / (double(r.width()) * r.height());
}

// Mean absolute difference per colour channel, from 0 to 255; images of unequal size, or one that
// failed to load against a real one, count as 255. Alpha takes no part: red off by 3 in all pixels
// gives 1.0, and exactly 0.0 means that all the colours agree.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size()) return 255;
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// Sum of a little-endian TIFF's first-directory StripByteCounts.
qint64 tiffStripBytes(const QByteArray& f)
{
    // The casts to quint8 matter where char is signed: a byte such as 0xB4 would otherwise widen
    // to a negative number and spoil the upper bits.
    auto u16 = [&](qsizetype at) { return quint32(quint8(f[at])) | quint32(quint8(f[at + 1])) << 8; };
    auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    // Only the "II" byte order is read; a big-endian or very short file gives -1, which the caller
    // rejects.
    if (f.size() < 8 || f.left(2) != "II") return -1;
    const qsizetype ifd = u32(4);
    const quint32 entries = u16(ifd);
    for (quint32 i = 0; i < entries; ++i) {
        // The directory is a 2-byte count followed by entries of 12 bytes: tag, type, count, then
        // value or offset.
        const qsizetype e = ifd + 2 + 12 * qsizetype(i);
        if (u16(e) != 279) continue;
        const quint32 type = u16(e + 2), count = u32(e + 4);
        const quint32 size = type == 3 ? 2 : 4;
        // TIFF keeps values of up to four bytes in the entry itself and otherwise stores their
        // offset there. Two 16-bit counts fit in place; three take 6 bytes and lie elsewhere in
        // the file.
        const qsizetype at = count * size <= 4 ? e + 8 : qsizetype(u32(e + 8));
        qint64 sum = 0;
        for (quint32 k = 0; k < count; ++k) sum += size == 2 ? u16(at + k * 2) : u32(at + k * 4);
        return sum;
    }
    return -1;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in `_data` fills the table from which the
// test of the same name is run once per row. A QVERIFY or QCOMPARE that fails returns from the
// function it stands in, so later steps may rely on the earlier checks.
class WriterImagesTest : public QObject {
    Q_OBJECT
private slots:
    void jbig2DecodesToTheSource_data();
    void jbig2DecodesToTheSource();
    void jbig2BeatsG4OnAScan();
    void sceneEncodings_data();
    void sceneEncodings();
    void losslessImagesComeBackExactly_data();
    void losslessImagesComeBackExactly();
    void lossyImagesStayClose_data();
    void lossyImagesStayClose();
    void popplerPaintsTheScene_data();
    void popplerPaintsTheScene();
    void failedEncoderFallsBackToFlate();
    void imagePastTheBoundsFailsTheSave();
    void samePixelsShareOneStream();
};

void WriterImagesTest::jbig2DecodesToTheSource_data()
{
    QTest::addColumn<QImage>("bitmap");
    QTest::addColumn<bool>("typicalPrediction");
    QTest::addColumn<bool>("fullHeaders");
    // The smallest bitmap there is: one row, one byte, one used bit.
    QTest::newRow("one black pixel") << filled(1, 1, true) << false << false;
    QTest::newRow("one column") << noise(1, 97, 1, 50) << true << false;
    // 33 is one more than 32, so the last pixel sits alone in a fifth byte, past a 32-bit
    // boundary.
    QTest::newRow("33 wide, word edge") << noise(33, 40, 2, 50) << false << false;
    QTest::newRow("dense noise") << noise(203, 151, 3, 50) << false << false;
    QTest::newRow("sparse noise") << noise(300, 200, 4, 3) << true << false;
    // Uniform bitmaps are the extreme for typical prediction, since every row after the first
    // repeats the one above.
    QTest::newRow("all white") << filled(64, 64, false) << true << false;
    QTest::newRow("all black") << filled(70, 30, true) << true << false;
    // The same bitmap as the row before with prediction off, so a failure in just one of the two
    // points to the prediction code.
    QTest::newRow("all black, no prediction") << filled(70, 30, true) << false << false;
    QTest::newRow("repeated rows") << bands(120, 100) << true << false;
    QTest::newRow("text") << textBitmap(600, 300, 20, 5) << false << false;
    QTest::newRow("text, prediction") << textBitmap(600, 300, 20, 6) << true << false;
    // The one row with full headers, which goes to jbig2dec alone as a complete file.
    QTest::newRow("text, stand-alone file") << textBitmap(257, 120, 14, 7) << true << true;
}

void WriterImagesTest::jbig2DecodesToTheSource()
{
    QFETCH(QImage, bitmap);
    QFETCH(bool, typicalPrediction);
    QFETCH(bool, fullHeaders);
    const auto raster = rasterOf(bitmap);
    QVERIFY(raster);
    const QByteArray coded = jbig2EncodeGeneric(*raster, fullHeaders, 0, 0, typicalPrediction);
    QVERIFY(!coded.isEmpty());
    const QByteArray expected = blackBytes(bitmap);

    int w = 0, h = 0;
    // Our decoder is tried on the header-less form only, the form that goes into a PDF.
    if (!fullHeaders) {
        const QByteArray ours = decodeWithOurs(coded, &w, &h);
        // The size is checked apart from the pixels: an all-black 70 by 30 and a 30 by 70 bitmap
        // have the same 2100 bytes.
        QCOMPARE(QSize(w, h), bitmap.size());
        QVERIFY2(ours == expected, "our decoder gives other pixels");
    }
    const QString file = scratchPath(QStringLiteral("roundtrip.jb2"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(coded);
    // Closing writes out what is buffered, which has to happen before another process reads the
    // file.
    f.close();
    // Without the reset, a jbig2dec run that failed would leave our decoder's size in place and
    // pass the size check below.
    w = h = 0;
    const QByteArray theirs = decodeWithJbig2dec(file, !fullHeaders, &w, &h);
    QCOMPARE(QSize(w, h), bitmap.size());
    QVERIFY2(theirs == expected, "jbig2dec gives other pixels");
}

void WriterImagesTest::jbig2BeatsG4OnAScan()
{
    // A 300 dpi A4 text page and the same bitmap as CCITT G4, both made by
    // tests/data/writer/make.sh.
    const QImage scan(QStringLiteral(QUILL_TEST_DATA "/writer/scan300.png"));
    QVERIFY(!scan.isNull());
    // A4 at 300 dpi is 2480.3 by 3507.9 pixels; the width may be one off because of rounding.
    QVERIFY(qAbs(scan.width() - 2480) <= 1 && scan.height() == 3508);
    // Counting the strips alone leaves out the TIFF header and directory, so it is the coded image
    // data that gets compared.
    const qint64 g4 = tiffStripBytes(fileBytes(QStringLiteral(QUILL_TEST_DATA "/writer/scan300-g4.tif")));
    QVERIFY(g4 > 0);
    const auto raster = rasterOf(scan);
    QVERIFY(raster);
    const QByteArray coded = jbig2EncodeGeneric(*raster, false, 0, 0, false);
    int w = 0, h = 0;
    // The size is worth comparing only if the stream gives back the very same pixels, so this
    // comes first.
    QVERIFY(decodeWithOurs(coded, &w, &h) == blackBytes(scan));
    qInfo("300 dpi A4 scan: JBIG2 generic %lld bytes, CCITT G4 %lld bytes, ratio %.3f", qint64(coded.size()), g4,
          double(coded.size()) / double(g4));
    QVERIFY(coded.size() < g4);
}

// The colour option takes 0 for JPEG, 1 for JPEG 2000 and 2 for Flate; the mono option takes 2 for
// Flate and 3 for JBIG2.
void WriterImagesTest::sceneEncodings_data()
{
    QTest::addColumn<int>("colorCompression");
    QTest::addColumn<bool>("lossless");
    QTest::addColumn<int>("monoCompression");
    QTest::addColumn<bool>("protect");
    QTest::newRow("jpeg, jbig2") << 0 << false << 3 << false;
    QTest::newRow("jpeg 2000, flate") << 1 << false << 2 << false;
    QTest::newRow("jpeg 2000 lossless, jbig2") << 1 << true << 3 << false;
    QTest::newRow("flate, flate") << 2 << false << 2 << false;
    QTest::newRow("jpeg 2000, jbig2, protected") << 1 << false << 3 << true;
}

void WriterImagesTest::sceneEncodings()
{
    QFETCH(int, colorCompression);
    QFETCH(bool, lossless);
    QFETCH(int, monoCompression);
    QFETCH(bool, protect);
    const QString pdf = scratchPath(QStringLiteral("scene-%1-%2-%3.pdf").arg(colorCompression).arg(monoCompression).arg(protect));
    QVERIFY(writeImageScene(pdf, colorCompression, lossless, monoCompression, imageScene(), protect));
    QStringList checkArgs{QStringLiteral("--check")};
    if (protect) checkArgs << QStringLiteral("--password=user");
    const Run check = run(QStringLiteral("qpdf"), checkArgs + QStringList{pdf});
    // Stricter than the exit code alone: any warning in the output or any text on the error stream
    // fails too.
    QVERIFY2(check.exitCode == 0 && !check.out.contains("WARNING") && check.err.isEmpty(), check.out + check.err);
    QVERIFY2(checkXrefOffsets(fileBytes(pdf)).isEmpty(), qPrintable(checkXrefOffsets(fileBytes(pdf))));

    const QVector<PlacedImage> scene = imageScene();
    const QVector<ListedImage> listed = listImages(pdf, protect);
    QStringList rows;
    for (const ListedImage& l : listed) rows << l.row;
    // This must come before the loop below, which indexes `listed` by position: a list of the
    // wrong length ends the test here.
    QCOMPARE(rows, expectedRows(scene, colorCompression, monoCompression));

    // One object per image and use: the three paintings of "rgb" share one,
    // the disc as an image and as a stencil do not.
    QMap<QString, QSet<int>> objects;
    // Position in the listing, which runs ahead of the scene because an image with a mask takes
    // two rows. Stencils and 1-bit images take one, as in expectedRows().
    int at = 0;
    for (const PlacedImage& p : scene) {
        objects[p.name + (p.stencil ? QStringLiteral(" stencil") : QString())].insert(listed[at].object);
        bool transparent = false;
        const bool partial = !p.stencil && p.image.depth() > 1 && hasPartialAlpha(p.image, &transparent);
        at += 1 + (partial || transparent ? 1 : 0);
    }
    QCOMPARE(objects.value("rgb").size(), 1);
    QVERIFY(objects.value("disc").size() == 1 && objects.value("disc stencil").size() == 1);
    QVERIFY(objects.value("disc") != objects.value("disc stencil"));
    // Streams: one per row listed but the two further paintings of "rgb",
    // and the disc's mask and its stencil are the same plane, one stream.
    QCOMPARE(fileBytes(pdf).count(" 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n"), qsizetype(listed.size() - 3));
}

void WriterImagesTest::losslessImagesComeBackExactly_data()
{
    QTest::addColumn<int>("colorCompression");
    QTest::addColumn<int>("monoCompression");
    QTest::addColumn<bool>("protect");
    QTest::newRow("flate, flate") << 2 << 2 << false;
    QTest::newRow("flate, jbig2") << 2 << 3 << false;
    QTest::newRow("jpeg 2000 lossless, jbig2") << 1 << 3 << false;
    QTest::newRow("jpeg 2000 lossless, jbig2, protected") << 1 << 3 << true;
    QTest::newRow("flate, flate, protected") << 2 << 2 << true;
}

void WriterImagesTest::losslessImagesComeBackExactly()
{
    QFETCH(int, colorCompression);
    QFETCH(int, monoCompression);
    QFETCH(bool, protect);
    const QString dir =
        scratchPath(QStringLiteral("lossless-%1-%2-%3").arg(colorCompression).arg(monoCompression).arg(protect));
    // The files are found again by number and suffix, so extracts of an earlier run must be gone
    // before pdfimages writes new ones.
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    const QString pdf = dir + QStringLiteral("/scene.pdf");
    QVERIFY(writeImageScene(pdf, colorCompression, true, monoCompression, imageScene(), protect));
    QCOMPARE(run(QStringLiteral("pdfimages"), QStringList{QStringLiteral("-all")} + popplerPassword(protect)
                                                  + QStringList{pdf, dir + QStringLiteral("/img")})
                 .exitCode,
             0);

    // The extracted files in listing order, beside what each must hold.
    int index = 0;
    // Each call moves on to the next extracted file, so it must be called exactly once for each
    // listed row, masks and repeated images included; one call too many or too few pairs all later
    // images with the wrong file. Index 7 with "png" gives img-007.png.
    auto next = [&](const QString& ext) {
        return dir + QStringLiteral("/img-%1.%2").arg(index++, 3, 10, QLatin1Char('0')).arg(ext);
    };
    // `blackWhere`: 0xFF where the image is black or, for a mask or stencil,
    // painted. JBIG2 files hold exactly that as 1; Flate files come out as PNG,
    // a mask or stencil with black where it leaves the page unpainted.
    auto checkBits = [&](const QString& what, const QByteArray& blackWhere, int w, int h, bool mask) {
        // `w` and `h` matter to the PNG branch only; here the decoded bytes are compared as a
        // whole.
        if (monoCompression == 3) {
            const QString file = next(QStringLiteral("jb2e"));
            int dw = 0, dh = 0;
            const QByteArray coded = fileBytes(file);
            QVERIFY2(decodeWithOurs(coded, &dw, &dh) == blackWhere, qPrintable(what + " (our decoder)"));
            QVERIFY2(decodeWithJbig2dec(file, true, &dw, &dh) == blackWhere, qPrintable(what + " (jbig2dec)"));
        } else {
            const QImage png(next(QStringLiteral("png")));
            QCOMPARE(png.size(), QSize(w, h));
            const QImage gray = png.convertToFormat(QImage::Format_Grayscale8);
            QByteArray got(qsizetype(w) * h, '\0');
            // `!= mask` turns the sense round for masks. In an ordinary image a gray of 0 gives
            // true != false and is marked black; in a mask a gray of 255 gives false != true and
            // is marked painted, while 0 stays unmarked.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((gray.constScanLine(y)[x] < 128) != mask) got[qsizetype(y) * w + x] = char(0xFF);
            QVERIFY2(got == blackWhere, qPrintable(what));
        }
    };
    QSet<QString> seen;
    for (const PlacedImage& p : imageScene()) {
        const int w = p.image.width(), h = p.image.height();
        const QString key = p.name + (p.stencil ? QStringLiteral(" stencil") : QString());
        // Only the failure message depends on this. An image painted again is extracted again, so
        // it has to be checked and its file number used up like the first.
        const bool first = !seen.contains(key);
        seen.insert(key);
        if (p.stencil || p.image.depth() == 1) {
            // Stencils: black where painted, i.e. where the image is not transparent.
            QByteArray where(qsizetype(w) * h, '\0');
            if (p.stencil) {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (qAlpha(p.image.pixel(x, y)) != 0) where[qsizetype(y) * w + x] = char(0xFF);
            } else {
                where = blackBytes(p.image);
            }
            // A check that fails inside the lambda returns from the lambda alone. The test is
            // marked as failed, but the loop goes on, and the numbering stays in step because the
            // file name has been taken by then.
            checkBits(key, where, w, h, p.stencil);
            continue;
        }
        // The same size rule as in expectedRows(): even with JPEG 2000 chosen, small images come
        // out as PNG.
        const bool jpx = colorCompression == 1 && isBig32Bit(p.image);
        QImage got;
        if (jpx) {
            const QString j2k = next(QStringLiteral("jp2"));
            // pdfimages names the extract .jp2; opj_decompress gets it under .j2k, the suffix of a
            // bare codestream.
            const QString renamed = j2k + QStringLiteral(".j2k");
            QFile::remove(renamed);
            QVERIFY(QFile::copy(j2k, renamed));
            const QString ppm = j2k + QStringLiteral(".ppm");
            QCOMPARE(run(QStringLiteral("opj_decompress"), {"-i", renamed, "-o", ppm}).exitCode, 0);
            got = QImage(ppm);
        } else {
            got = QImage(next(QStringLiteral("png")));
        }
        QVERIFY2(!got.isNull(), qPrintable(key));
        // No tolerance at all, and since alpha is ignored, the colours under fully transparent
        // pixels must survive as well.
        QVERIFY2(meanDifference(got, p.image.convertToFormat(QImage::Format_RGB32)) == 0.0,
                 qPrintable(key + (first ? "" : " (again)")));
        bool transparent = false;
        if (hasPartialAlpha(p.image, &transparent)) {
            // The mask's file follows directly after that of its image, so this call to next() has
            // to come after the one for the colours.
            const QImage smask = QImage(next(QStringLiteral("png"))).convertToFormat(QImage::Format_Grayscale8);
            QCOMPARE(smask.size(), p.image.size());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    QCOMPARE(int(smask.constScanLine(y)[x]), qAlpha(p.image.pixel(x, y)));
        } else if (transparent) {
            // A hard mask is compared by where it lets the image be painted, the same sense as for
            // a stencil, hence `true` in the call below.
            QByteArray opaque(qsizetype(w) * h, '\0');
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (qAlpha(p.image.pixel(x, y)) != 0) opaque[qsizetype(y) * w + x] = char(0xFF);
            checkBits(key + " mask", opaque, w, h, true);
        }
    }
}

void WriterImagesTest::lossyImagesStayClose_data()
{
    QTest::addColumn<int>("colorCompression");
    QTest::addColumn<double>("bound");
    // Mean absolute difference per channel, 0..255, at the default quality 80
    // and at the lossy JPEG 2000 rates.
    QTest::newRow("jpeg") << 0 << 4.0;
    QTest::newRow("jpeg 2000") << 1 << 4.0;
}

void WriterImagesTest::lossyImagesStayClose()
{
    QFETCH(int, colorCompression);
    QFETCH(double, bound);
    const QString dir = scratchPath(QStringLiteral("lossy-%1").arg(colorCompression));
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    const QImage picture = photo(500, 375);
    // At 500 by 375 the picture is well over the size limit in isBig32Bit(), so it is expected to
    // go through the lossy codec.
    const QVector<PlacedImage> scene = {{"photo", picture, QRectF(20, 20, 500, 375), 0}};
    const QString pdf = dir + QStringLiteral("/photo.pdf");
    QVERIFY(writeImageScene(pdf, colorCompression, false, 2, scene));
    QCOMPARE(run(QStringLiteral("pdfimages"), {QStringLiteral("-all"), pdf, dir + QStringLiteral("/img")}).exitCode, 0);
    QImage got;
    if (colorCompression == 0) {
        got = QImage(dir + QStringLiteral("/img-000.jpg"));
    } else {
        QVERIFY(QFile::copy(dir + QStringLiteral("/img-000.jp2"), dir + QStringLiteral("/img.j2k")));
        QCOMPARE(run(QStringLiteral("opj_decompress"), {"-i", dir + "/img.j2k", "-o", dir + "/img.ppm"}).exitCode, 0);
        got = QImage(dir + QStringLiteral("/img.ppm"));
    }
    // Checked first because meanDifference() would report unequal sizes merely as 255.
    QCOMPARE(got.size(), picture.size());
    const double mean = meanDifference(got, picture);
    qInfo("%s: mean difference %.2f", QTest::currentDataTag(), mean);
    // The mean must also be above 0: an exact result would show that the picture had been stored
    // losslessly and the lossy path was never tried.
    QVERIFY2(mean > 0 && mean <= bound, qPrintable(QString::number(mean)));
}

void WriterImagesTest::popplerPaintsTheScene_data()
{
    QTest::addColumn<int>("monoCompression");
    QTest::newRow("flate masks") << 2;
    QTest::newRow("jbig2 masks") << 3;
}

void WriterImagesTest::popplerPaintsTheScene()
{
    // Lossless colour, so that any difference is placement, orientation or
    // the sense of a mask.
    QFETCH(int, monoCompression);
    const QString pdf = scratchPath(QStringLiteral("render-%1.pdf").arg(monoCompression));
    QVERIFY(writeImageScene(pdf, 2, false, monoCompression));
    const QVector<PlacedImage> scene = imageScene();
    for (int page = 0; page < 2; ++page) {
        // pdftoppm counts pages from 1, the scene from 0. At 72 dpi one pixel is one point, as in
        // expectedPage().
        const QImage poppler = renderWithPdftoppm(pdf, page + 1, 72, QUILL_TEST_TMP);
        QVERIFY(poppler.size() == QSize(595, 842));
        const QImage expected = expectedPage(scene, page);
        for (const PlacedImage& p : scene) {
            if (p.page != page) continue;
            // Each image is judged within its own target, so a small one that is wrong isn't
            // averaged away by the white of the page.
            const double d = regionDifference(poppler, expected, p.target);
            QVERIFY2(d <= 8.0, qPrintable(QStringLiteral("page %1, %2: mean %3").arg(page + 1).arg(p.name).arg(d)));
        }
    }
}

void WriterImagesTest::failedEncoderFallsBackToFlate()
{
    // libjpeg refuses sides past 65,500 pixels: the image must not become an
    // empty DCT stream.
    QImage wide(70000, 2, QImage::Format_RGB32);
    // The two rows use different channels and periods, so swapped rows or a shift would show: at x
    // = 256 red is back at 0 while green is at 5.
    for (int x = 0; x < wide.width(); ++x) {
        wide.setPixel(x, 0, qRgb(x % 256, 0, 0));
        wide.setPixel(x, 1, qRgb(0, x % 251, 0));
    }
    // At 420,000 bytes of colour the picture is over the size limit, so JPEG would be the expected
    // choice if the width allowed it.
    const QVector<PlacedImage> scene = {{"wide", wide, QRectF(0, 0, 500, 10), 0}};
    const QString dir = scratchPath(QStringLiteral("fallback"));
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    const QString pdf = dir + QStringLiteral("/wide.pdf");
    QVERIFY(writeImageScene(pdf, 0, false, 2, scene));
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);
    const QVector<ListedImage> listed = listImages(pdf);
    QCOMPARE(listed.size(), 1);
    // "image" in the last column, where a JPEG stream would show "jpeg".
    QCOMPARE(listed[0].row, QStringLiteral("image 70000 2 rgb 8 image"));
    QCOMPARE(run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, dir + QStringLiteral("/img")}).exitCode, 0);
    QCOMPARE(meanDifference(QImage(dir + QStringLiteral("/img-000.png")), wide), 0.0);
}

void WriterImagesTest::imagePastTheBoundsFailsTheSave()
{
    // 1-bit keeps the test's memory small (33 MB) while the pixel count is
    // one row past the bound.
    const int side = 16384;
    // 16,384 squared is 268,435,456 pixels; the extra row brings it to 268,451,840.
    QImage huge(side, side + 1, QImage::Format_Mono);
    QVERIFY(!huge.isNull());
    huge.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    huge.fill(1);
    const QString pdf = scratchPath(QStringLiteral("huge.pdf"));
    QFile::remove(pdf);
    // A file already stands at the target path, so that the test can tell whether a failed save
    // leaves it alone.
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the user's file");
    old.close();
    QPDFWriter w(pdf, 1);
    QVERIFY(w.begin(false, false, false));
    w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
    w.drawImage(QRectF(0, 0, 500, 500), huge, QRectF(0, 0, side, side + 1), false);
    // The test asks for the failure at end(), after drawing has gone through without a check; the
    // error text must then give the reason.
    QVERIFY(!w.end());
    QVERIFY2(w.errorString().contains(QStringLiteral("too large")), qPrintable(w.errorString()));
    QCOMPARE(fileBytes(pdf), QByteArray("the user's file"));
}


void WriterImagesTest::samePixelsShareOneStream()
{
    // Three pictures made apart (each its own QImage, as an effect drawn in
    // several places is), two with the same pixels: those two are one
    // stream, drawn twice; the third its own. (pdfimages lists a soft mask
    // under the number of the picture it masks.)
    const auto picture = [](QRgb corner) {
        // Alpha runs from 60 to 128 over the 40 by 30 pixels, and the corners passed in have 200,
        // so every pixel is partly transparent and each picture needs a soft mask.
        QImage image(40, 30, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba(x * 6, y * 8, 90, 60 + x + y));
        // Set last, over the pattern: this pixel is the only place where the pictures can differ.
        image.setPixel(0, 0, corner);
        return image;
    };
    const QImage first = picture(qRgba(1, 2, 3, 200)), second = picture(qRgba(1, 2, 3, 200));
    const QImage other = picture(qRgba(9, 9, 9, 200));
    // Makes sure the two equal pictures are separate to Qt, so that sharing can't come from the
    // image's identity and has to come from its pixels.
    QVERIFY(first.cacheKey() != second.cacheKey());
    const QVector<PlacedImage> scene = {{"first", first, QRectF(20, 20, 80, 60), 0},
                                        {"second", second, QRectF(200, 20, 80, 60), 0},
                                        {"other", other, QRectF(20, 200, 80, 60), 0}};
    const QString pdf = scratchPath(QStringLiteral("shared-pixels.pdf"));
    QVERIFY(writeImageScene(pdf, 2, false, 2, scene));
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);
    const QVector<ListedImage> listed = listImages(pdf);
    QCOMPARE(listed.size(), 6);   // three pictures and their soft masks, as drawn
    // Pictures and soft masks alternate in the listing, so the pictures are at 0, 2 and 4.
    QCOMPARE(listed[0].object, listed[2].object);
    QVERIFY(listed[0].object != listed[4].object);
    // Two pictures and one soft mask, which all three have alike.
    QCOMPARE(fileBytes(pdf).count(" 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n"), qsizetype(3));
}
// Supplies main(). The include after it brings in the meta-object code for the class, needed
// because Q_OBJECT is used in a .cpp file; its name must follow that of this source.
QTEST_MAIN(WriterImagesTest)
#include "tst_writer_images.moc"
