// JBIG2 decoder against outside references: the conformance streams decode
// to their base bitmap pixel for pixel, the halftone streams to the page
// Debian's jbig2dec gives, the arithmetic decoder follows the T.88 Annex H.2
// test sequence, and embedded segments (with and without globals) decode
// like the stand-alone files they come from.

#include <QFile>
#include <QtTest>

#include "jbig2/ArithmeticDecoder.h"
#include "jbig2/HuffmanDecoder.h"
#include "jbig2/JBIG2BitReader.h"
#include "jbig2/JBIG2Bitmap.h"
#include "jbig2/JBIG2Decoder.h"

#include "pbm_bytes.h"

namespace {

QString dataPath(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/jbig2/") + name;
}

QByteArray readAll(const QString& name)
{
    QFile f(dataPath(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A page as one byte per pixel, 0xFF black.
struct Page {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

std::uint32_t le32(const QByteArray& b, int at)
{
    return std::uint32_t(std::uint8_t(b[at])) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 16) | (std::uint32_t(std::uint8_t(b[at + 3])) << 24);
}

// 1-bit BMP, bottom-up rows; palette entry 0 white, 1 black.
Page readBmp(const QByteArray& b)
{
    Page p;
    if (b.size() < 62 || b[0] != 'B' || b[1] != 'M') return p;
    const int offset = int(le32(b, 10));
    p.width = int(le32(b, 18));
    p.height = int(le32(b, 22));
    const bool zeroIsWhite = std::uint8_t(b[54]) == 0xFF;
    const int stride = ((p.width + 31) / 32) * 4;
    p.pixels.resize(qsizetype(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        const char* row = b.constData() + offset + qsizetype(p.height - 1 - y) * stride;
        for (int x = 0; x < p.width; ++x) {
            const int bit = (std::uint8_t(row[x / 8]) >> (7 - x % 8)) & 1;
            const bool black = zeroIsWhite ? bit == 1 : bit == 0;
            p.pixels[qsizetype(y) * p.width + x] = black ? char(0xFF) : char(0);
        }
    }
    return p;
}

// Binary PBM (P4), 1 bits black.
Page readPbm(const QByteArray& b)
{
    Page p;
    p.pixels = pbmAsBytes(b, &p.width, &p.height);
    return p;
}

Page decode(const QByteArray& data, const QByteArray& globals = {})
{
    JBIG2Decoder d;
    d.Decode(reinterpret_cast<const std::uint8_t*>(data.constData()), std::int32_t(data.size()),
             globals.isEmpty() ? nullptr : reinterpret_cast<const std::uint8_t*>(globals.constData()),
             std::int32_t(globals.size()));
    Page p;
    p.width = d.GetPageWidth();
    p.height = d.GetPageHeight();
    if (d.GetPageBitmapSize() > 0)
        p.pixels = QByteArray(reinterpret_cast<const char*>(d.GetPageBitmap()), d.GetPageBitmapSize());
    return p;
}

int countDifferences(const Page& a, const Page& b)
{
    if (a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (qsizetype i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i]) ++n;
    return n;
}

} // namespace

class TestJbig2 : public QObject {
    Q_OBJECT

private slots:
    void conformance_data();
    void conformance();
    void halftoneMatchesJbig2dec_data();
    void halftoneMatchesJbig2dec();
    void arithmeticDecoderAnnexH2_data();
    void arithmeticDecoderAnnexH2();
    void huffmanStandardTables_data();
    void huffmanStandardTables();
    void standardTablesAreComplete();
    void embeddedSegments_data();
    void embeddedSegments();
    void smallStreams_data();
    void smallStreams();
    void bitReader();
    void segmentHeaderForms_data();
    void segmentHeaderForms();
    void bitmapCombine_data();
    void bitmapCombine();
    void bitmapSliceAndExpand();
    void stripedPageGrowsWithEveryRegion();
    void huffmanSymbolTableMatchesLineWalk();
    void huffmanTextRegionWithLargeSymbolTable();
};

void TestJbig2::conformance_data()
{
    QTest::addColumn<QString>("file");
    for (int i = 1; i <= 25; ++i) {
        const QString name = QStringLiteral("042_%1.jb2").arg(i);
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestJbig2::conformance()
{
    QFETCH(QString, file);
    static const Page reference = readBmp(readAll(QStringLiteral("042.bmp")));
    QCOMPARE(reference.width, 1728);
    QCOMPARE(reference.height, 2339);
    // 042_13 and 042_14 (see SOURCE-NOTES.md) code their refined symbols of
    // one instance as aggregates of one, which the decoder retries when the
    // standard reading fails. 042_25, the inverted-coding case, decodes to
    // 042.bmp itself, as jbig2dec's page does.
    const Page page = decode(readAll(file));
    QCOMPARE(page.width, reference.width);
    QCOMPARE(page.height, reference.height);
    QCOMPARE(countDifferences(page, reference), 0);
}

void TestJbig2::halftoneMatchesJbig2dec_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("amb_1 arithmetic") << QStringLiteral("amb_1");
    QTest::newRow("amb_2 MMR") << QStringLiteral("amb_2");
}

void TestJbig2::halftoneMatchesJbig2dec()
{
    QFETCH(QString, name);
    const Page reference = readPbm(readAll(name + QStringLiteral(".pbm")));
    QVERIFY(reference.width > 0);
    const Page page = decode(readAll(name + QStringLiteral(".jb2")));
    QCOMPARE(page.width, reference.width);
    QCOMPARE(page.height, reference.height);
    QCOMPARE(countDifferences(page, reference), 0);
}

namespace {

// T.88 Annex H.2: coded data and the 256 decisions it decodes to, all with
// one context.
const std::uint8_t kH2Coded[] = {0x84, 0xC7, 0x3B, 0xFC, 0xE1, 0xA1, 0x43, 0x04, 0x02, 0x20,
                                 0x00, 0x00, 0x41, 0x0D, 0xBB, 0x86, 0xF4, 0x31, 0x7F, 0xFF,
                                 0x88, 0xFF, 0x37, 0x47, 0x1A, 0xDB, 0x6A, 0xDF, 0xFF, 0xAC};
const std::uint8_t kH2Decisions[] = {0x00, 0x02, 0x00, 0x51, 0x00, 0x00, 0x00, 0xC0,
                                     0x03, 0x52, 0x87, 0x2A, 0xAA, 0xAA, 0xAA, 0xAA,
                                     0x82, 0xC0, 0x20, 0x00, 0xFC, 0xD7, 0x9E, 0xF6,
                                     0xBF, 0x7F, 0xED, 0x90, 0x4F, 0x46, 0xA3, 0xBF};

} // namespace

void TestJbig2::arithmeticDecoderAnnexH2_data()
{
    QTest::addColumn<int>("byteIndex");
    for (int i = 0; i < int(sizeof kH2Decisions); ++i)
        QTest::newRow(qPrintable(QStringLiteral("decisions %1-%2").arg(i * 8).arg(i * 8 + 7))) << i;
}

void TestJbig2::arithmeticDecoderAnnexH2()
{
    QFETCH(int, byteIndex);
    JBIG2BitReader reader;
    reader.Reset(kH2Coded, sizeof kH2Coded);
    ArithmeticDecoder arith(&reader);
    ArithmeticDecoderStats stats(1);
    arith.Start();
    int byte = 0;
    for (int i = 0; i <= byteIndex; ++i) {
        byte = 0;
        for (int k = 0; k < 8; ++k) byte = (byte << 1) | arith.DecodeBit(0, &stats);
    }
    QCOMPARE(byte, int(kH2Decisions[byteIndex]));
    if (byteIndex == int(sizeof kH2Decisions) - 1) {
        // The coded data ends with the marker FF AC: the reader stops after it.
        QCOMPARE(reader.Position(), std::int32_t(sizeof kH2Coded));
    }
}

void TestJbig2::huffmanStandardTables_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("bits");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("B.1 0+0101") << 1 << "00101" << true << 5;
    QTest::newRow("B.1 10+8 bits") << 1 << "1000000000" << true << 16;
    QTest::newRow("B.2 OOB") << 2 << "111111" << false << -1;
    QTest::newRow("B.3 upper 75+5") << 3 << ("1111110" + QString(29, '0') + "101") << true << 80;
    QTest::newRow("B.3 lower -257-2") << 3 << ("11111111" + QString(30, '0') + "10") << true << -259;
    QTest::newRow("B.3 -256 range") << 3 << "1111111000000011" << true << -253;
    QTest::newRow("B.4 first") << 4 << "0" << true << 1;
    QTest::newRow("B.8 OOB") << 8 << "01" << false << -1;
    QTest::newRow("B.11 1") << 11 << "0" << true << 1;
    QTest::newRow("B.14 -2") << 14 << "100" << true << -2;
    QTest::newRow("B.15 0") << 15 << "0" << true << 0;
}

void TestJbig2::huffmanStandardTables()
{
    QFETCH(int, table);
    QFETCH(QString, bits);
    QFETCH(bool, ok);
    QFETCH(int, value);
    QByteArray bytes((bits.size() + 7) / 8 + 1, 0);
    for (int i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') bytes[i / 8] = char(std::uint8_t(bytes[i / 8]) | (0x80 >> (i % 8)));
    JBIG2BitReader reader;
    reader.Reset(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::int32_t(bytes.size()));
    HuffmanDecoder huff(&reader);
    std::int32_t v = 0;
    QCOMPARE(huff.DecodeInt(StandardHuffmanTable(table), &v), ok);
    QCOMPARE(int(v), value);
    QCOMPARE(std::int64_t(reader.Position()) * 8 + (7 - reader.BitPosition()), std::int64_t(bits.size()));
}

void TestJbig2::standardTablesAreComplete()
{
    // Each standard table is a prefix code whose value ranges join without
    // gaps or overlaps: a typing slip in a table breaks one of these.
    for (int t = 1; t <= 15; ++t) {
        const HuffmanTableLine* lines = StandardHuffmanTable(t);
        double kraft = 0;
        QList<QPair<qint64, qint64>> ranges;
        for (int i = 0; lines[i].rangeLength != HuffmanTableLine::kEnd; ++i) {
            kraft += 1.0 / double(1u << lines[i].prefixLength);
            if (lines[i].rangeLength >= 0 && lines[i].rangeLength < 32)
                ranges.append({lines[i].rangeLow, qint64(lines[i].rangeLow) + (qint64(1) << lines[i].rangeLength)});
        }
        QVERIFY2(kraft <= 1.0, qPrintable(QStringLiteral("table B.%1").arg(t)));
        std::sort(ranges.begin(), ranges.end());
        for (int i = 1; i < ranges.size(); ++i)
            QVERIFY2(ranges[i].first == ranges[i - 1].second,
                     qPrintable(QStringLiteral("table B.%1 at %2").arg(t).arg(ranges[i].first)));
    }
}

void TestJbig2::embeddedSegments_data()
{
    // Made by make-embedded.py from the stand-alone files: the segments
    // without the file header, split into globals and page data.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("globals");
    QTest::addColumn<QString>("reference");
    QTest::newRow("halftone, no globals") << "amb_1.embedded.jb2" << QString() << "amb_1.pbm";
    QTest::newRow("symbols in globals") << "042_10.page.jb2" << "042_10.globals.jb2" << "042.bmp";
}

void TestJbig2::embeddedSegments()
{
    QFETCH(QString, page);
    QFETCH(QString, globals);
    QFETCH(QString, reference);
    const QByteArray refBytes = readAll(reference);
    const Page expected = reference.endsWith(QLatin1String(".bmp")) ? readBmp(refBytes) : readPbm(refBytes);
    const QByteArray data = readAll(page);
    QVERIFY(!data.isEmpty());
    const Page decoded = decode(data, globals.isEmpty() ? QByteArray() : readAll(globals));
    QCOMPARE(decoded.width, expected.width);
    QCOMPARE(decoded.height, expected.height);
    QCOMPARE(countDifferences(decoded, expected), 0);
    if (!globals.isEmpty()) {
        // Without its globals the text region has no symbols: a blank page.
        const Page blank = decode(data);
        QCOMPARE(blank.width, expected.width);
        QVERIFY(!blank.pixels.contains(char(0xFF)));
    }
}

void TestJbig2::smallStreams_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("black");
    const QByteArray pageInfo = QByteArray::fromHex("00000000" "30" "00" "01" "00000013");
    // Page 3 x 2, default pixel 1 (flags 0x04), no regions.
    QTest::newRow("default black page") << (pageInfo + QByteArray::fromHex("00000003" "00000002" "00000000" "00000000" "04" "0000")) << 3 << 2 << 6;
    QTest::newRow("default white page") << (pageInfo + QByteArray::fromHex("00000003" "00000002" "00000000" "00000000" "00" "0000")) << 3 << 2 << 0;
    // No page information segment: nothing.
    QTest::newRow("no page") << QByteArray::fromHex("00000000" "33" "00" "01" "00000000") << 0 << 0 << 0;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << 0;
    // Striped page of unknown height: starts with the maximum stripe size (5 rows).
    QTest::newRow("striped, unknown height") << (pageInfo + QByteArray::fromHex("00000004" "FFFFFFFF" "00000000" "00000000" "04" "8005")) << 4 << 5 << 20;
    // The same page in the file organisation: flags 0x03 (sequential, page
    // count unknown) have no page count; 0x01 are followed by one.
    const QByteArray fileId = QByteArray::fromHex("974A42320D0A1A0A");
    const QByteArray blackPage = pageInfo + QByteArray::fromHex("00000003" "00000002" "00000000" "00000000" "04" "0000");
    QTest::newRow("file, no page count") << (fileId + char(0x03) + blackPage) << 3 << 2 << 6;
    QTest::newRow("file, page count") << (fileId + char(0x01) + QByteArray::fromHex("00000001") + blackPage) << 3 << 2 << 6;
    // A white 4 x 1 page and an MMR region drawing its row black: an
    // end-of-page segment before the region is passed over, an end-of-file
    // segment ends decoding even though bytes remain.
    const QByteArray page4 = pageInfo + QByteArray::fromHex("00000004" "00000001" "00000000" "00000000" "00" "0000");
    const QByteArray blackRow = QByteArray::fromHex("00000002" "26" "00" "01" "00000014"
                                                    "00000004" "00000001" "00000000" "00000000" "00" "01" "26AC");
    QTest::newRow("end of page passed over") << (page4 + QByteArray::fromHex("00000001" "31" "00" "01" "00000000") + blackRow) << 4 << 1 << 4;
    QTest::newRow("end of file ends decoding") << (page4 + QByteArray::fromHex("00000001" "33" "00" "01" "00000000") + blackRow) << 4 << 1 << 0;
    // Page whose size passes the bitmap bound: no page.
    QTest::newRow("page too large") << (pageInfo + QByteArray::fromHex("7FFFFFFF" "7FFFFFFF" "00000000" "00000000" "00" "0000")) << 0 << 0 << 0;
}

void TestJbig2::smallStreams()
{
    QFETCH(QByteArray, data);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, black);
    const Page p = decode(data);
    QCOMPARE(p.width, width);
    QCOMPARE(p.height, height);
    QCOMPARE(p.pixels.size(), qsizetype(width) * height);
    QCOMPARE(int(p.pixels.count(char(0xFF))), black);
}

void TestJbig2::bitReader()
{
    const std::uint8_t data[] = {0xA5, 0x3C, 0xFF};
    JBIG2BitReader r;
    r.Reset(data, 3);
    QCOMPARE(r.ReadBits(0), 0u);
    QCOMPARE(r.ReadBits(-1), 0u);
    QCOMPARE(r.ReadBits(3), 0x5u);           // 101
    QCOMPARE(r.ReadByte(), 0xA5);            // the partly read byte again
    QCOMPARE(r.BitPosition(), 4);            // bit position untouched
    r.Reset(data, 3);
    r.ReadBits(3);
    r.ConsumeRemainingBits();                // the other five bits of 0xA5
    QCOMPARE(r.Position(), 1);
    QCOMPARE(r.BitPosition(), 7);
    r.ConsumeRemainingBits();                // on a boundary: nothing
    QCOMPARE(r.Position(), 1);
    QCOMPARE(r.ReadBits(8), 0x3Cu);
    r.ConsumeRemainingBits();
    QCOMPARE(r.Position(), 2);
    // Past the end: 0xFF bytes, the position stays inside the buffer.
    QCOMPARE(r.ReadUInt32(), 0xFFFFFFFFu);
    QCOMPARE(r.Position(), 3);
    QVERIFY(r.IsFinished());
    QCOMPARE(r.Overrun(), std::int64_t(3));
}

void TestJbig2::segmentHeaderForms_data()
{
    // An end-of-stripe segment with the header form under test, then an MMR
    // region drawing a black 4 x 1 row: the row shows only when the header
    // was read to its last byte.
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("count field 5: five 1-byte references")
        << QByteArray::fromHex("00000001" "32" "A0" "0000000000" "01" "00000000");
    QTest::newRow("long form, 9 references: 2 retention bytes")
        << QByteArray::fromHex("00000001" "32" "E0000009" "0000" "000000000000000000" "01" "00000000");
    QTest::newRow("long form, 7 references: 1 retention byte")
        << QByteArray::fromHex("00000001" "32" "E0000007" "00" "00000000000000" "01" "00000000");
    QTest::newRow("segment 300: 2-byte references, 4-byte page")
        << QByteArray::fromHex("0000012C" "72" "40" "0000" "0001" "00000001" "00000000");
    QTest::newRow("segment 70000: 4-byte references")
        << QByteArray::fromHex("00011170" "32" "20" "00000000" "01" "00000000");
}

void TestJbig2::segmentHeaderForms()
{
    QFETCH(QByteArray, header);
    const QByteArray page = QByteArray::fromHex("00000000" "30" "00" "01" "00000013"
                                                "00000004" "00000001" "00000000" "00000000" "00" "0000");
    // Horizontal mode: white run 0, black run 4.
    const QByteArray region = QByteArray::fromHex("00000002" "26" "00" "01" "00000014"
                                                  "00000004" "00000001" "00000000" "00000000" "00" "01"
                                                  "26AC");
    const Page p = decode(page + header + region);
    QCOMPARE(p.width, 4);
    QCOMPARE(p.height, 1);
    QCOMPARE(p.pixels, QByteArray(4, char(0xFF)));
}

void TestJbig2::bitmapCombine_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QByteArray>("expected");   // destination 1100 combined with source 1010
    QTest::newRow("OR") << 0 << QByteArray("1110");
    QTest::newRow("AND") << 1 << QByteArray("1000");
    QTest::newRow("XOR") << 2 << QByteArray("0110");
    QTest::newRow("XNOR") << 3 << QByteArray("1001");
    QTest::newRow("REPLACE") << 4 << QByteArray("1010");
    QTest::newRow("unknown operator") << 5 << QByteArray("1100");
}

void TestJbig2::bitmapCombine()
{
    QFETCH(int, op);
    QFETCH(QByteArray, expected);
    JBIG2Bitmap dst(4, 1, nullptr), src(4, 1, nullptr);
    for (int x = 0; x < 4; ++x) {
        dst.SetPixel(x, 0, x < 2);
        src.SetPixel(x, 0, x % 2 == 0);
    }
    dst.Combine(src, 0, 0, op);
    QByteArray got;
    for (int x = 0; x < 4; ++x) got += dst.GetPixel(x, 0) ? '1' : '0';
    QCOMPARE(got, expected);
    for (int x = 0; x < 4; ++x) QVERIFY(dst.Data()[x] == 0x00 || dst.Data()[x] == 0xFF);
}

void TestJbig2::bitmapSliceAndExpand()
{
    // A 10 x 10 source at (5, 5) changes only the bottom-right quarter;
    // nothing wraps into the next row.
    JBIG2Bitmap dst(10, 10, nullptr), src(10, 10, nullptr);
    src.Clear(1);
    dst.Combine(src, 5, 5, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) QCOMPARE(dst.GetPixel(x, y), (x >= 5 && y >= 5) ? 1 : 0);
    // Negative placement clips the same way.
    JBIG2Bitmap left(10, 10, nullptr);
    left.Combine(src, -7, -8, 4);
    QCOMPARE(left.GetPixel(2, 1), 1);
    QCOMPARE(left.GetPixel(3, 1), 0);
    QCOMPARE(left.GetPixel(2, 2), 0);

    // GetSlice(2, 3, 4, 5) copies columns 2..5 of rows 3..7; clear outside.
    JBIG2Bitmap big(8, 8, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) big.SetPixel(x, y, (x + y) % 3 == 0);
    const auto slice = big.GetSlice(2, 3, 4, 5);
    QVERIFY(slice);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 4; ++i) QCOMPARE(slice->GetPixel(i, j), big.GetPixel(2 + i, 3 + j));
    const auto outside = big.GetSlice(6, 6, 4, 4);
    QCOMPARE(outside->GetPixel(1, 1), big.GetPixel(7, 7));
    QCOMPARE(outside->GetPixel(2, 2), 0);

    // Expand keeps the rows and fills the new ones with the value.
    JBIG2Bitmap grow(3, 2, nullptr);
    grow.SetPixel(1, 1, 1);
    QVERIFY(grow.Expand(4, 1));
    QCOMPARE(grow.Height(), 4);
    QCOMPARE(grow.GetPixel(1, 1), 1);
    QCOMPARE(grow.GetPixel(0, 1), 0);
    QCOMPARE(grow.GetPixel(2, 3), 1);
    QVERIFY(!grow.Expand(std::int64_t(1) << 40, 0));
    QCOMPARE(grow.Height(), 4);
}

void TestJbig2::stripedPageGrowsWithEveryRegion()
{
    // make-striped.py: a halftone region in the second stripe, and an end of
    // stripe at row 2199 below it.
    const Page page = decode(readAll(QStringLiteral("striped-halftone.jb2")));
    QCOMPARE(page.width, 1700);
    QCOMPARE(page.height, 2200);
    auto blackInRow = [&](int y) {
        return int(page.pixels.mid(qsizetype(y) * page.width, page.width).count(char(0xFF)));
    };
    for (int y : {0, 255, 2000, 2199}) QCOMPARE(blackInRow(y), 0);
    for (int y : {256, 1000, 1999}) QCOMPARE(blackInRow(y), 1700);
}

void TestJbig2::huffmanSymbolTableMatchesLineWalk()
{
    // Symbol ID code lengths as a text region may give them (zeros for
    // symbols never used, more codes than the lengths hold): the table
    // decoded by length gives what walking the lines gives, on random bits,
    // reading the same bits, matched or not.
    std::vector<HuffmanTableLine> lines(301);
    std::uint32_t seed = 12345;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 300; ++i) {
        lines[std::size_t(i)].rangeLow = i;
        lines[std::size_t(i)].rangeLength = 0;
        lines[std::size_t(i)].prefixLength = i % 17 == 0 ? 0 : int(4 + next() % 7);
    }
    lines[300] = HuffmanTableLine{};
    HuffmanDecoder::AssignCodes(lines.data(), 300);
    HuffmanSymbolTable table;
    table.Build(lines.data());

    QByteArray bits;
    for (int i = 0; i < 4096; ++i) bits.append(char(next() & 0xFF));
    const auto* data = reinterpret_cast<const std::uint8_t*>(bits.constData());
    JBIG2BitReader walkReader, tableReader;
    walkReader.Reset(data, std::int32_t(bits.size()));
    tableReader.Reset(data, std::int32_t(bits.size()));
    HuffmanDecoder walk(&walkReader);
    int matched = 0;
    for (int n = 0; n < 2000 && !walkReader.Exhausted(); ++n) {
        std::int32_t expected = -1, got = -1;
        int bitsRead = 0;
        const bool ok = walk.DecodeInt(lines.data(), &expected);
        QCOMPARE(table.Decode(&tableReader, &got, &bitsRead), ok);
        QCOMPARE(got, expected);
        QCOMPARE(tableReader.Position(), walkReader.Position());
        QCOMPARE(tableReader.BitPosition(), walkReader.BitPosition());
        if (ok) ++matched;
    }
    QVERIFY(matched > 100);
}

void TestJbig2::huffmanTextRegionWithLargeSymbolTable()
{
    // make-huffman-symbols.py: a Huffman symbol dictionary of 2^19 one-pixel
    // symbols and a Huffman text region drawing 16,384 of them from the upper
    // half of a symbol ID table of 19-bit codes. Finding each ID by walking
    // the table line by line took about a minute here; every pixel must be
    // the symbol its instance names.
    const Page expected = readPbm(readAll(QStringLiteral("huffman-symbols.pbm")));
    QCOMPARE(expected.width, 128);
    const Page page = decode(readAll(QStringLiteral("huffman-symbols.jb2")));
    QCOMPARE(page.width, expected.width);
    QCOMPARE(page.height, expected.height);
    QCOMPARE(countDifferences(page, expected), 0);
    const qsizetype black = page.pixels.count(char(0xFF));
    QVERIFY(black > page.pixels.size() / 4 && black < page.pixels.size() * 3 / 4);
}

QTEST_GUILESS_MAIN(TestJbig2)
#include "tst_jbig2.moc"
