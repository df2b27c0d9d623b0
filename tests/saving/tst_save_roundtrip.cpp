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

namespace {

// Saves `source` as `saved` through `quillmark-inspect save` (with
// `saveOptions`), checks the result with qpdf, then runs compare.py with
// `compareOptions` on both files. Empty when all passed, else what failed.
QByteArray saveAndCompare(const QString& source, const QString& saved, const QStringList& saveOptions,
                          const QStringList& compareOptions)
{
    if (!QDir().mkpath(QStringLiteral(QUILL_TEST_TMP "/roundtrip")))
        return "no scratch folder";
    QFile::remove(saved);
    const Run s = run(QStringLiteral(QUILL_INSPECT), QStringList {QStringLiteral("save"), source, saved} + saveOptions,
                      300000);
    if (s.exitCode != 0)
        return "save failed: " + s.err;
    const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved});
    if (check.exitCode != 0)
        return "qpdf --check: " + check.out + check.err;
    const Run compare = run(QStringLiteral("python3"), QStringList {QStringLiteral(QUILL_TEST_DATA "/roundtrip/compare.py")}
                                                           + compareOptions + QStringList {source, saved});
    if (compare.exitCode != 0)
        return compare.out + compare.err;
    return QByteArray();
}

QString scratchFile(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/roundtrip/") + name;
}

} // namespace

class SaveRoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void documentKeepsWhatItHad_data();
    void documentKeepsWhatItHad();
    void pageRangeKeepsItsPages_data();
    void pageRangeKeepsItsPages();
    void unchangedImagesKeepTheirStreams_data();
    void unchangedImagesKeepTheirStreams();
    void unchangedPicturesStayLossless_data();
    void unchangedPicturesStayLossless();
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
    const QString source = QStringLiteral(QUILL_TEST_DATA "/roundtrip/") + fixture + QStringLiteral(".pdf");
    const QByteArray failed = saveAndCompare(source, scratchFile(fixture + QStringLiteral(".pdf")), {}, {});
    QVERIFY2(failed.isEmpty(), failed.constData());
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
    const QString source = QStringLiteral(QUILL_TEST_DATA "/roundtrip/") + fixture + QStringLiteral(".pdf");
    const QString saved = scratchFile(fixture + QLatin1Char('-') + range + QStringLiteral(".pdf"));
    const QByteArray failed = saveAndCompare(source, saved, {QStringLiteral("--pages"), range},
                                             {QStringLiteral("--pages"), range});
    QVERIFY2(failed.isEmpty(), failed.constData());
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
    const QString saved = scratchFile(QStringLiteral("images-") + QString(fixture).replace(QLatin1Char('/'), QLatin1Char('-')));
    const QByteArray failed = saveAndCompare(source, saved, {}, {QStringLiteral("--images")});
    QVERIFY2(failed.isEmpty(), failed.constData());
}

// Pictures opened and saved without an edit lose nothing: those whose
// stream a save can copy keep their pixel size, colour, bit depth and
// samples (Flate with or without a predictor, CMYK, Indexed at 8 and 4 bits,
// 1-bit gray, a stream stored without a filter, a soft mask, a JPEG, a
// picture drawn at another size than its pixels); the others (a stencil
// mask, CIE spaces) keep their pixel size and are not turned into JPEGs.
void SaveRoundTripTest::unchangedPicturesStayLossless_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("mode");
    QTest::newRow("streams a save can copy") << "images-lossless" << "--samples";
    QTest::newRow("pictures written again") << "images-fallback" << "--lossless";
}

void SaveRoundTripTest::unchangedPicturesStayLossless()
{
    QFETCH(QString, fixture);
    QFETCH(QString, mode);
    const QString source = QStringLiteral(QUILL_TEST_DATA "/roundtrip/") + fixture + QStringLiteral(".pdf");
    const QByteArray failed = saveAndCompare(source, scratchFile(fixture + QStringLiteral(".pdf")), {}, {mode});
    QVERIFY2(failed.isEmpty(), failed.constData());
}

QTEST_GUILESS_MAIN(SaveRoundTripTest)
#include "tst_save_roundtrip.moc"
