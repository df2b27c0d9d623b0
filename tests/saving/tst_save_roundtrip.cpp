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

// Saves `source` as `saved` through `quillmark-inspect save` (or another
// command that writes a file, with `saveOptions`), checks the result with
// qpdf, then runs compare.py with `compareOptions` on both files. Empty when
// all passed, else what failed.
QByteArray saveAndCompare(const QString& source, const QString& saved, const QStringList& saveOptions,
                          const QStringList& compareOptions, const QString& command = QStringLiteral("save"))
{
    if (!QDir().mkpath(QStringLiteral(QUILL_TEST_TMP "/roundtrip")))
        return "no scratch folder";
    QFile::remove(saved);
    const Run s = run(QStringLiteral(QUILL_INSPECT), QStringList {command, source, saved} + saveOptions, 300000);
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
    void untouchedPicturesKeepTheirStreams_data();
    void untouchedPicturesKeepTheirStreams();
    void encryptedPicturesKeepTheirStreams_data();
    void encryptedPicturesKeepTheirStreams();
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

// Pictures the user has not touched keep their streams through a save and
// through Rotate Pages: each in its own encoding, pixel size, colour, depth
// and /Interpolate, with the same stream bytes and samples, in a file no
// larger than 1.1 times the original, and every page drawn by pdftoppm as
// the original's (turned as the pages were). The fixtures: a JPEG on a page
// that comes with /Rotate 90, Indexed and CMYK pictures, one drawn a quarter
// turn round, upside down and mirrored; pictures drawn through a form whose
// box trims them and through a clip, at fractions of a unit, and one past
// the size the window holds at full resolution; 1-, 2- and 16-bit pictures,
// a soft mask, /Interpolate; every common kind; a stencil /Mask and CIE
// spaces.
void SaveRoundTripTest::untouchedPicturesKeepTheirStreams_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("rotate");
    QTest::newRow("turned pages") << "images-turned" << "";
    QTest::newRow("turned by Rotate Pages") << "images-turned" << "1-3:90";
    QTest::newRow("half turn by Rotate Pages") << "images-turned" << "2:180";
    QTest::newRow("through clips, past the window's size") << "images-clipped" << "";
    QTest::newRow("bit depths, soft mask, interpolation") << "images-depth" << "";
    QTest::newRow("every common kind") << "images-lossless" << "";
    QTest::newRow("stencil mask, CIE spaces") << "images-fallback" << "";
}

void SaveRoundTripTest::untouchedPicturesKeepTheirStreams()
{
    QFETCH(QString, fixture);
    QFETCH(QString, rotate);
    const QString source = QStringLiteral(QUILL_TEST_DATA "/roundtrip/") + fixture + QStringLiteral(".pdf");
    const QString saved = scratchFile(QStringLiteral("kept-") + fixture + QString(rotate).replace(QLatin1Char(':'), QLatin1Char('-'))
                                      + QStringLiteral(".pdf"));
    QByteArray failed;
    if (rotate.isEmpty()) {
        failed = saveAndCompare(source, saved, {}, {QStringLiteral("--kept")});
    } else {
        // qpdf turns the original the same way for the renders.
        const QStringList turn = rotate.split(QLatin1Char(':'));
        failed = saveAndCompare(source, saved, {QStringLiteral("--rotate"), rotate},
                                {QStringLiteral("--kept"), QStringLiteral("--turn"),
                                 QLatin1Char('+') + turn[1] + QLatin1Char(':') + turn[0]},
                                QStringLiteral("pages-edit"));
    }
    QVERIFY2(failed.isEmpty(), failed.constData());
}

// An encrypted file's pictures go back into the saved file as the file had
// them, encrypted again with the saved file's key (their palettes as
// strings too): the saved file is encrypted, and qpdf reads the same
// streams, samples and pages from it as from the original.
void SaveRoundTripTest::encryptedPicturesKeepTheirStreams_data()
{
    QTest::addColumn<QStringList>("encryption");
    QTest::newRow("RC4, 128 bits") << QStringList {QStringLiteral("128"), QStringLiteral("--use-aes=n")};
    QTest::newRow("AES, 128 bits") << QStringList {QStringLiteral("128"), QStringLiteral("--use-aes=y")};
}

void SaveRoundTripTest::encryptedPicturesKeepTheirStreams()
{
    QFETCH(QStringList, encryption);
    QVERIFY(QDir().mkpath(QStringLiteral(QUILL_TEST_TMP "/roundtrip")));
    const QString name = QStringLiteral("encrypted-") + QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(' ')).remove(QLatin1Char(','));
    // An empty user password: every reader opens the file without asking.
    const QString source = scratchFile(name + QStringLiteral(".pdf"));
    QFile::remove(source);
    const Run encrypt = run(QStringLiteral("qpdf"), QStringList {QStringLiteral("--allow-weak-crypto"), QStringLiteral("--encrypt"),
                                                                 QString(), QStringLiteral("owner")}
                                                        + encryption
                                                        + QStringList {QStringLiteral("--"),
                                                                       QStringLiteral(QUILL_TEST_DATA "/roundtrip/images-lossless.pdf"),
                                                                       source});
    QVERIFY2(encrypt.exitCode == 0, encrypt.err.constData());
    const QString saved = scratchFile(name + QStringLiteral("-saved.pdf"));
    // Opened with the owner password, as a protection is written again.
    const QByteArray failed = saveAndCompare(source, saved, {QStringLiteral("--password"), QStringLiteral("owner")},
                                             {QStringLiteral("--kept")});
    QVERIFY2(failed.isEmpty(), failed.constData());
    QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--is-encrypted"), saved}).exitCode, 0);
}

QTEST_GUILESS_MAIN(SaveRoundTripTest)
#include "tst_save_roundtrip.moc"
