// The document's image export: file names, pixel sizes (points x dpi / 72),
// pixels, TIFF tags and pages, the fax palette, and what is left on disk.

#include "DocPage.h"
#include "Document.h"
#include "PageImageExport.h"
#include "PageTiffJoin.h"

#include "../imageformats/tiff_read.h"

#include <QDir>
#include <QImage>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Page sizes in points: A4, US Letter and a small landscape strip.
const QSizeF kSizes[3] = {{595.276, 841.89}, {612, 792}, {200, 100}};

// Each page: white, with a black square of 40 points at (20, 20) and, on
// the first page, a red band across the bottom.
struct ThreePages {
    // Built before the constructor body runs, so the loop below can add pages to it straight away.
    // Exports borrow this document by reference, so the struct has to outlive them.
    Document doc {nullptr, 600, 800, QString()};
    ThreePages()
    {
        // The loop counter is both the page's place in the document and the last argument of
        // addPathShape, which puts the square on the page just added. The square ends at 60
        // points, so it fits even on the 100 point high strip.
        for (int i = 0; i < 3; ++i) {
            doc.addPage(kSizes[i].width(), kSizes[i].height(), 0, 0, float(kSizes[i].width()),
                        float(kSizes[i].height()));
            QPainterPath square;
            square.addRect(20, 20, 40, 40);
            doc.model()->addPathShape(nullptr, 1, -1, square, QPainterPath(), QBrush(Qt::black), QPen(Qt::NoPen), i);
        }
        // The band covers 800 to 841 points down the A4 page, which is 841.89 high. The export
        // tests sample it at (300, 820).
        QPainterPath band;
        band.addRect(0, 800, 595, 41);
        doc.model()->addPathShape(nullptr, 1, -1, band, QPainterPath(), QBrush(Qt::red), QPen(Qt::NoPen), 0);
    }
};

// Expected size in pixels, rounded to nearest: A4 at 150 dpi gives 1240.16 by 1753.94, so 1240 by
// 1754. Truncating would make the height one pixel short.
int pixels(double points, int dpi)
{
    return qRound(points * dpi / 72.0);
}

// Lists folders and hidden files too, so a temporary file or folder left behind by an export makes
// the comparison fail. The list is sorted, and expected lists must be written in the same order.
QStringList entries(const QString& dir)
{
    QStringList list = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

// The export as the window runs it: pages drawn as the page views paint them.
ImageExportResult exportPages(Document& doc, const QString& base, const QString& format, int first, int last,
                              double zoom, int compression, int quality, int dpi, bool multiPage)
{
    // Zoom and dpi travel separately, and callers here keep zoom equal to dpi / 72. The page
    // numbers first and last count from 1, while the file names count from 0.
    return savePageImages([&doc](int index, double z) { return doc.pageImageAtZoom(index, z); }, base, format,
                          first, last, zoom, compression, quality, dpi, multiPage);
}

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails instead
// of stopping the run.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test builds its own document and temporary folder, so no test depends on files of another
// or on the order they run in. QtTest pairs a slot with the one of the same name ending in _data
// and runs it once for each row.
class TestImageExport : public QObject {
    Q_OBJECT
private slots:
    void pixelSizesNamesAndPixels_data();
    void pixelSizesNamesAndPixels();
    void multiPageTiff_data();
    void multiPageTiff();
    void faxPagesKeepAWhiteBackground_data();
    void faxPagesKeepAWhiteBackground();
    void onePageTiffsAndUnknownFormats();
    void failuresAreReported();
    void missingFolderIsNamed_data();
    void missingFolderIsNamed();
};

void TestImageExport::pixelSizesNamesAndPixels_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("dpi");
    for (int dpi : {72, 150, 300}) {
        QTest::newRow(qPrintable(QStringLiteral("png %1").arg(dpi))) << QStringLiteral("png") << dpi;
        QTest::newRow(qPrintable(QStringLiteral("jpg %1").arg(dpi))) << QStringLiteral("jpg") << dpi;
    }
    QTest::newRow("bmp 96") << QStringLiteral("bmp") << 96;
    QTest::newRow("bmp 150") << QStringLiteral("bmp") << 150;
}

void TestImageExport::pixelSizesNamesAndPixels()
{
    QFETCH(QString, format);
    QFETCH(int, dpi);
    ThreePages t;
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/doc");
    // Pages 1 to 3 become doc_0 to doc_2. The last argument is false, so each page gets a file of
    // its own.
    const ImageExportResult r = exportPages(t.doc, base, format, 1, 3, dpi / 72.0, 0, 90, dpi, false);
    QVERIFY(r.ok());
    QCOMPARE(entries(dir.path()), QStringList({"doc_0." + format, "doc_1." + format, "doc_2." + format}));

    for (int i = 0; i < 3; ++i) {
        const QString file = base + QStringLiteral("_%1.").arg(i) + format;
        if (format == QLatin1String("jpg"))
            QVERIFY(readAll(file).startsWith("\xff\xd8"));
        const QImage image(file);
        if (format != QLatin1String("jpg")) {   // the file's own resolution is the export's
            // QImage keeps resolution in whole dots per metre, hence the rounding: 96 dpi is
            // 3779.5, stored as 3780.
            QCOMPARE(image.dotsPerMeterX(), qRound(dpi / 0.0254));
            QCOMPARE(image.dotsPerMeterY(), qRound(dpi / 0.0254));
        }
        QCOMPARE(image.width(), pixels(kSizes[i].width(), dpi));
        QCOMPARE(image.height(), pixels(kSizes[i].height(), dpi));
        // Points scale to pixels by s, so one set of page positions serves every resolution: 40
        // points is pixel 83 at 150 dpi. The grey limits of 40 and 215 leave room for JPEG's
        // losses.
        const double s = dpi / 72.0;
        QVERIFY(qGray(image.pixel(int(40 * s), int(40 * s))) < 40);          // inside the square
        QVERIFY(qGray(image.pixel(int(80 * s), int(40 * s))) > 215);         // beside it
        if (i == 0) {
            const QRgb band = image.pixel(int(300 * s), int(820 * s));
            QVERIFY(qRed(band) > 200 && qGreen(band) < 50 && qBlue(band) < 50);
        }
    }
    // Literal A4 numbers check the size without going through pixels(), so a mistake in that
    // helper cannot hide a wrong export.
    if (dpi == 300)
        QCOMPARE(QImage(base + "_0." + format).size(), QSize(2480, 3508));

    // A range writes only its pages, named by their index in the document.
    QTemporaryDir part;
    QVERIFY(exportPages(t.doc, part.path() + "/p", format, 2, 3, 1.0, 0, 90, 72, false).ok());
    QCOMPARE(entries(part.path()), QStringList({"p_1." + format, "p_2." + format}));
}

void TestImageExport::multiPageTiff_data()
{
    // The index is the export's compression choice, and the code is what the written file must
    // carry in its compression tag. An index outside the list, here 7, has to fall back to LZW.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    QTest::newRow("LZW") << 0 << 5;
    QTest::newRow("ZIP") << 1 << 32946;
    QTest::newRow("CCITT FAX 3") << 2 << 3;
    QTest::newRow("CCITT FAX 4") << 3 << 4;
    QTest::newRow("JPEG") << 4 << 7;
    QTest::newRow("unknown index as LZW") << 7 << 5;
}

void TestImageExport::multiPageTiff()
{
    QFETCH(int, index);
    QFETCH(int, code);
    ThreePages t;
    QTemporaryDir dir;
    // The user's own file of a page file's name must survive.
    const QString mine = dir.path() + QStringLiteral("/doc_0.bmp");
    { QFile f(mine); f.open(QIODevice::WriteOnly); f.write("mine"); }

    // Two exports in one run: each numbers its pages from 0.
    for (const QString name : {QStringLiteral("doc"), QStringLiteral("again")}) {
        const ImageExportResult r = exportPages(t.doc, dir.path() + "/" + name, QStringLiteral("tif"), 1, 3,
                                                      150 / 72.0, index, 80, 150, true);
        QVERIFY(r.ok());
        // The format asked for is tif, but the joined file ends in .tiff. Single page files keep
        // .tif.
        const QVector<TiffPage> pages = readTiff(dir.path() + "/" + name + ".tiff");
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(int(pages[i].compression), code);
            QCOMPARE(int(pages[i].width), pixels(kSizes[i].width(), 150));
            QCOMPARE(int(pages[i].length), pixels(kSizes[i].height(), 150));
            QCOMPARE(pages[i].xResolution, 150.0f);
            QCOMPARE(pages[i].yResolution, 150.0f);
            // Unit 2 means inches, which makes the 150 above dots per inch. The page number pair
            // holds the page's place from 0 and the total, so the last page reads 2 of 3.
            QCOMPARE(int(pages[i].resolutionUnit), 2);
            QCOMPARE(int(pages[i].pageNumber[0]), i);
            QCOMPARE(int(pages[i].pageNumber[1]), 3);
        }
    }
    // No page files may remain beside the two joined files, and the user's doc_0.bmp has to be
    // there still.
    QCOMPARE(entries(dir.path()), QStringList({"again.tiff", "doc.tiff", "doc_0.bmp"}));
    QCOMPARE(readAll(mine), QByteArray("mine"));
}

void TestImageExport::faxPagesKeepAWhiteBackground_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("multiPage");
    QTest::newRow("G3 page file") << 2 << false;
    QTest::newRow("G4 page file") << 3 << false;
    QTest::newRow("G3 multi-page") << 2 << true;
    QTest::newRow("G4 multi-page") << 3 << true;
}

void TestImageExport::faxPagesKeepAWhiteBackground()
{
    QFETCH(int, index);
    QFETCH(bool, multiPage);
    ThreePages t;
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/fax");
    // Only the third page is exported: 200 by 100 points at zoom 2 gives 400 by 200 pixels. Its
    // file is named by its index in the document, so fax_2.tif, although it is the only one.
    QVERIFY(exportPages(t.doc, base, QStringLiteral("tif"), 3, 3, 2.0, index, 80, 144, multiPage).ok());
    const QString file = multiPage ? base + ".tiff" : base + "_2.tif";
    QCOMPARE(entries(dir.path()), QStringList({QFileInfo(file).fileName()}));

    // value(0) gives a default page when the list is empty, where indexing would stop the test.
    const TiffPage page = readTiff(file).value(0);
    QCOMPARE(int(page.photometric), int(PHOTOMETRIC_MINISWHITE));
    QCOMPARE(int(page.bitsPerSample), 1);
    quint32 w = 0, h = 0;
    const QVector<quint32> rgba = readRgba(file, &w, &h);
    QCOMPARE(int(w), 400);
    QCOMPARE(int(h), 200);
    // The pixels are pure black or white, so the low byte alone serves as the grey value.
    auto grey = [&](int x, int y) { return int(rgba[int(y * w + x)] & 0xff); };
    QCOMPARE(grey(80, 80), 0);       // the square (20..60 points, 40..120 pixels)
    QCOMPARE(grey(10, 10), 255);     // background
    QCOMPARE(grey(300, 150), 255);
    int black = 0;
    // Counting catches stray dots and a reversed palette that single samples could miss. The
    // square is 40 points at zoom 2, so 6400 black pixels; reversed, the count would be 73600.
    for (quint32 p : rgba) black += (p & 0xff) == 0;
    QCOMPARE(black, 80 * 80);        // the square, and nothing else
}

void TestImageExport::onePageTiffsAndUnknownFormats()
{
    ThreePages t;
    QTemporaryDir dir;
    QVERIFY(exportPages(t.doc, dir.path() + "/x", QStringLiteral("tif"), 2, 3, 1.0, 0, 80, 72, false).ok());
    QCOMPARE(entries(dir.path()), QStringList({"x_1.tif", "x_2.tif"}));
    // A page file of its own reads back with 0xffff as its page number, unlike the pages of a
    // joined file, which count from 0.
    QCOMPARE(readTiff(dir.path() + "/x_2.tif").value(0).pageNumber[0], quint16(0xffff));

    QTemporaryDir none;
    // Format names are matched by case, so PNG and BMP are as unknown as gif. An unknown format
    // writes nothing and still counts as ok, so ok() alone does not prove that a file exists.
    for (const QString format : {QStringLiteral("PNG"), QStringLiteral("BMP"), QStringLiteral("gif")})
        QVERIFY(exportPages(t.doc, none.path() + "/x", format, 1, 3, 1.0, 0, 80, 72, true).ok());
    QVERIFY(entries(none.path()).isEmpty());
}

void TestImageExport::failuresAreReported()
{
    // Page files in a folder that does not exist.
    ThreePages t;
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/no-such-folder/x");
    for (const QString format : {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("tif")}) {
        const ImageExportResult r = exportPages(t.doc, missing, format, 1, 2, 1.0, 0, 80, 72, false);
        QVERIFY(!r.ok());
        QVERIFY(!r.failedFiles.isEmpty());
    }

    // A page that cannot be added to the multi-page file is kept under its
    // page file name and reported; the other pages are joined.
    QTemporaryDir work;
    QVERIFY(exportPages(t.doc, work.path() + "/ok", QStringLiteral("tif"), 1, 1, 1.0, 0, 80, 72, false).ok());
    const QString good = work.path() + "/ok_0.tif";
    // The bytes start with a valid little-endian TIFF signature, then turn to rubbish. The length
    // of 12 is given because the zero byte inside would otherwise cut the text short.
    const QString broken = work.path() + "/broken.tif";
    { QFile f(broken); QVERIFY(f.open(QIODevice::WriteOnly)); f.write(QByteArray("II*\0 damaged", 12)); }
    ImageExportResult r;
    // Each pair is a page file and its index. The index names the file if it must be kept:
    // broken.tif with index 1 becomes joined_1.tif next to the joined file.
    joinPageTiffs({{good, 0}, {broken, 1}}, dir.path() + "/joined", work.path(), 0, 80, &r);
    QCOMPARE(r.keptPageFiles, QStringList({dir.path() + "/joined_1.tif"}));
    QVERIFY(r.failedFiles.isEmpty());
    // A kept page makes the result not ok even though failedFiles is empty, so a caller has to
    // look at both lists to tell what happened.
    QVERIFY(!r.ok());
    QCOMPARE(readAll(dir.path() + "/joined_1.tif"), QByteArray("II*\0 damaged", 12));
    QCOMPARE(readTiff(dir.path() + "/joined.tiff").size(), 1);
}

// A failure says what made it: a missing folder by name, not a guess about
// the files.
void TestImageExport::missingFolderIsNamed_data()
{
    // QtTest turns the plain literals of these rows into QString, which matches the column's type.
    QTest::addColumn<QString>("format");
    QTest::newRow("png") << "png";
    QTest::newRow("jpg") << "jpg";
    QTest::newRow("tif") << "tif";
}

void TestImageExport::missingFolderIsNamed()
{
    QFETCH(QString, format);
    ThreePages t;
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/no-such-folder");
    const ImageExportResult r = exportPages(t.doc, missing + "/x", format, 1, 2, 1.0, 0, 80, 72, false);
    QVERIFY(!r.failedFiles.isEmpty());
    // The whole sentence is compared, so rewording the message needs a change here too. It names
    // the folder alone, without the base name x.
    QCOMPARE(r.reason, QStringLiteral("The folder %1 does not exist.").arg(missing));
}

QTEST_MAIN(TestImageExport)
#include "tst_image_export.moc"
