// CCITT fax decoding: hand-written code sequences for each coding mode and
// their edge cases (sizes, padding, errors), then ghostscript-made fixtures of every
// flavour compared bit for bit with what pdfimages decodes.

#include "codecs/CcittFaxDecoder.h"
#include "input_bounds.h"
#include "codec_oracle.h"

#include <QtTest>

namespace {

// Packed 1-bit rows of `columns` pixels with 1 for black, from the decoded
// filter output (0 for black unless BlackIs1), padding bits cleared.
QByteArray blackIsOne(const QByteArray& decoded, int columns, bool blackIs1)
{
    QByteArray out = decoded;
    const int stride = (columns + 7) / 8;
    for (qsizetype i = 0; i < out.size(); ++i) {
        uchar b = uchar(out[i]);
        if (!blackIs1) b = uchar(~b);
        if (i % stride == stride - 1 && columns % 8) b &= uchar(0xFF << (8 - columns % 8));
        out[i] = char(b);
    }
    return out;
}

} // namespace

class TestCcitt : public QObject {
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
    void sizes_data();
    void sizes();
    void oracle_data();
    void oracle();
    void badCodeKeepsRowsBefore();
};

void TestCcitt::codes_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("align");
    QTest::addColumn<bool>("blackIs1");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("expected");   // hex
    QTest::addColumn<QString>("message");       // a log line that must appear, or empty

    // Group 4: V0 rows over a white reference are white.
    QTest::newRow("g4 V0 only") << -1 << 16 << 2 << false << false << "1 1"
                                << QByteArray("ffffffff") << "";
    QTest::newRow("g4 V0 only, BlackIs1") << -1 << 16 << 2 << false << true << "1 1"
                                          << QByteArray("00000000") << "";
    QTest::newRow("g4 10 columns pad white") << -1 << 10 << 2 << false << false << "1 1"
                                             << QByteArray("ffffffff") << "";
    // H W3 B2, then V0 to the end: pixels 3-4 black.
    QTest::newRow("g4 horizontal") << -1 << 16 << 1 << false << false << "001 1000 11 1"
                                   << QByteArray("e7ff") << "";
    // Second row: V0 to b1 = 3, VR1 to 6, V0 to the end: pixels 3-5 black.
    QTest::newRow("g4 vertical") << -1 << 16 << 2 << false << false << "001 1000 11 1  1 011 1"
                                 << QByteArray("e7ffe3ff") << "";
    // Second row: pass over the black run above (a0 to b2 = 5), V0 to the end.
    QTest::newRow("g4 pass") << -1 << 16 << 2 << false << false << "001 1000 11 1  0001 1"
                             << QByteArray("e7ffffff") << "";
    // Uncompressed mode: B, W B, 5 W, leave white. The second row follows the
    // first one's changing elements with V0 codes only, so they must be right.
    QTest::newRow("g4 uncompressed") << -1 << 8 << 2 << false << false
                                     << "0000001 111  1 01 000001 0000001 0   1 1 1 1 1"
                                     << QByteArray("5f5f") << "";
    QTest::newRow("g4 byte-aligned rows") << -1 << 16 << 2 << false << false
                                          << "001 1000 11 1  1 011 1" << QByteArray("e7ffe3ff") << "";
    QTest::newRow("g4 byte-aligned rows, aligned") << -1 << 16 << 2 << true << false
                                                   << "001 1000 11 1 000000  1 011 1"
                                                   << QByteArray("e7ffe3ff") << "";
    QTest::newRow("g4 bad extension") << -1 << 8 << 1 << false << false << "0000001 000"
                                      << QByteArray("ff")
                                      << "ERROR Invalid code encountered while decoding 2D group 4 compressed data.";
    QTest::newRow("g4 invalid mode code") << -1 << 8 << 2 << false << false
                                          << "001 0111 10 1 0000000 1"
                                          << QByteArray("c7ff")
                                          << "Invalid code encountered while decoding 2D group 4 compressed data.";
    QTest::newRow("g4 EOL in white run") << -1 << 8 << 1 << false << false << "001 000000000001"
                                         << QByteArray("ff") << "EOL code word encountered in White run.";
    QTest::newRow("g4 EOL in black run") << -1 << 8 << 1 << false << false
                                         << "001 0111 000000000001" << QByteArray("ff")
                                         << "EOL code word encountered in Black run.";

    // Group 3 1-D: W2 B3 W3 per row, pixels 2-4 black.
    QTest::newRow("g3 1d") << 0 << 8 << 2 << false << false << "0111 10 1000 0111 10 1000"
                           << QByteArray("c7c7") << "";
    QTest::newRow("g3 1d with EOLs") << 0 << 8 << 2 << false << false
                                     << "000000000001 0111 10 1000 000000000001 0111 10 1000"
                                     << QByteArray("c7c7") << "";
    QTest::newRow("g3 1d fill before EOL") << 0 << 8 << 2 << false << false
                                           << "0000 000000000001 0111 10 1000 00000000000000001 0111 10 1000"
                                           << QByteArray("c7c7") << "";
    QTest::newRow("g3 1d byte-aligned") << 0 << 8 << 2 << true << false
                                        << "0111 10 1000 000000 0111 10 1000" << QByteArray("c7c7") << "";
    // Make-up plus terminating code: W64 + W0 = 64 white, then B3, W61 (make-up
    // 1664 is too long, so 61 terminating).
    QTest::newRow("g3 1d make-up") << 0 << 128 << 1 << false << false
                                   << "11011 00110101  10  00110010 1"
                                   << QByteArray("ffffffffffffffff1fffffffffffffff") << "";
    QTest::newRow("g3 1d short data") << 0 << 8 << 3 << false << false << "0111 10 1000"
                                      << QByteArray("c7ffff") << "Invalid code encountered.";
    QTest::newRow("g3 1d bad code") << 0 << 8 << 3 << false << false
                                    << "0111 10 1000  0111 00000000 1000 0111 10 1000"
                                    << QByteArray("c7ffff") << "Invalid code encountered.";

    // Group 3 2-D: EOL + tag 1 then a 1-D row, EOL + tag 0 then V0 V0 V0.
    QTest::newRow("g3 2d") << 2 << 8 << 2 << false << false
                           << "000000000001 1 0111 10 1000 000000000001 0 1 1 1"
                           << QByteArray("c7c7") << "";
    QTest::newRow("g3 2d first row 2d") << 4 << 8 << 2 << false << false
                                        << "000000000001 0 1 000000000001 0 1"
                                        << QByteArray("ffff") << "First scanline must be 1D encoded.";
    QTest::newRow("g3 2d extension invalid") << 2 << 8 << 2 << false << false
                                             << "000000000001 1 0111 10 1000 000000000001 0 0000001 111"
                                             << QByteArray("c7ff")
                                             << "Invalid code encountered while decoding 2D group 3 compressed data.";
    QTest::newRow("g3 2d EOL missing") << 2 << 8 << 2 << false << false
                                       << "000000000001 1 0111 10 1000 0111 10 1000"
                                       << QByteArray("c7c7") << "EOL not found";
}

void TestCcitt::codes()
{
    QFETCH(int, k);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(bool, align);
    QFETCH(bool, blackIs1);
    QFETCH(QString, input);
    QFETCH(QByteArray, expected);
    QFETCH(QString, message);

    oracle::LogCapture log;
    CcittParams p;
    p.k = k;
    p.columns = columns;
    p.rows = rows;
    p.encodedByteAlign = align;
    p.blackIs1 = blackIs1;
    const QByteArray out = ccittFaxDecode(bits(input), p);
    QCOMPARE(out.toHex(), expected);
    if (!message.isEmpty()) QVERIFY2(log.contains(message), qPrintable(log.lines.join('|')));
    else QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join('|')));
}

void TestCcitt::sizes_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("zero columns") << 0 << 10;
    QTest::newRow("negative rows") << 10 << -1;
    QTest::newRow("past the side bound") << int(bounds::kMaxImageSide) + 1 << 1;
    QTest::newRow("past the pixel bound") << int(bounds::kMaxImageSide) << int(bounds::kMaxImageSide);
}

// Sizes from the stream dictionary are checked before anything is allocated.
void TestCcitt::sizes()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    oracle::LogCapture log;
    CcittParams p;
    p.k = -1;
    p.columns = columns;
    p.rows = rows;
    QVERIFY(ccittFaxDecode(bits("1 1 1"), p).isEmpty());
    QVERIFY(log.contains("CcittFaxDecoder::Init"));
}

void TestCcitt::oracle_data()
{
    QTest::addColumn<QString>("file");
    for (const char* name : {"ccitt-g4", "ccitt-g3-1d", "ccitt-g3-2d", "ccitt-g4-blackis1",
                             "ccitt-g3-1d-blackis1", "ccitt-g3-1d-eol-align", "ccitt-g4-align",
                             "ccitt-g3-1d-align", "ccitt-g3-2d-align", "ccitt-g4-eol"})
        QTest::newRow(name) << QString::fromLatin1(name) + ".pdf";
}

namespace {

// Decodes the fixture's image stream from its raw bytes with the stream's
// own parameters; also returns BlackIs1.
QByteArray decodeFixture(const QString& pdf, int* columns, bool* blackIs1)
{
    const int object = oracle::imageObject(pdf);
    const QJsonObject dict = oracle::streamDict(pdf, object);
    const QJsonObject parms = dict.value("/DecodeParms").toObject();
    CcittParams p;
    p.k = parms.value("/K").toInt(0);
    p.columns = parms.value("/Columns").toInt(dict.value("/Width").toInt());
    p.rows = parms.value("/Rows").toInt(dict.value("/Height").toInt());
    p.blackIs1 = parms.value("/BlackIs1").toBool(false);
    p.encodedByteAlign = parms.value("/EncodedByteAlign").toBool(false);
    *columns = p.columns;
    *blackIs1 = p.blackIs1;
    return ccittFaxDecode(oracle::rawStream(pdf, object), p);
}

} // namespace

void TestCcitt::oracle()
{
    QFETCH(QString, file);
    const QString pdf = oracle::fixture(file);
    oracle::LogCapture log;
    int columns = 0;
    bool blackIs1 = false;
    const QByteArray ours = decodeFixture(pdf, &columns, &blackIs1);
    oracle::Image theirs;
    QVERIFY(oracle::pdfimages(pdf, QUILL_TEST_TMP, false, &theirs));
    QCOMPARE(theirs.bits, 1);
    QCOMPARE(ours.size(), theirs.samples.size());
    // The images carry no /Decode, so a decoded 0 is black whichever way the
    // data was coded; the PBM file has 1 for black.
    QCOMPARE(blackIsOne(ours, columns, false), blackIsOne(theirs.samples, columns, true));
    QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join('|')));
}

// Two bytes of a Group 4 image set to zero: decoding stops there with the
// message, the rows above are exactly pdfimages' and the rest is white.
void TestCcitt::badCodeKeepsRowsBefore()
{
    const QString pdf = oracle::fixture("ccitt-badcode.pdf");
    oracle::LogCapture log;
    int columns = 0;
    bool blackIs1 = false;
    const QByteArray decoded = decodeFixture(pdf, &columns, &blackIs1);
    const QByteArray ours = blackIsOne(decoded, columns, false);
    oracle::Image theirs;
    QVERIFY(oracle::pdfimages(pdf, QUILL_TEST_TMP, false, &theirs));
    const QByteArray reference = blackIsOne(theirs.samples, columns, true);
    QCOMPARE(ours.size(), reference.size());
    // Sixteen 0 bits read as an invalid mode code or, inside a run, as an EOL.
    QVERIFY2(log.contains("Invalid code encountered while decoding 2D group 4 compressed data.")
                 || log.contains("EOL code word encountered in"),
             qPrintable(log.lines.join('|')));

    const int stride = (columns + 7) / 8;
    const int rows = int(ours.size()) / stride;
    int same = 0;
    while (same < rows && ours.mid(same * stride, stride) == reference.mid(same * stride, stride))
        ++same;
    // The damage sits in the middle of the data, so a good part of the image
    // comes before it; from the first differing row on ours is white.
    QVERIFY2(same >= rows / 4, qPrintable(QString::number(same)));
    QVERIFY(same < rows);
    for (int y = same + 1; y < rows; ++y)
        QCOMPARE(ours.mid(y * stride, stride), QByteArray(stride, '\0'));
}

QTEST_GUILESS_MAIN(TestCcitt)
#include "tst_ccitt.moc"
