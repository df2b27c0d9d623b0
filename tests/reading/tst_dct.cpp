// DCT decoding: ghostscript-made JPEG images (RGB, gray, CMYK, damaged)
// decoded from their raw stream bytes and compared with pdfimages, which
// must agree within 1 per sample (IDCT rounding).

#include "codecs/JpegDecodeContext.h"
#include "codec_oracle.h"

#include <QtTest>

class TestDct : public QObject {
    Q_OBJECT
private slots:
    void oracle_data();
    void oracle();
    void corruptHeader();
    void notJpegPassesThrough_data();
    void notJpegPassesThrough();
};

void TestDct::oracle_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("components");
    QTest::addColumn<QString>("message");   // a log line that must appear, empty for none, "*" for any
    QTest::newRow("rgb") << "dct-rgb.pdf" << 3 << "";
    QTest::newRow("gray") << "dct-gray.pdf" << 1 << "";
    QTest::newRow("cmyk") << "dct-cmyk.pdf" << 4 << "";
    // Cut in the middle of the scan: every row still comes out.
    QTest::newRow("truncated") << "dct-truncated.pdf" << 3 << "Premature end of JPEG file";
    // Garbage in the scan decodes to garbage, the same for both readers.
    QTest::newRow("corrupt scan") << "dct-corrupt-scan.pdf" << 3 << "*";
}

void TestDct::oracle()
{
    QFETCH(QString, file);
    QFETCH(int, components);
    QFETCH(QString, message);
    const QString pdf = oracle::fixture(file);
    oracle::LogCapture log;
    const QByteArray ours = dctDecode(oracle::rawStream(pdf, oracle::imageObject(pdf)));

    oracle::Image theirs;
    QVERIFY(oracle::pdfimages(pdf, QUILL_TEST_TMP, components == 4, &theirs));
    QCOMPARE(ours.size(), qsizetype(theirs.width) * theirs.height * components);
    QByteArray reference = theirs.samples;
    if (components == 1 && theirs.components == 3) {
        // pdfimages writes gray JPEG images as PPM with equal channels.
        QByteArray gray;
        for (qsizetype i = 0; i < reference.size(); i += 3) {
            QCOMPARE(reference[i], reference[i + 1]);
            gray.append(reference[i]);
        }
        reference = gray;
    } else {
        QCOMPARE(theirs.components, components);
    }
    if (QTest::currentDataTag() == QLatin1String("truncated")) {
        // pdfimages leaves white what lies past the end of the data, where we
        // keep what the library makes of it: compare the rows it decoded, and
        // check that ours reach the full height with the library's fill (the
        // last row is a flat gray).
        const qsizetype stride = qsizetype(theirs.width) * components;
        qsizetype rows = 0;
        while (rows < theirs.height && reference.mid(rows * stride, stride) != QByteArray(stride, '\xFF'))
            ++rows;
        QVERIFY2(rows >= theirs.height / 4, qPrintable(QString::number(rows)));
        QVERIFY(rows < theirs.height);
        reference.truncate(rows * stride);
        const QByteArray last = ours.right(stride);
        QCOMPARE(last, QByteArray(stride, last[0]));
        QCOMPARE(oracle::maxDifference(ours.left(rows * stride), reference) <= 1, true);
    } else {
        const int worst = oracle::maxDifference(ours, reference);
        QVERIFY2(worst >= 0 && worst <= 1, qPrintable(QString::number(worst)));
    }
    if (message.isEmpty()) QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join('|')));
    else if (message != "*") QVERIFY2(log.contains(message), qPrintable(log.lines.join('|')));
}

// A frame header the library refuses is a fatal library error: its message
// is logged, the output stays empty and the next image decodes normally.
void TestDct::corruptHeader()
{
    const QString bad = oracle::fixture("dct-corrupt-header.pdf");
    const QString good = oracle::fixture("dct-rgb.pdf");
    oracle::LogCapture log;
    const QByteArray broken = dctDecode(oracle::rawStream(bad, oracle::imageObject(bad)));
    QVERIFY(broken.isEmpty());
    QVERIFY2(log.contains("Unsupported JPEG data precision 12"), qPrintable(log.lines.join('|')));
    QCOMPARE(dctDecode(oracle::rawStream(good, oracle::imageObject(good))).size(), 64 * 48 * 3);
}

void TestDct::notJpegPassesThrough_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("\xFF", 1);
    QTest::newRow("other start") << QByteArray("\xFF\xD9\xFF\xD8 rest", 9);
    QTest::newRow("text") << QByteArray("not a jpeg");
}

// Data that does not begin with FF D8 is left as it is.
void TestDct::notJpegPassesThrough()
{
    QFETCH(QByteArray, data);
    QCOMPARE(dctDecode(data), data);
}

QTEST_GUILESS_MAIN(TestDct)
#include "tst_dct.moc"
