// Damaged and hostile BMP files: each ends with an error result and leaves
// no TIFF behind (run under AddressSanitizer too).

#include "BmpToTiff.h"
#include "bmp_bytes.h"

#include <QFile>
#include <QtTest>

#include <climits>

namespace {

QString tmp(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP) + QLatin1Char('/') + name;
}

// The base image for the rows below: two palette entries, and an uncompressed row of 4 pixels
// fills 4 bytes, so it needs no padding. Each case then alters a field or the data, so the result
// can be traced to that defect.
BmpSpec eightBit(qint32 width, qint32 height, QByteArray pixels)
{
    BmpSpec s;
    s.width = width;
    s.height = height;
    s.bits = 8;
    s.palette = {0x000000, 0xffffff};
    s.coloursUsed = 2;
    s.pixels = pixels;
    return s;
}

QByteArray rle(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list) b.append(char(v));
    return b;
}

} // namespace

class TestHostileBmpToTiff : public QObject {
    Q_OBJECT
private slots:
    void rejected_data();
    void rejected();
};

void TestHostileBmpToTiff::rejected_data()
{
    QTest::addColumn<QByteArray>("bmp");
    QTest::addColumn<int>("result");

    BmpSpec huge = eightBit(65536, 1, QByteArray(16, '\0'));
    QTest::newRow("width past the side bound") << bmpBytes(huge) << int(kBmpTooLarge);
    // Each side is below the 65536 refused above, but 60000 x 60000 is 3600000000 pixels, more
    // than a signed 32-bit count can hold.
    huge = eightBit(60000, 60000, QByteArray(16, '\0'));
    QTest::newRow("pixel count past the bound") << bmpBytes(huge) << int(kBmpTooLarge);
    // At 4 bytes a pixel a row takes 2147483647 * 4 = 8589934588 bytes, which wraps to -4 in 32
    // bits and would slip under an upper limit.
    BmpSpec wide = eightBit(INT_MAX, 2, QByteArray(16, '\0'));
    wide.bits = 32;
    QTest::newRow("row bytes overflow 32 bits") << bmpBytes(wide) << int(kBmpTooLarge);
    // A negative BMP height means rows stored top-down; INT_MIN has no positive counterpart in 32
    // bits, so negating it there overflows.
    QTest::newRow("INT_MIN height") << bmpBytes(eightBit(4, INT_MIN, QByteArray(16, '\0'))) << int(kBmpTooLarge);
    QTest::newRow("negative width") << bmpBytes(eightBit(-4, 4, QByteArray(16, '\0'))) << int(kBmpDamaged);
    // Four rows of 4 bytes need 16; the 12 given stop after the third row.
    QTest::newRow("pixel rows cut short") << bmpBytes(eightBit(4, 4, QByteArray(12, '\0'))) << int(kBmpDamaged);

    BmpSpec palette = eightBit(4, 1, QByteArray(4, '\0'));
    palette.coloursUsed = 200;   // only two entries lie before the pixels
    QTest::newRow("palette shorter than declared") << bmpBytes(palette) << int(kBmpDamaged);
    BmpSpec offset = eightBit(4, 1, QByteArray(4, '\0'));
    offset.dataOffset = 1 << 30;
    QTest::newRow("pixel offset past the end") << bmpBytes(offset) << int(kBmpDamaged);

    // 9, 1 asks for nine pixels of colour 1 in a row of four; 0, 1 marks the end of the bitmap.
    BmpSpec run = eightBit(4, 2, rle({9, 1, 0, 1}));
    run.compression = 1;
    QTest::newRow("RLE8 run past the row") << bmpBytes(run) << int(kBmpDamaged);
    BmpSpec literal = eightBit(4, 2, rle({0, 6, 1, 1, 1, 1, 1, 1, 0, 1}));
    literal.compression = 1;
    QTest::newRow("RLE8 literal past the row") << bmpBytes(literal) << int(kBmpDamaged);
    BmpSpec cut = eightBit(4, 2, rle({0, 4, 1, 1}));
    cut.compression = 1;
    QTest::newRow("RLE8 literal past the data") << bmpBytes(cut) << int(kBmpDamaged);
    // 0, 2 moves the position 200 right and 200 down, far outside 4 x 2, so the one-pixel run
    // after it has nowhere to land.
    BmpSpec delta = eightBit(4, 2, rle({0, 2, 200, 200, 1, 1, 0, 1}));
    delta.compression = 1;
    QTest::newRow("RLE delta past the image") << bmpBytes(delta) << int(kBmpDamaged);
    // Two end-of-line marks (0, 0) leave the only row, so the run of four falls on a row that does
    // not exist.
    BmpSpec rows = eightBit(4, 1, rle({0, 0, 0, 0, 4, 1, 0, 1}));
    rows.compression = 1;
    QTest::newRow("RLE8 rows past the image") << bmpBytes(rows) << int(kBmpDamaged);
    BmpSpec run4 = eightBit(3, 1, rle({7, 0x11, 0, 1}));
    run4.bits = 4;
    run4.compression = 2;
    QTest::newRow("RLE4 run past the row") << bmpBytes(run4) << int(kBmpDamaged);

    BmpSpec bits = eightBit(4, 1, QByteArray(4, '\0'));
    bits.bits = 7;
    QTest::newRow("bit count 7") << bmpBytes(bits) << int(kBmpUnsupported);
    BmpSpec rleDepth = eightBit(4, 1, QByteArray(4, '\0'));
    rleDepth.bits = 24;
    rleDepth.compression = 1;
    QTest::newRow("RLE8 on a 24-bit image") << bmpBytes(rleDepth) << int(kBmpUnsupported);
    BmpSpec fields = eightBit(4, 1, QByteArray(4, '\0'));
    fields.compression = 3;
    QTest::newRow("bit fields") << bmpBytes(fields) << int(kBmpUnsupported);

    // 30 bytes hold the 14-byte file header and only 16 bytes of the info header.
    QTest::newRow("header cut short") << bmpBytes(eightBit(4, 1, {})).left(30) << int(kBmpNotBmp);
    QByteArray small = bmpBytes(eightBit(4, 1, QByteArray(4, '\0')));
    putLe(small, 14, 20, 4);
    QTest::newRow("info header of 20 bytes") << small << int(kBmpUnsupported);
}

void TestHostileBmpToTiff::rejected()
{
    QFETCH(QByteArray, bmp);
    const QString in = tmp(QStringLiteral("hostile.bmp")), out = tmp(QStringLiteral("hostile.tif"));
    QVERIFY(writeFile(in, bmp));
    // The rows share one output name, so a file left by an earlier run must go before the last
    // check means anything.
    QFile::remove(out);
    QTEST(bmpToTiff(in.toUtf8().constData(), out.toUtf8().constData(), 5, 80), "result");
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestHostileBmpToTiff)
#include "tst_hostile_bmp_to_tiff.moc"
