// Joining TIFF files into one multi-page TIFF: directory order, page
// numbers, recompression, orientation, tiles, and inputs that fail.

#include "BmpToTiff.h"
#include "TiffAssembly.h"
#include "bmp_bytes.h"
#include "tiff_read.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

QString tmp(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP) + QLatin1Char('/') + name;
}

QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

// A 24-bit page of w x h pixels whose colour depends on seed (and, for
// JPEG size checks, varies from pixel to pixel).
QString pageTiff(const QString& name, int w, int h, int seed, int compression)
{
    BmpSpec s;
    s.width = w;
    s.height = h;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and get 16, 7 pixels
    // take 21 and get 24.
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    s.pixels = QByteArray(rowBytes * h, '\0');
    // The seed shifts every channel by 40 a step, which sets pages apart, while the x * y term
    // breaks up the smooth gradient so that JPEG has detail to lose. Padding bytes stay zero.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                s.pixels[y * rowBytes + 3 * x + k] = char((x * 7 + y * 13 + k * 50 + seed * 40 + (x * y) % 23) & 0xff);
    const QString bmp = tmp(name + QStringLiteral(".bmp")), tif = tmp(name + QStringLiteral(".tif"));
    // An empty path tells the caller that a step failed; the tests check for it before they use
    // the page.
    if (!writeFile(bmp, bmpBytes(s))) return {};
    if (bmpToTiff(utf8(bmp).constData(), utf8(tif).constData(), quint16(compression), 90) != kBmpToTiffOk) return {};
    return tif;
}

// A small tiled or oriented RGB TIFF written straight through libtiff.
QString rawTiff(const QString& name, bool tiled, int orientation)
{
    const QString path = tmp(name);
    TIFF* t = TIFFOpen(utf8(path).constData(), "w");
    if (!t) return {};
    const quint32 w = 40, h = 20;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    // The pattern repeats every 251 bytes while a row is 120 bytes long, so neighbouring rows
    // differ and a misplaced row or tile shows up in a comparison.
    QByteArray image(int(w * h * 3), '\0');
    for (int i = 0; i < image.size(); ++i) image[i] = char(i % 251);
    bool ok = true;
    if (tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
        // 16 x 16 tiles cover the 40 x 20 image in three columns and two rows; the last column
        // holds 8 image pixels across and the last row 4 lines.
        QByteArray tile(16 * 16 * 3, '\0');
        for (quint32 ty = 0; ty < h; ty += 16)
            for (quint32 tx = 0; tx < w; tx += 16) {
                // The buffer is reused, so without this the padding of an edge tile would hold
                // pixels of the tile before it.
                tile.fill('\0');
                // Copies the part of the tile inside the image. Pixel (17, 1) is at (1, 1) in the
                // second tile: it goes from image byte (40 + 17) * 3 = 171 to tile byte (16 + 1) *
                // 3 = 51.
                for (quint32 y = ty; y < qMin(h, ty + 16); ++y)
                    for (quint32 x = tx; x < qMin(w, tx + 16); ++x)
                        for (int k = 0; k < 3; ++k)
                            tile[int(((y - ty) * 16 + (x - tx)) * 3 + k)] = image[int((y * w + x) * 3 + k)];
                ok = ok && TIFFWriteTile(t, tile.data(), tx, ty, 0, 0) >= 0;
            }
    } else {
        // All rows go into a single strip, so the file differs from the tiled one in layout but
        // not in pixels.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
        for (quint32 y = 0; y < h; ++y)
            ok = ok && TIFFWriteScanline(t, image.data() + y * w * 3, y, 0) == 1;
    }
    // Closed whether or not a write failed; closing also writes the directory, so the path is
    // usable only after it.
    TIFFClose(t);
    return ok ? path : QString();
}

} // namespace

class TestTiffAssembly : public QObject {
    Q_OBJECT
private slots:
    void joinsPagesInOrderAndNumbersEachOutputFromZero();
    void jpegOutputUsesTheChosenQuality();
    void tiledInputKeepsItsPixels();
    void orientation_data();
    void orientation();
    void failingInputsAndMissingOutput();
};

void TestTiffAssembly::joinsPagesInOrderAndNumbersEachOutputFromZero()
{
    const QStringList pages = {pageTiff("a", 5, 4, 1, 5), pageTiff("b", 6, 3, 2, 5), pageTiff("c", 7, 2, 3, 5)};
    for (const QString& p : pages) QVERIFY(!p.isEmpty());

    // One object serves both rounds on purpose: the second file must number its pages from 0
    // again, which fails if the count survives the close and reopen.
    TiffOutput out;
    for (int run = 0; run < 2; ++run) {
        const QString joined = tmp(QStringLiteral("joined%1.tiff").arg(run));
        // The 3 is the announced page total, which comes back below as the second value of each
        // page number.
        QCOMPARE(tiffOpenOutput(out, utf8(joined).constData(), 5, 3, 75), int(kTiffJoinOk));
        for (const QString& p : pages) QCOMPARE(tiffcp(out, utf8(p).constData()), int(kTiffJoinOk));
        QCOMPARE(tiffCloseOutput(out), int(kTiffJoinOk));

        const QVector<TiffPage> dirs = readTiff(joined);
        QCOMPARE(dirs.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Each page is checked against its own source file, so swapped pages fail: the three
            // differ in size as well as colour.
            const TiffPage source = readTiff(pages[i]).value(0);
            QCOMPARE(dirs[i].width, source.width);
            QCOMPARE(dirs[i].rows, source.rows);
            QCOMPARE(int(dirs[i].compression), 5);
            QCOMPARE(int(dirs[i].predictor), 2);
            QCOMPARE(dirs[i].xResolution, 300.0f);
            QCOMPARE(int(dirs[i].resolutionUnit), 2);
            QCOMPARE(int(dirs[i].pageNumber[0]), i);
            QCOMPARE(int(dirs[i].pageNumber[1]), 3);
        }
    }
}

void TestTiffAssembly::jpegOutputUsesTheChosenQuality()
{
    const QString page = pageTiff("photo", 64, 64, 4, 7);
    QVERIFY(!page.isEmpty());
    qint64 sizes[2] = {0, 0};
    const int qualities[2] = {10, 95};
    // Both rounds join the same source page, so the difference in file size comes from the quality
    // alone.
    for (int k = 0; k < 2; ++k) {
        const QString joined = tmp(QStringLiteral("jpeg%1.tiff").arg(qualities[k]));
        TiffOutput out;
        QCOMPARE(tiffOpenOutput(out, utf8(joined).constData(), 7, 1, qualities[k]), int(kTiffJoinOk));
        QCOMPARE(tiffcp(out, utf8(page).constData()), int(kTiffJoinOk));
        QCOMPARE(tiffCloseOutput(out), int(kTiffJoinOk));
        const TiffPage p = readTiff(joined).value(0);
        QCOMPARE(int(p.compression), 7);
        QCOMPARE(int(p.photometric), int(PHOTOMETRIC_YCBCR));
        // JPEG loses detail, so the number of rows is checked and not their pixel values.
        QCOMPARE(p.rows.size(), 64);
        sizes[k] = QFileInfo(joined).size();
    }
    // Quality 95 keeps far more detail of the busy page than quality 10.
    QVERIFY2(sizes[1] > sizes[0] * 2, qPrintable(QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1])));
}

void TestTiffAssembly::tiledInputKeepsItsPixels()
{
    // Both files hold the same 40 x 20 picture, so the pixels read from the striped one serve as
    // the expected result for the tiled one and the joined one.
    const QString tiled = rawTiff(QStringLiteral("tiled.tif"), true, 1);
    const QString strips = rawTiff(QStringLiteral("strips.tif"), false, 1);
    QVERIFY(!tiled.isEmpty() && !strips.isEmpty());
    const QString joined = tmp(QStringLiteral("tiled.tiff"));
    TiffOutput out;
    QCOMPARE(tiffOpenOutput(out, utf8(joined).constData(), 32946, 2, 75), int(kTiffJoinOk));
    QCOMPARE(tiffcp(out, utf8(tiled).constData()), int(kTiffJoinOk));
    QCOMPARE(tiffcp(out, utf8(strips).constData()), int(kTiffJoinOk));
    QCOMPARE(tiffCloseOutput(out), int(kTiffJoinOk));

    quint32 w = 0, h = 0, sw = 0, sh = 0;
    const QVector<quint32> expected = readRgba(strips, &sw, &sh);
    QVERIFY(!expected.isEmpty());
    // The first input decides: the output is tiled, and both pages keep their pixels.
    TIFF* t = TIFFOpen(utf8(joined).constData(), "r");
    QVERIFY(t);
    QVERIFY(TIFFIsTiled(t));
    QCOMPARE(int(TIFFNumberOfDirectories(t)), 2);
    TIFFClose(t);
    // Reading as RGBA hides the difference between strips and tiles, so the arrays can be compared
    // directly.
    QCOMPARE(readRgba(joined, &w, &h), expected);
    // Checks the tiled fixture itself, which shows that the hand-built tiles were laid out
    // correctly.
    QCOMPARE(readRgba(tiled, &w, &h), expected);
}

void TestTiffAssembly::orientation_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("1 kept") << 1 << 1;
    QTest::newRow("2 becomes top-left") << 2 << 1;
    // In TIFF 3 is bottom-right and 4 bottom-left: the left-right mirroring goes and the vertical
    // direction stays. In the row above, 2 (top-right) becomes 1 in the same way.
    QTest::newRow("3 becomes bottom-left") << 3 << 4;
    QTest::newRow("7 becomes bottom-left") << 7 << 4;
    QTest::newRow("8 kept") << 8 << 8;
}

// Checks the orientation tag alone; the pixels of the joined page are not compared here.
void TestTiffAssembly::orientation()
{
    QFETCH(int, in);
    const QString page = rawTiff(QStringLiteral("oriented.tif"), false, in);
    QVERIFY(!page.isEmpty());
    const QString joined = tmp(QStringLiteral("oriented.tiff"));
    TiffOutput out;
    QCOMPARE(tiffOpenOutput(out, utf8(joined).constData(), 5, 1, 75), int(kTiffJoinOk));
    QCOMPARE(tiffcp(out, utf8(page).constData()), int(kTiffJoinOk));
    QCOMPARE(tiffCloseOutput(out), int(kTiffJoinOk));
    QTEST(int(readTiff(joined).value(0).orientation), "out");
}

void TestTiffAssembly::failingInputsAndMissingOutput()
{
    // Without an open output nothing is touched.
    TiffOutput none;
    const QString page = pageTiff("lone", 3, 3, 5, 5);
    QVERIFY(!page.isEmpty());
    // The lambda's QFile closes when it returns, so the page is not held open while tiffcp is
    // called on it.
    const QByteArray before = [&] { QFile f(page); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The page is a valid TIFF, so the error can only come from the output that was never opened.
    QCOMPARE(tiffcp(none, utf8(page).constData()), int(kTiffNoOutput));
    QCOMPARE(tiffCloseOutput(none), int(kTiffNoOutput));
    QFile f(page);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);

    // An output that cannot be opened reports so, and later calls fail cleanly.
    TiffOutput failed;
    const QString nowhere = tmp(QStringLiteral("no-such-folder/out.tiff"));
    QCOMPARE(tiffOpenOutput(failed, utf8(nowhere).constData(), 5, 1, 75), int(kTiffNoOutput));
    QCOMPARE(tiffcp(failed, utf8(page).constData()), int(kTiffNoOutput));
    QCOMPARE(tiffCloseOutput(failed), int(kTiffNoOutput));
    // The missing folder must not be created along the way either, or the file could appear in it.
    QVERIFY(!QFile::exists(nowhere));

    // A file that is not a TIFF leaves the output as it was.
    const QString junk = tmp(QStringLiteral("junk.tif"));
    QVERIFY(writeFile(junk, "not a tiff at all"));
    const QString joined = tmp(QStringLiteral("partial.tiff"));
    TiffOutput out;
    // Two pages are announced but only one will arrive; closing must still succeed and leave a
    // file with one directory.
    QCOMPARE(tiffOpenOutput(out, utf8(joined).constData(), 5, 2, 75), int(kTiffJoinOk));
    // A good page goes in first, so there is something for the failed input after it to spoil.
    QCOMPARE(tiffcp(out, utf8(page).constData()), int(kTiffJoinOk));
    QCOMPARE(tiffcp(out, utf8(junk).constData()), int(kTiffCannotOpenInput));
    QCOMPARE(tiffCloseOutput(out), int(kTiffJoinOk));
    QCOMPARE(readTiff(joined).size(), 1);
}

QTEST_GUILESS_MAIN(TestTiffAssembly)
#include "tst_tiff_assembly.moc"
