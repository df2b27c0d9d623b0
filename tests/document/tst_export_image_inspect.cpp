// quillmark-inspect export-image on a file of vector paths: the pixels match
// pdftoppm at the same resolution, PNG files record that resolution, and
// tiffinfo reads every compression with the real resolution and the page
// numbers of a multi-page file.

#include "process_run.h"
#include "render_compare.h"

#include <QDir>
#include <QtEndian>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The macro is a string literal, joined to the path at compile time. The tests below rely on this
// file having exactly three pages.
const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/export/paths.pdf");

Run inspect(const QStringList& args)
{
    return run(QStringLiteral(QUILL_INSPECT), QStringList{QStringLiteral("export-image")} + args, 300000);
}

// The horizontal and vertical dots per inch of a PNG file's pHYs chunk
// (pixels per metre, unit 1); (-1, -1) without one.
QPoint pngDpi(const QString& path)
{
    // Returns (-1, -1) for an unreadable file too, so a comparison with a real resolution fails
    // instead of passing by accident.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {-1, -1};
    const QByteArray png = f.readAll();
    qsizetype at = 8;   // after the signature, chunk by chunk: length, type, data, CRC
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // The size check comes before the unit byte at offset 16 is read, so a file cut off inside
        // the chunk is not read past its end. PNG stores whole pixels per metre, so rounding is
        // needed: 150 dpi is stored as 5906, and 5906 * 0.0254 = 150.01 gives 150 again.
        if (png.mid(at + 4, 4) == "pHYs" && length == 9 && at + 17 <= png.size() && png[at + 16] == 1)
            return {qRound(qFromBigEndian<quint32>(png.constData() + at + 8) * 0.0254),
                    qRound(qFromBigEndian<quint32>(png.constData() + at + 12) * 0.0254)};
        // The 12 bytes are length, type and CRC, 4 each, which the length field leaves out. A
        // 13-byte IHDR at 8 leads to the next chunk at 33. The length is widened before the
        // addition so that a huge value ends the loop rather than wrapping round.
        at += 12 + qsizetype(length);
    }
    return {-1, -1};
}

} // namespace

class TestExportImageInspect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pixelsMatchPdftoppm_data();
    void pixelsMatchPdftoppm();
    void tiffinfoReadsEveryCompression_data();
    void tiffinfoReadsEveryCompression();
    void badUsage();
};

// A failure here keeps Qt Test from running the other tests, so a missing tool is reported once as
// a failure and not as a wrong picture later.
void TestExportImageInspect::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(), "pdftoppm (poppler-utils) missing");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("tiffinfo")).isEmpty(), "tiffinfo (libtiff-tools) missing");
}

void TestExportImageInspect::pixelsMatchPdftoppm_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("dpi");
    QTest::newRow("png 72") << QStringLiteral("png") << 72;
    QTest::newRow("png 150") << QStringLiteral("png") << 150;
    QTest::newRow("png 300") << QStringLiteral("png") << 300;
    QTest::newRow("jpg 150") << QStringLiteral("jpg") << 150;
}

void TestExportImageInspect::pixelsMatchPdftoppm()
{
    QFETCH(QString, format);
    QFETCH(int, dpi);
    QTemporaryDir dir;
    // The quality is passed for the PNG rows as well, where the command must accept it.
    const Run r = inspect({kFixture, dir.path() + "/out", "--format", format, "--dpi", QString::number(dpi),
                           "--quality", "95"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The reference is PNG for the JPEG row too, so that only our side carries compression loss.
    const Run ref = run(QStringLiteral("pdftoppm"), {"-r", QString::number(dpi), "-png", kFixture, dir.path() + "/ref"});
    QCOMPARE(ref.exitCode, 0);

    // Page sizes in points, 72 to the inch, in page order. The expected pixels are rounded, not
    // cut off: 841.89 * 300 / 72 = 3507.9 gives 3508.
    const QSizeF points[3] = {{595.276, 841.89}, {612, 792}, {400, 300}};
    for (int i = 0; i < 3; ++i) {
        // Our files are numbered from 0 and pdftoppm's from 1, so out_0 is compared with ref-1.
        // With fewer than ten pages pdftoppm adds no leading zeros.
        const QImage ours(dir.path() + QStringLiteral("/out_%1.").arg(i) + format);
        const QImage theirs(dir.path() + QStringLiteral("/ref-%1.png").arg(i + 1));
        QVERIFY(!ours.isNull() && !theirs.isNull());
        QCOMPARE(ours.size(), QSize(qRound(points[i].width() * dpi / 72), qRound(points[i].height() * dpi / 72)));
        if (format == QLatin1String("png"))
            QCOMPARE(pngDpi(dir.path() + QStringLiteral("/out_%1.png").arg(i)), QPoint(dpi, dpi));
        const PixelDifference d = compareGray(ours, theirs);
        // The mean is looked at only after this check, because it says nothing when the images
        // could not be compared.
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean < 4.0, qPrintable(QStringLiteral("page %1: mean difference %2").arg(i).arg(d.mean)));
    }
    // Fixed numbers for the A4 page, so that an error in the formula above cannot hide the same
    // error in the export.
    if (dpi == 300)
        QCOMPARE(QImage(dir.path() + "/out_0.png").size(), QSize(2480, 3508));
}

void TestExportImageInspect::tiffinfoReadsEveryCompression_data()
{
    // The index is what --compression takes; the scheme is the name tiffinfo prints for it, which
    // differs from the row's name for ZIP and the fax forms.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("LZW") << 0 << QStringLiteral("LZW");
    QTest::newRow("ZIP") << 1 << QStringLiteral("Deflate");
    QTest::newRow("CCITT FAX 3") << 2 << QStringLiteral("CCITT Group 3");
    QTest::newRow("CCITT FAX 4") << 3 << QStringLiteral("CCITT Group 4");
    QTest::newRow("JPEG") << 4 << QStringLiteral("JPEG");
}

void TestExportImageInspect::tiffinfoReadsEveryCompression()
{
    QFETCH(int, index);
    QFETCH(QString, scheme);
    QTemporaryDir dir;
    const Run r = inspect({kFixture, dir.path() + "/doc", "--format", "tif", "--dpi", "120", "--compression",
                           QString::number(index), "--multipage"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The name was given without an extension and the format as tif, yet the file ends in .tiff.
    // Listing folders and hidden files too shows that nothing else was left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("doc.tiff")});

    const Run info = run(QStringLiteral("tiffinfo"), {dir.path() + "/doc.tiff"});
    QCOMPARE(info.exitCode, 0);
    const QString text = QString::fromLatin1(info.out);
    // Each page is one TIFF directory, so every property counted below must appear three times,
    // once for each page.
    QCOMPARE(text.count(QStringLiteral("TIFF Directory at offset")), 3);
    // The line end is part of the search, so a longer scheme name that merely starts the same way
    // does not count.
    QCOMPARE(text.count(QStringLiteral("Compression Scheme: ") + scheme + QLatin1Char('\n')), 3);
    QCOMPARE(text.count(QStringLiteral("Resolution: 120, 120 pixels/inch")), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(text.contains(QStringLiteral("Page Number: %1-3").arg(i)), qPrintable(text));
    // The fax schemes hold one bit per pixel, and for these the file must declare 0 as white.
    if (index == 2 || index == 3)
        QCOMPARE(text.count(QStringLiteral("Photometric Interpretation: min-is-white")), 3);
}

void TestExportImageInspect::badUsage()
{
    QTemporaryDir dir;
    // In turn: an unknown format, a page range running backwards, a compression index one past the
    // last (4), and a range beyond the three pages. The last can only be found out from the
    // document itself, yet gives the same exit code 4.
    for (const QStringList& args : {QStringList{kFixture, dir.path() + "/x", "--format", "gif"},
                                    QStringList{kFixture, dir.path() + "/x", "--format", "png", "--pages", "3-2"},
                                    QStringList{kFixture, dir.path() + "/x", "--format", "tif", "--compression", "5"},
                                    QStringList{kFixture, dir.path() + "/x", "--format", "png", "--pages", "1-4"}})
        QCOMPARE(inspect(args).exitCode, 4);
    // An input that is not there has its own exit code, 2, although the arguments are well formed.
    QCOMPARE(inspect({dir.path() + "/missing.pdf", dir.path() + "/x", "--format", "png"}).exitCode, 2);
    // All five runs share this folder, so one check at the end shows that none of them left an
    // output file.
    QVERIFY(QDir(dir.path()).isEmpty());
}

// No GUI application is created: the tests only start processes and read images, and QImage works
// without one.
QTEST_GUILESS_MAIN(TestExportImageInspect)
#include "tst_export_image_inspect.moc"
