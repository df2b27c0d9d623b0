// Hostile input for the DCT and CCITT decoders: crafted sizes, damaged and
// random data, and code sequences that do not advance. Every case must end
// quickly with bounded memory and a well-formed result; this test also runs
// under AddressSanitizer and UndefinedBehaviorSanitizer.

#include "codecs/CcittFaxDecoder.h"
#include "codecs/JpegDecodeContext.h"
#include "codec_oracle.h"
#include "input_bounds.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// `prefix` once, then `pattern` `times` times, as bits ("0101 1"), most
// significant first, zero-padded to whole bytes.
QByteArray repeatBits(const QString& prefix, const QString& pattern, int times)
{
    QString one = pattern;
    one.remove(' ');
    QString all = prefix;
    all.remove(' ');
    all.reserve(all.size() + one.size() * times);
    for (int i = 0; i < times; ++i) all += one;
    QByteArray out((all.size() + 7) / 8, '\0');
    for (int i = 0; i < all.size(); ++i)
        if (all[i] == '1') out[i / 8] = char(uchar(out[i / 8]) | (0x80 >> (i % 8)));
    return out;
}

// A small JPEG written with libjpeg: progressive RGB, or (for 2 components)
// a sequential file in no named colour space.
QByteArray writeJpeg(int components, bool progressive)
{
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = 32;
    c.image_height = 16;
    c.input_components = components;
    c.in_color_space = components == 3 ? JCS_RGB : JCS_UNKNOWN;
    jpeg_set_defaults(&c);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(std::size_t(32 * components));
    while (c.next_scanline < c.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = JSAMPLE((i * 7 + c.next_scanline * 5) & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

QByteArray jpegFixture()
{
    const QString pdf = oracle::fixture("dct-rgb.pdf");
    return oracle::rawStream(pdf, oracle::imageObject(pdf));
}

} // namespace

class TestHostileCodecs : public QObject {
    Q_OBJECT
private slots:
    void jpegHugeFrame();
    void jpegEveryPrefix();
    void jpegRepeatedScans_data();
    void jpegRepeatedScans();
    void jpegTwoComponents();
    void jpegMutations();
    void ccittNoProgress_data();
    void ccittNoProgress();
    void ccittRandom_data();
    void ccittRandom();
};

// A frame header claiming 65000 x 65000 pixels is refused before the
// library allocates anything for it.
void TestHostileCodecs::jpegHugeFrame()
{
    QByteArray jpeg = jpegFixture();
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    QVERIFY(sof > 0);
    jpeg[sof + 5] = char(0xFD);   // height 0xFDE8
    jpeg[sof + 6] = char(0xE8);
    jpeg[sof + 7] = char(0xFD);   // width 0xFDE8
    jpeg[sof + 8] = char(0xE8);
    oracle::LogCapture log;
    QVERIFY(dctDecode(jpeg).isEmpty());
    QVERIFY(log.contains("JpegDecodeContext::Run: image too large"));
}

// Cut anywhere: empty while the headers are incomplete, the full image once
// the scan has begun.
void TestHostileCodecs::jpegEveryPrefix()
{
    const QByteArray jpeg = jpegFixture();
    const qsizetype scan = jpeg.lastIndexOf("\xFF\xDA");
    QVERIFY(scan > 0);
    oracle::LogCapture log;
    for (qsizetype n = 2; n < jpeg.size(); ++n) {
        const qsizetype size = dctDecode(jpeg.left(n)).size();
        if (n > scan + 14) QCOMPARE(size, qsizetype(64 * 48 * 3));
        else QVERIFY(size == 0 || size == 64 * 48 * 3);
    }
}

void TestHostileCodecs::jpegRepeatedScans_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("a few") << 10 << true;
    QTest::newRow("past the scan bound") << bounds::kMaxJpegScans + 10 << false;
}

// A progressive file whose last scan is repeated: a few copies only cost
// warnings (and refine the picture again), past the bound the decoding is
// refused.
void TestHostileCodecs::jpegRepeatedScans()
{
    QFETCH(int, copies);
    QFETCH(bool, decoded);
    const QByteArray jpeg = writeJpeg(3, true);
    const qsizetype lastScan = jpeg.lastIndexOf("\xFF\xDA");
    QVERIFY(lastScan > 0 && jpeg.endsWith("\xFF\xD9"));
    const QByteArray scan = jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);
    QByteArray crafted = jpeg.left(jpeg.size() - 2);
    for (int i = 0; i < copies; ++i) crafted += scan;
    crafted += "\xFF\xD9";
    oracle::LogCapture log;
    const QByteArray out = dctDecode(crafted);
    if (decoded) {
        QCOMPARE(out.size(), qsizetype(32 * 16 * 3));
    } else {
        QVERIFY(out.isEmpty());
        QVERIFY(log.contains("JpegDecodeContext::Run: too many scans"));
    }
}

// Two components have no output colour space: message, no samples.
void TestHostileCodecs::jpegTwoComponents()
{
    oracle::LogCapture log;
    QVERIFY(dctDecode(writeJpeg(2, false)).isEmpty());
    QVERIFY(log.contains("ERROR jpeg colors ??? "));
}

// Random byte changes: whatever the library makes of them, the call returns.
void TestHostileCodecs::jpegMutations()
{
    const QByteArray jpeg = jpegFixture();
    QRandomGenerator rng(20261214);
    oracle::LogCapture log;
    for (int i = 0; i < 400; ++i) {
        QByteArray m = jpeg;
        const int changes = 1 + int(rng.bounded(8));
        for (int c = 0; c < changes; ++c)
            m[2 + qsizetype(rng.bounded(quint32(m.size() - 2)))] = char(rng.bounded(256));
        const QByteArray out = dctDecode(m);
        QVERIFY(out.size() <= qsizetype(bounds::kMaxImageSamples));
    }
}

void TestHostileCodecs::ccittNoProgress_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    // VL3 right at the row start would put a1 left of a0.
    QTest::newRow("g4 a1 left of a0") << -1 << 64 << 4 << repeatBits("", "0000010", 100)
                                      << "Invalid code encountered while decoding 2D group 4 compressed data.";
    // Horizontal mode with two empty runs never moves a0.
    QTest::newRow("g4 empty horizontal runs") << -1 << 8 << 4
                                              << repeatBits("", "001 00110101 0000110111", 5000)
                                              << "Invalid code encountered while decoding 2D group 4 compressed data.";
    QTest::newRow("g3 2d empty horizontal runs")
        << 1 << 8 << 4
        << repeatBits("000000000001 1 0111 10 1000  000000000001 0", "001 00110101 0000110111", 5000)
        << "Invalid code encountered while decoding 2D group 3 compressed data.";
    // Uncompressed mode writing far past the row end.
    QTest::newRow("g4 endless uncompressed") << -1 << 16 << 2 << repeatBits("0000001111", "1", 100000)
                                             << "Invalid code encountered while decoding 2D group 4 compressed data.";
    // A million make-up codes of 2560 would overflow a plain int sum.
    QTest::newRow("g3 1d endless make-up") << 0 << 100 << 2 << repeatBits("", "000000011111", 1000000)
                                           << "Invalid code encountered.";
    // Zero-length runs in a 1-D row record changing elements without moving.
    QTest::newRow("g3 1d empty runs") << 0 << 8 << 2 << repeatBits("", "00110101 0000110111", 5000)
                                      << "Invalid code encountered.";
    // No EOL anywhere in 2-D data with many rows.
    QTest::newRow("g3 2d without EOLs") << 4 << 1728 << 100000 << repeatBits("", "1", 400000)
                                        << "EOL not found";
    // Invalid code on every 1-D row.
    QTest::newRow("g3 1d all zero") << 0 << 1728 << 100000 << QByteArray(100000, '\0')
                                    << "Invalid code encountered.";
}

void TestHostileCodecs::ccittNoProgress()
{
    QFETCH(int, k);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    oracle::LogCapture log;
    CcittParams p;
    p.k = k;
    p.columns = columns;
    p.rows = rows;
    const QByteArray out = ccittFaxDecode(data, p);
    QCOMPARE(out.size(), qsizetype((columns + 7) / 8) * rows);
    QVERIFY2(log.contains(message), qPrintable(log.lines.mid(0, 5).join('|')));
    // Every error is reported once, not once per row.
    QVERIFY2(log.lines.size() <= 3, qPrintable(QString::number(log.lines.size())));
}

void TestHostileCodecs::ccittRandom_data()
{
    QTest::addColumn<int>("k");
    QTest::newRow("g4") << -1;
    QTest::newRow("g3 1d") << 0;
    QTest::newRow("g3 2d") << 3;
}

// Random data at random sizes and flags always yields the full bitmap.
void TestHostileCodecs::ccittRandom()
{
    QFETCH(int, k);
    QRandomGenerator rng(quint32(1000 + k));
    oracle::LogCapture log;
    for (int i = 0; i < 300; ++i) {
        CcittParams p;
        p.k = k;
        p.columns = 1 + int(rng.bounded(3000));
        p.rows = 1 + int(rng.bounded(300));
        p.encodedByteAlign = rng.bounded(2);
        p.blackIs1 = rng.bounded(2);
        QByteArray data(qsizetype(rng.bounded(4000)), '\0');
        for (char& c : data) c = char(rng.bounded(256));
        const QByteArray out = ccittFaxDecode(data, p);
        QCOMPARE(out.size(), qsizetype((p.columns + 7) / 8) * p.rows);
    }
}

QTEST_GUILESS_MAIN(TestHostileCodecs)
#include "tst_hostile_codecs.moc"
