// BMP files of every depth and encoding into one-page TIFF files: layout,
// tags, resolution and the decoded rows.

#include "BmpToTiff.h"
#include "bmp_bytes.h"
#include "tiff_read.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The names are fixed, so successive rows of a test overwrite each other's files.
QString tmp(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP) + QLatin1Char('/') + name;
}

// Taking ints lets the tables write bytes above 127 without a cast on each value.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list) b.append(char(v));
    return b;
}

// A 3 x 2 picture: top row red, green, blue; bottom row white, black, grey.
// As 24-bit rows (blue, green, red; rows padded to 4 bytes), bottom-up.
QByteArray rows24(bool topDown)
{
    const QByteArray top = bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0});
    const QByteArray bottom = bytes({255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0});
    return topDown ? top + bottom : bottom + top;
}

// What the TIFF rows should hold: red, green, blue order and no padding, so 9 bytes where the BMP
// row stores 12.
const QByteArray kTopRgb = bytes({255, 0, 0, 0, 255, 0, 0, 0, 255});
const QByteArray kBottomRgb = bytes({255, 255, 255, 0, 0, 0, 128, 128, 128});

// Sixteen even steps from black to white: entry 1 is 0x111111, entry 7 is 0x777777 and entry 15 is
// 0xffffff.
QVector<quint32> grey16()
{
    QVector<quint32> p;
    for (int k = 0; k < 16; ++k) p << quint32(k * 17 * 0x010101);
    return p;
}

} // namespace

// Each case writes a BMP from a BmpSpec, converts it with bmpToTiff and reads the result back
// through readTiff. Expected values are therefore decoded rows and tags, not the bytes of the TIFF
// file.
class TestBmpToTiff : public QObject {
    Q_OBJECT
private slots:
    void layouts_data();
    void layouts();
    void paletteMapsFillUnusedEntriesWithZero();
    void rleMatchesItsUncompressedTwin_data();
    void rleMatchesItsUncompressedTwin();
    void unreadableAndForeignFiles();
};

void TestBmpToTiff::layouts_data()
{
    QTest::addColumn<QByteArray>("bmp");
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("photometric");
    QTest::addColumn<int>("bitsPerSample");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("predictor");
    QTest::addColumn<bool>("colourMap");
    QTest::addColumn<QByteArray>("firstRow");   // decoded TIFF row 0, for the first bytes given
    QTest::addColumn<QByteArray>("lastRow");

    // One spec is changed and reused between rows; bmpBytes builds a finished file each time, so
    // later changes do not reach earlier rows.
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.pixels = rows24(false);
    QTest::newRow("24-bit bottom-up, LZW") << bmpBytes(s) << 5 << 2 << 8 << 3 << 2 << false << kTopRgb << kBottomRgb;
    QTest::newRow("24-bit, Deflate with differencing") << bmpBytes(s) << 32946 << 2 << 8 << 3 << 2 << false << kTopRgb
                                                      << kBottomRgb;
    QTest::newRow("24-bit, uncompressed") << bmpBytes(s) << 1 << 2 << 8 << 3 << 1 << false << kTopRgb << kBottomRgb;
    // A negative height marks rows stored top first, so the pixels are swapped to match and the
    // expected rows stay the same.
    s.height = -2;
    s.pixels = rows24(true);
    QTest::newRow("24-bit top-down") << bmpBytes(s) << 5 << 2 << 8 << 3 << 2 << false << kTopRgb << kBottomRgb;

    BmpSpec s32;
    s32.width = 2;
    s32.height = 1;
    s32.bits = 32;
    // Two 4-byte pixels need no padding. 10, 20, 30, 99 is blue, green, red and a spare byte, and
    // comes out as 30, 20, 10.
    s32.pixels = bytes({10, 20, 30, 99, 40, 50, 60, 99});
    QTest::newRow("32-bit drops the fourth byte") << bmpBytes(s32) << 5 << 2 << 8 << 3 << 2 << false
                                                  << bytes({30, 20, 10, 60, 50, 40}) << bytes({30, 20, 10, 60, 50, 40});

    // 5-5-5: 0x7c00 red, 0x03e0 green, 0x001f blue, 0x4210 mid grey.
    BmpSpec s16;
    s16.width = 4;
    s16.height = 1;
    s16.bits = 16;
    s16.pixels = bytes({0x00, 0x7c, 0xe0, 0x03, 0x1f, 0x00, 0x10, 0x42});
    // Five-bit values are widened to the full range: 31 becomes 255, and the 16 in each part of
    // 0x4210 becomes 132.
    QTest::newRow("16-bit 5-5-5 becomes 8-bit RGB")
        << bmpBytes(s16) << 5 << 2 << 8 << 3 << 2 << false
        << bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 132, 132}) << bytes({255, 0, 0});

    BmpSpec s8;
    s8.width = 3;
    s8.height = 1;
    s8.bits = 8;
    // Only 16 of the 256 possible entries are stored, so the pixels start right after those 16.
    // The indexes 0, 7, 15 pass through unchanged, and the fourth byte is row padding.
    s8.coloursUsed = 16;
    s8.palette = grey16();
    s8.pixels = bytes({0, 7, 15, 0});
    QTest::newRow("8-bit palette, LZW without differencing") << bmpBytes(s8) << 5 << 3 << 8 << 1 << 1 << true
                                                             << bytes({0, 7, 15}) << bytes({0, 7, 15});

    BmpSpec s4;
    s4.width = 3;
    s4.height = 1;
    s4.bits = 4;
    // coloursUsed stays 0 here, which in a BMP means the full table for the depth, 16 entries for
    // 4 bits.
    s4.palette = grey16();
    // Three pixels, 1, 15 and 2, take a nibble each with the high one first; the rest pads the row
    // to four bytes.
    s4.pixels = bytes({0x1f, 0x20, 0, 0});
    QTest::newRow("4-bit palette, Deflate without differencing") << bmpBytes(s4) << 32946 << 3 << 4 << 1 << 1 << true
                                                                 << bytes({0x1f, 0x20}) << bytes({0x1f, 0x20});

    BmpSpec s1;
    s1.width = 10;
    s1.height = 2;
    s1.bits = 1;
    s1.palette = {0x000000, 0xffffff};
    // Ten pixels take two bytes, padded to four. The first stored row is the bottom one, so c0 40
    // is expected at the top.
    s1.pixels = bytes({0x00, 0x00, 0, 0, 0xc0, 0x40, 0, 0});
    for (int code : {3, 4})
        QTest::newRow(qPrintable(QStringLiteral("1-bit, CCITT %1").arg(code)))
            << bmpBytes(s1) << code << 0 << 1 << 1 << 1 << false << bytes({0xc0, 0x40}) << bytes({0x00, 0x00});
}

void TestBmpToTiff::layouts()
{
    QFETCH(QByteArray, bmp);
    QFETCH(int, compression);
    const QString in = tmp(QStringLiteral("layout.bmp")), out = tmp(QStringLiteral("layout.tif"));
    QVERIFY(writeFile(in, bmp));
    // Every row writes the same output name, so an earlier result is removed lest it pass for this
    // one.
    QFile::remove(out);
    QCOMPARE(bmpToTiff(in.toUtf8().constData(), out.toUtf8().constData(), quint16(compression), 80), int(kBmpToTiffOk));

    const QVector<TiffPage> pages = readTiff(out);
    // Checked before pages[0] is used, because an unreadable file gives an empty list.
    QCOMPARE(pages.size(), 1);
    const TiffPage& p = pages[0];
    QCOMPARE(int(p.compression), compression);
    QTEST(int(p.photometric), "photometric");
    QTEST(int(p.bitsPerSample), "bitsPerSample");
    QTEST(int(p.samples), "samples");
    QTEST(int(p.predictor), "predictor");
    QTEST(p.hasColourMap, "colourMap");
    QCOMPARE(int(p.orientation), 1);
    // The BMP's 11811 pixels per metre are 300 dpi, recorded per inch.
    QCOMPARE(int(p.resolutionUnit), 2);
    // 11811 x 0.0254 is 299.9994. QCOMPARE allows floats a small relative difference, so this
    // holds whether or not the converter rounds.
    QCOMPARE(p.xResolution, 300.0f);
    QCOMPARE(p.yResolution, 300.0f);
    if (compression == 3 || compression == 4)
        QCOMPARE(int(p.fillOrder), 1);

    // readTiff stops at the first row it cannot decode, so the full count shows that all of them
    // were read. It also guards first() and last() below, which need a row.
    QCOMPARE(p.rows.size(), int(p.length));
    QFETCH(QByteArray, firstRow);
    QFETCH(QByteArray, lastRow);
    // Only as many bytes as the table gives are compared, so an expected row may be just the start
    // of the real one.
    QCOMPARE(p.rows.first().left(firstRow.size()), firstRow);
    QCOMPARE(p.rows.last().left(lastRow.size()), lastRow);
}

void TestBmpToTiff::paletteMapsFillUnusedEntriesWithZero()
{
    BmpSpec s;
    s.width = 2;
    s.bits = 8;
    s.coloursUsed = 16;
    s.palette = grey16();
    // Three different parts make a swap of red, green and blue visible, which a grey entry would
    // hide.
    s.palette[3] = 0x123456;
    s.pixels = bytes({3, 3, 0, 0});
    const QString in = tmp(QStringLiteral("palette.bmp")), out = tmp(QStringLiteral("palette.tif"));
    QVERIFY(writeFile(in, bmpBytes(s)));
    QCOMPARE(bmpToTiff(in.toUtf8().constData(), out.toUtf8().constData(), 5, 80), int(kBmpToTiffOk));
    // value(0) gives a default page when nothing was read, so the size check below fails cleanly
    // before the maps are indexed.
    const TiffPage p = readTiff(out).value(0);
    QCOMPARE(p.red.size(), 256);
    // TIFF maps hold 16-bit values. Multiplying by 257 repeats the byte, so 0x12 becomes 0x1212
    // and 255 becomes 65535, the full range.
    QCOMPARE(int(p.red[3]), 0x12 * 257);
    QCOMPARE(int(p.green[3]), 0x34 * 257);
    QCOMPARE(int(p.blue[3]), 0x56 * 257);
    QCOMPARE(int(p.red[15]), 255 * 257);
    for (int k = 16; k < 256; ++k)
        QVERIFY2(p.red[k] == 0 && p.green[k] == 0 && p.blue[k] == 0, qPrintable(QString::number(k)));
}

void TestBmpToTiff::rleMatchesItsUncompressedTwin_data()
{
    QTest::addColumn<QByteArray>("rle");
    QTest::addColumn<QByteArray>("plain");

    // 5 x 2, 8 bits: bottom row 1 1 1 2 3, top row 4 4 4 4 4.
    BmpSpec r8;
    r8.width = 5;
    r8.height = 2;
    r8.bits = 8;
    r8.palette = grey16();
    r8.coloursUsed = 16;
    r8.compression = 1;
    // Pairs are count and value: 3 of 1, 1 of 2, 1 of 3, then 0 0 ends the row. 0 5 starts a
    // literal of five bytes, followed by a pad byte to keep the length even, and 0 1 ends the
    // picture.
    r8.pixels = bytes({3, 1, 1, 2, 1, 3, 0, 0, 0, 5, 4, 4, 4, 4, 4, 0, 0, 1});
    BmpSpec p8 = r8;
    p8.compression = 0;
    p8.pixels = bytes({1, 1, 1, 2, 3, 0, 0, 0, 4, 4, 4, 4, 4, 0, 0, 0});
    QTest::newRow("RLE8 runs and a literal") << bmpBytes(r8) << bmpBytes(p8);

    // 5 x 2, 4 bits: bottom row 1 2 1 2 1 (one run of two nibbles),
    // top row 3 4 5 6 7 (an odd-length literal).
    BmpSpec r4 = r8;
    r4.bits = 4;
    r4.compression = 2;
    // 5 0x12 writes five pixels, taking the two nibbles in turn. The literal's five nibbles fill
    // three bytes, 34 56 70, and a fourth pads them to an even length.
    r4.pixels = bytes({5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1});
    BmpSpec p4 = r4;
    p4.compression = 0;
    p4.pixels = bytes({0x12, 0x12, 0x10, 0, 0x34, 0x56, 0x70, 0});
    QTest::newRow("RLE4 runs and an odd literal") << bmpBytes(r4) << bmpBytes(p4);

    // A delta skips pixels: what no run reaches reads as index 0.
    BmpSpec rd = r8;
    // After one 9 at the left of the bottom row, 0 2 3 1 moves three right and one row up. From
    // column 1 that reaches column 4, where the second 9 lands.
    rd.pixels = bytes({1, 9, 0, 2, 3, 1, 1, 9, 0, 1});
    BmpSpec pd = p8;
    pd.pixels = bytes({9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0});
    QTest::newRow("RLE8 delta leaves zeros") << bmpBytes(rd) << bmpBytes(pd);
}

void TestBmpToTiff::rleMatchesItsUncompressedTwin()
{
    QFETCH(QByteArray, rle);
    QFETCH(QByteArray, plain);
    const QString a = tmp(QStringLiteral("rle.bmp")), b = tmp(QStringLiteral("plain.bmp"));
    const QString ta = tmp(QStringLiteral("rle.tif")), tb = tmp(QStringLiteral("plain.tif"));
    QVERIFY(writeFile(a, rle));
    QVERIFY(writeFile(b, plain));
    QCOMPARE(bmpToTiff(a.toUtf8().constData(), ta.toUtf8().constData(), 5, 80), int(kBmpToTiffOk));
    QCOMPARE(bmpToTiff(b.toUtf8().constData(), tb.toUtf8().constData(), 5, 80), int(kBmpToTiffOk));
    const TiffPage pa = readTiff(ta).value(0), pb = readTiff(tb).value(0);
    QCOMPARE(pa.bitsPerSample, pb.bitsPerSample);
    // Two failed reads would both give empty rows and compare equal, so the count is checked
    // first.
    QCOMPARE(pa.rows.size(), 2);
    QCOMPARE(pa.rows, pb.rows);
}

void TestBmpToTiff::unreadableAndForeignFiles()
{
    const QString out = tmp(QStringLiteral("foreign.tif"));
    QFile::remove(out);
    QCOMPARE(bmpToTiff(tmp(QStringLiteral("missing.bmp")).toUtf8().constData(), out.toUtf8().constData(), 5, 80),
             int(kBmpCannotOpen));
    // A failed open must not leave an output file behind, which is why any old one was removed
    // first.
    QVERIFY(!QFile::exists(out));

    BmpSpec s;
    // One 24-bit pixel padded to four bytes makes a complete default picture, so the changed
    // signature is the only thing wrong with the file.
    s.pixels = QByteArray(4, '\0');
    QByteArray notBmp = bmpBytes(s);
    notBmp[0] = 'P';
    const QString in = tmp(QStringLiteral("foreign.bmp"));
    QVERIFY(writeFile(in, notBmp));
    QCOMPARE(bmpToTiff(in.toUtf8().constData(), out.toUtf8().constData(), 5, 80), int(kBmpNotBmp));
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestBmpToTiff)
#include "tst_bmp_to_tiff.moc"
