// What a save keeps of the document around its pages: each fixture of
// tests/data/roundtrip (made by its make.py) is opened and saved by
// `quillmark-inspect save`, and compare.py, reading both files with qpdf,
// finds the same outline entries (title, open state, target), the same
// actions per annotation, the same page labels, the original CreationDate
// with a ModDate, no AcroForm where there was none, and an XMP packet where
// the original had one.

#include "process_run.h"

#include <QDir>
#include <QtTest>

class SaveRoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void documentKeepsWhatItHad_data();
    void documentKeepsWhatItHad();
    void pageRangeKeepsItsPages_data();
    void pageRangeKeepsItsPages();
    void unchangedImagesKeepTheirStreams_data();
    void unchangedImagesKeepTheirStreams();
};

void SaveRoundTripTest::documentKeepsWhatItHad_data()
{
    QTest::addColumn<QString>("fixture");
    for (const char* name : {"outline-goto", "outline-remote", "links-named", "links-remote", "buttons",
                             "labels-roman", "labels-start", "info-dates", "xmp", "form-labels", "range-links", "mixed"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void SaveRoundTripTest::documentKeepsWhatItHad()
{
    QFETCH(QString, fixture);
    const QString data = QStringLiteral(QUILL_TEST_DATA "/roundtrip/");
    const QString source = data + fixture + QStringLiteral(".pdf");
    QVERIFY(QDir().mkpath(QStringLiteral(QUILL_TEST_TMP "/roundtrip")));
    const QString saved = QStringLiteral(QUILL_TEST_TMP "/roundtrip/") + fixture + QStringLiteral(".pdf");
    QFile::remove(saved);
    const Run s = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), source, saved}, 300000);
    QVERIFY2(s.exitCode == 0, s.err.constData());
    const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved});
    QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());
    const Run compare = run(QStringLiteral("python3"), {data + QStringLiteral("compare.py"), source, saved});
    QVERIFY2(compare.exitCode == 0, (compare.out + compare.err).constData());
}

// A page range saved alone (Extract Pages, --pages): its pages keep their
// labels and their links, GoTo targets numbered as pages of the new file.
void SaveRoundTripTest::pageRangeKeepsItsPages_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("range");
    QTest::newRow("links renumbered") << "range-links" << "2-3";
    QTest::newRow("labels from the middle") << "labels-roman" << "2-5";
    QTest::newRow("labels past the prefix") << "labels-start" << "2-4";
    QTest::newRow("mixed first pages") << "mixed" << "1-2";
}

void SaveRoundTripTest::pageRangeKeepsItsPages()
{
    QFETCH(QString, fixture);
    QFETCH(QString, range);
    const QString data = QStringLiteral(QUILL_TEST_DATA "/roundtrip/");
    const QString source = data + fixture + QStringLiteral(".pdf");
    QVERIFY(QDir().mkpath(QStringLiteral(QUILL_TEST_TMP "/roundtrip")));
    const QString saved = QStringLiteral(QUILL_TEST_TMP "/roundtrip/") + fixture + QLatin1Char('-') + range
                          + QStringLiteral(".pdf");
    QFile::remove(saved);
    const Run s = run(QStringLiteral(QUILL_INSPECT),
                      {QStringLiteral("save"), source, saved, QStringLiteral("--pages"), range}, 300000);
    QVERIFY2(s.exitCode == 0, s.err.constData());
    const Run compare = run(QStringLiteral("python3"), {data + QStringLiteral("compare.py"), QStringLiteral("--pages"),
                                                        range, source, saved});
    QVERIFY2(compare.exitCode == 0, (compare.out + compare.err).constData());
}

// Images opened and saved without an edit go back as the file held them:
// the same encoded bytes (no second JPEG pass) and the same colour space
// (an ICC profile stays), also when the file drew the image upside down.
void SaveRoundTripTest::unchangedImagesKeepTheirStreams_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("JPEG, RGB") << "codecs/dct-rgb.pdf";
    QTest::newRow("JPEG, gray") << "codecs/dct-gray.pdf";
    QTest::newRow("JPEG, CMYK") << "codecs/dct-cmyk.pdf";
    QTest::newRow("JPEG, ICC profile") << "roundtrip/images-icc.pdf";
    QTest::newRow("JPEG upside down, Flate gray") << "roundtrip/images-flipped.pdf";
}

void SaveRoundTripTest::unchangedImagesKeepTheirStreams()
{
    QFETCH(QString, fixture);
    const QString source = QStringLiteral(QUILL_TEST_DATA "/") + fixture;
    QVERIFY(QDir().mkpath(QStringLiteral(QUILL_TEST_TMP "/roundtrip")));
    const QString saved = QStringLiteral(QUILL_TEST_TMP "/roundtrip/images-") + QString(fixture).replace(QLatin1Char('/'), QLatin1Char('-'));
    QFile::remove(saved);
    const Run s = run(QStringLiteral(QUILL_INSPECT), {QStringLiteral("save"), source, saved}, 300000);
    QVERIFY2(s.exitCode == 0, s.err.constData());
    const Run compare = run(QStringLiteral("python3"), {QStringLiteral(QUILL_TEST_DATA "/roundtrip/compare.py"),
                                                        QStringLiteral("--images"), source, saved});
    QVERIFY2(compare.exitCode == 0, (compare.out + compare.err).constData());
}

QTEST_GUILESS_MAIN(SaveRoundTripTest)
#include "tst_save_roundtrip.moc"
