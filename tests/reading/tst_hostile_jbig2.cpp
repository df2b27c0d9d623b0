// JBIG2 decoder on hostile input: hand-made streams for each bound and
// guard (sizes past the bounds, references to the wrong kind of segment,
// gray values without a pattern, coded data that ends or makes no
// progress), then a few hundred deterministic truncations and bit flips of
// the test suite. Every case must end with a page (possibly partial or
// default-filled) or none, never a crash, a hang or an unbounded allocation.

#include <QFile>
#include <QtTest>

#include "jbig2/JBIG2Decoder.h"

namespace {

QByteArray readData(const QString& name)
{
    QFile f(QStringLiteral(QUILL_TEST_DATA "/jbig2/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return b;
}

QByteArray be16(quint16 v)
{
    QByteArray b(2, 0);
    b[0] = char(v >> 8);
    b[1] = char(v & 0xFF);
    return b;
}

// Bits written as text ("0101"), packed most significant first, zero padded.
QByteArray bits(const QString& text)
{
    QByteArray b((text.size() + 7) / 8, 0);
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('1')) b[i / 8] = char(quint8(b[i / 8]) | (0x80 >> (i % 8)));
    return b;
}

// One segment of the embedded organisation (short-form header, page 1).
QByteArray segment(quint32 number, int type, const QList<int>& refs, const QByteArray& data,
                   quint32 length = 0xFFFFFFFE)
{
    QByteArray s = be32(number);
    s += char(type);
    s += char(refs.size() << 5);
    for (int r : refs) s += char(r);
    s += char(1);
    s += be32(length == 0xFFFFFFFE ? quint32(data.size()) : length);
    return s + data;
}

QByteArray pageInfo(quint32 width, quint32 height, int flags = 0, quint16 striping = 0)
{
    return segment(0, 48, {}, be32(width) + be32(height) + be32(0) + be32(0) + char(flags) + be16(striping));
}

QByteArray regionInfo(quint32 w, quint32 h, quint32 x, quint32 y)
{
    return be32(w) + be32(h) + be32(x) + be32(y) + char(0);
}

const QString kEofb = QStringLiteral("000000000001000000000001");

// Pattern dictionary of three 1 x 1 patterns, only pattern 2 black (MMR).
QByteArray patternDictionary(quint32 grayMax = 2)
{
    return segment(1, 16, {}, QByteArray(1, char(0x01)) + char(1) + char(1) + be32(grayMax) + bits("0101"));
}

// 1 x 1 halftone over a 1 x 1 grid whose two MMR bitplanes (most
// significant first, Gray-coded) are `msb` and `lsb`.
QByteArray halftone(const QList<int>& refs, bool msb, bool lsb, quint32 gridW = 1, quint32 gridH = 1)
{
    auto plane = [](bool black) { return bits((black ? QStringLiteral("0101") : QStringLiteral("1")) + kEofb); };
    return segment(2, 22, refs,
                   regionInfo(1, 1, 0, 0) + char(0x01) + be32(gridW) + be32(gridH) + be32(0) + be32(0) +
                       be16(0x100) + be16(0) + plane(msb) + plane(lsb));
}

struct Result {
    int width = 0;
    int height = 0;
    qsizetype size = 0;
    qsizetype black = 0;
};

Result decode(const QByteArray& data, const QByteArray& globals = {})
{
    JBIG2Decoder d;
    d.Decode(reinterpret_cast<const std::uint8_t*>(data.constData()), std::int32_t(data.size()),
             globals.isEmpty() ? nullptr : reinterpret_cast<const std::uint8_t*>(globals.constData()),
             std::int32_t(globals.size()));
    Result r;
    r.width = d.GetPageWidth();
    r.height = d.GetPageHeight();
    r.size = d.GetPageBitmapSize();
    if (r.size > 0) {
        const std::uint8_t* p = d.GetPageBitmap();
        for (qsizetype i = 0; i < r.size; ++i)
            if (p[i] == 0xFF) ++r.black;
    }
    return r;
}

} // namespace

class TestHostileJbig2 : public QObject {
    Q_OBJECT

private slots:
    void crafted_data();
    void crafted();
    void mutations_data();
    void mutations();
    void refusedSizesReportedOnce();
};

void TestHostileJbig2::crafted_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("black");   // -1: not checked

    const QByteArray page1 = pageInfo(1, 1);
    QTest::newRow("halftone draws pattern of gray 2")
        << (page1 + patternDictionary() + halftone({1}, true, true)) << 1 << 1 << 1;
    QTest::newRow("gray value past the pattern count draws nothing")
        << (page1 + patternDictionary() + halftone({1}, true, false)) << 1 << 1 << 0;
    QTest::newRow("halftone refers to a page, not a pattern dictionary")
        << (page1 + patternDictionary() + halftone({0}, true, true)) << 1 << 1 << 0;
    QTest::newRow("halftone refers to nothing")
        << (page1 + patternDictionary() + halftone({}, true, true)) << 1 << 1 << 0;
    QTest::newRow("GRAYMAX past the bound")
        << (page1 + patternDictionary(0xFFFFFFFF) + halftone({1}, true, true)) << 1 << 1 << 0;
    QTest::newRow("halftone grid past the bound")
        << (page1 + patternDictionary() + halftone({1}, true, true, 0x10000, 0x10000)) << 1 << 1 << 0;
    QTest::newRow("halftone grid past the cell bound")
        << (page1 + patternDictionary() + halftone({1}, true, true, 0x1001, 0x1000)) << 1 << 1 << 0;

    QTest::newRow("page product past 32 bits") << pageInfo(0x10000, 0x8001) << 0 << 0 << 0;

    // Striped page of unknown height (stripes of 2 rows), MMR region of two
    // white rows at y = 3: the page grows to 5 rows.
    const QByteArray striped = pageInfo(4, 0xFFFFFFFF, 0, 0x8002);
    QTest::newRow("striped page grows")
        << (striped + segment(1, 38, {}, regionInfo(4, 2, 0, 3) + char(0x01) + bits("11"))) << 4 << 5 << 0;
    QTest::newRow("striped page growth past the bound")
        << (striped + segment(1, 38, {}, regionInfo(4, 2, 0, 0x7FFFFFF0) + char(0x01) + bits("11"))) << 4 << 2 << 0;

    // Long-form referred-to count of 2^29 - 1: the header is refused, the
    // page before it stays.
    QTest::newRow("long-form referred-to count")
        << (pageInfo(3, 2, 0x04) + be32(1) + char(36) + QByteArray::fromHex("FFFFFFFF") + QByteArray(64, 0))
        << 3 << 2 << 6;

    // Unknown data length without the end marker: the search stops at the
    // end of the data.
    QTest::newRow("unknown length without end marker")
        << (pageInfo(8, 8) + segment(1, 38, {}, regionInfo(8, 8, 0, 0) + char(0x06) + QByteArray(2, 0) + QByteArray(40, char(0x5A)), 0xFFFFFFFF))
        << 8 << 8 << -1;

    // MMR data whose mode code is none: decoding stops with a message.
    QTest::newRow("MMR code without progress")
        << (pageInfo(8, 2) + segment(1, 38, {}, regionInfo(8, 2, 0, 0) + char(0x01) + QByteArray(3, 0))) << 8 << 2 << 0;

    // A text region that claims 2^24 - 1 instances and has no data.
    QTest::newRow("instances without data")
        << (pageInfo(8, 8) + segment(1, 6, {}, regionInfo(8, 8, 0, 0) + be16(0) + be32(0x00FFFFFF))) << 8 << 8 << 0;
    QTest::newRow("instances past the bound")
        << (pageInfo(8, 8) + segment(1, 6, {}, regionInfo(8, 8, 0, 0) + be16(0) + be32(0xFFFFFFFF))) << 8 << 8 << 0;

    // Symbol dictionaries: new and exported counts past the bound, and an
    // export run longer than the symbols (Huffman coded: one 1 x 1 black
    // symbol, runs 0 and 5 with SDNUMEXSYMS 0).
    QTest::newRow("symbol count past the bound")
        << (pageInfo(8, 8) + segment(1, 0, {}, be16(0x0001) + be32(0xFFFFFFFF) + be32(0xFFFFFFFF))) << 8 << 8 << 0;
    QTest::newRow("export run past SDNUMEXSYMS")
        << (pageInfo(8, 8) + segment(1, 0, {}, be16(0x0001) + be32(0) + be32(1) + bits("0" "10" "111111" "00000") + char(0x80) + bits("000000" "0101")))
        << 8 << 8 << 0;
    // Width delta -5 (table B.3) from width 0: a symbol of negative width is
    // refused and the dictionary goes on to its export runs.
    QTest::newRow("symbol of negative width")
        << (pageInfo(8, 8) + segment(1, 0, {}, be16(0x0011) + be32(1) + be32(1) + bits("0" "1111111011111011" "111110" "00000") + bits("000000" "00001")))
        << 8 << 8 << 0;
}

namespace {
QStringList g_lines;
void collectLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_lines << message;
}
} // namespace

// A symbol dictionary (found by fuzzing) whose arithmetic-coded data runs
// out at once: the padding decodes to 262,143 symbols of impossible sizes.
// Each is refused, the first one in one log line (one line each took most
// of the decoding's time).
void TestHostileJbig2::refusedSizesReportedOnce()
{
    QFile f(QStringLiteral(QUILL_TEST_DATA "/../../fuzz/regressions/codecs/jbig2-symbols-from-padding.bin"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll().mid(1);   // the fuzz body's first byte picks the codec
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectLine);
    decode(data);
    qInstallMessageHandler(previous);
    int refused = 0;
    for (const QString& line : g_lines)
        refused += line.contains(QLatin1String("out of bounds")) ? 1 : 0;
    QCOMPARE(refused, 1);
    QVERIFY2(g_lines.size() < 20, qPrintable(QString::number(g_lines.size())));
}

void TestHostileJbig2::crafted()
{
    QFETCH(QByteArray, data);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, black);
    const Result r = decode(data);
    QCOMPARE(r.width, width);
    QCOMPARE(r.height, height);
    QCOMPARE(r.size, qsizetype(width) * height);
    if (black >= 0) QCOMPARE(r.black, qsizetype(black));
}

void TestHostileJbig2::mutations_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("globals");
    QTest::addColumn<int>("flips");
    // Streams that decode quickly, one per coding feature; the generic-region
    // pages are large, so they get fewer flips.
    QTest::newRow("042_3 MMR") << "042_3.jb2" << QString() << 10;
    QTest::newRow("042_8 TPGDON") << "042_8.jb2" << QString() << 6;
    QTest::newRow("042_10 symbols") << "042_10.jb2" << QString() << 20;
    QTest::newRow("042_11 Huffman symbols") << "042_11.jb2" << QString() << 16;
    QTest::newRow("042_12 refinement") << "042_12.jb2" << QString() << 10;
    QTest::newRow("042_13 aggregation") << "042_13.jb2" << QString() << 8;
    QTest::newRow("042_14 aggregation Huffman") << "042_14.jb2" << QString() << 8;
    QTest::newRow("042_19 transposed") << "042_19.jb2" << QString() << 10;
    QTest::newRow("042_24 TPGRON") << "042_24.jb2" << QString() << 8;
    QTest::newRow("amb_1 halftone") << "amb_1.jb2" << QString() << 20;
    QTest::newRow("amb_2 halftone MMR") << "amb_2.jb2" << QString() << 20;
    QTest::newRow("042_10 embedded with globals") << "042_10.page.jb2" << "042_10.globals.jb2" << 12;
}

void TestHostileJbig2::mutations()
{
    QFETCH(QString, file);
    QFETCH(QString, globals);
    QFETCH(int, flips);
    const QByteArray original = readData(file);
    const QByteArray globalData = globals.isEmpty() ? QByteArray() : readData(globals);
    QVERIFY(!original.isEmpty());
    quint32 seed = quint32(qHash(file));
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto check = [&](const QByteArray& data, const QByteArray& g, const char* what, qsizetype at) {
        const Result r = decode(data, g);
        QVERIFY2(r.size == qsizetype(r.width) * r.height,
                 qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(what)).arg(at)));
    };
    // Truncations: through the headers byte by byte, then spread over the data.
    for (qsizetype n = 0; n < qMin<qsizetype>(original.size(), 48); n += 6)
        check(original.left(n), globalData, "truncated", n);
    for (int k = 1; k < 5; ++k) {
        const qsizetype n = original.size() * k / 5;
        check(original.left(n), globalData, "truncated", n);
    }
    // Bit flips: half within the first 200 bytes (headers, region and
    // dictionary fields), half anywhere.
    for (int i = 0; i < flips; ++i) {
        QByteArray data = original;
        const qsizetype span = (i % 2 == 0) ? qMin<qsizetype>(200, data.size()) : data.size();
        const qsizetype at = qsizetype(next() % quint32(span));
        data[at] = char(quint8(data[at]) ^ (1 << (next() % 8)));
        if (i % 5 == 4) {
            // Now and then a whole size field set to all ones.
            const qsizetype at2 = qsizetype(next() % quint32(qMin<qsizetype>(200, data.size())));
            for (qsizetype k = at2; k < qMin(at2 + 4, data.size()); ++k) data[k] = char(0xFF);
        }
        check(data, globalData, "flipped", at);
    }
    if (!globalData.isEmpty()) {
        // The globals mutated instead of the page.
        for (int i = 0; i < flips / 2; ++i) {
            QByteArray g = globalData;
            const qsizetype at = qsizetype(next() % quint32(qMin<qsizetype>(200, g.size())));
            g[at] = char(quint8(g[at]) ^ (1 << (next() % 8)));
            check(original, g, "globals flipped", at);
        }
        check(original, globalData.left(globalData.size() / 2), "globals truncated", globalData.size() / 2);
    }
}

QTEST_GUILESS_MAIN(TestHostileJbig2)
#include "tst_hostile_jbig2.moc"
