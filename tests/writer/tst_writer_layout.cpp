// The layout of written files: header, object numbering, information
// dictionary, catalog entries, page boxes, cross-reference table and
// trailer; and the scenes checked by qpdf and pdfinfo.
#include "PdfStrings.h"
#include "QPDFWriter.h"
#include "WriterScenes.h"
#include "process_run.h"

#include <QRegularExpression>
#include <QtTest>

// Builds small files with QPDFWriter and compares their bytes with the expected layout. Most tests
// go through writeWith, which sets up the writer, begins, draws, ends and reads the file back;
// objectText then cuts out single objects, and checkXrefOffsets returns an empty text when the
// table is right. Qt Test runs the private slots one by one and feeds a slot from its _data twin,
// once for each row. Object numbers are written out literally, so a change in the order in which
// the writer hands them out shows up here. The last test has qpdf and pdfinfo judge whole scenes,
// so both programs must be installed.
class WriterLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void onePagePlainFile();
    void informationStrings();
    void catalogEntries_data();
    void catalogEntries();
    void pageBoxes_data();
    void pageBoxes();
    void zeroPages();
    void unwrittenNumbersAreFree();
    void sameCallsSameBytes();
    void scenesPassOutsideChecks_data();
    void scenesPassOutsideChecks();
};

namespace {

// Writes a file through `draw` (called between begin and end) and returns
// its bytes; the writer is set up by `setup` before begin.
template <typename Setup, typename Draw>
QByteArray writeWith(const QString& name, int pages, Setup setup, Draw draw)
{
    const QString path = scratchPath(name);
    // A file left by an earlier run must not be read back as this run's result.
    QFile::remove(path);
    QPDFWriter w(path, pages);
    // Set before `setup` runs, so that a test can still turn it on, as informationStrings does.
    w.pdfA = false;
    setup(w);
    // A failed begin or end gives empty bytes, which then fail the content checks of the caller.
    if (!w.begin(false, false, false)) return QByteArray();
    draw(w);
    return w.end() ? fileBytes(path) : QByteArray();
}

// The body of object n ("n 0 obj\n" up to "endobj").
QByteArray objectText(const QByteArray& pdf, int n)
{
    // The leading newline keeps a number from matching the tail of a longer one: "1 0 obj" also
    // occurs in "11 0 obj", but "\n1 0 obj" does not.
    const QByteArray head = "\n" + QByteArray::number(n) + " 0 obj\n";
    const qsizetype at = pdf.indexOf(head);
    if (at < 0) return QByteArray();
    const qsizetype from = at + head.size();
    return pdf.mid(from, pdf.indexOf("endobj", from) - from);
}

} // namespace

void WriterLayoutTest::onePagePlainFile()
{
    const QByteArray pdf = writeWith("plain.pdf", 1, [](QPDFWriter&) {}, [](QPDFWriter& w) {
        w.newPage(0, 0, 420, 595, 0, 0, 420, 595);
        w.drawPath(QBrush(Qt::red), Qt::NoPen, rectPath(10, 10, 100, 50), 4, false, strokeOf(1));
    });
    // A document without properties has no empty entries for them.
    QVERIFY(pdf.startsWith("%PDF-1.6\n%QLK-1920\n1 0 obj\n<<\n/Producer ("));
    QVERIFY(!objectText(pdf, 1).contains("/Title"));
    QVERIFY(objectText(pdf, 2).startsWith("<<\n/Type /Catalog\n/Pages 3 0 R\n>>\n"));
    QVERIFY(objectText(pdf, 3).startsWith("<<\n/Type /Pages\n/Kids \n[\n4 0 R\n]\n/Count 1\n"));
    // The page object has number 4 but points forward to 8, 10 and 11: those numbers are taken
    // only after the drawing, whose alpha state got 7.
    QCOMPARE(objectText(pdf, 4), QByteArray("<<\n/Type /Page\n/Parent 3 0 R\n/Contents 8 0 R\n/Resources 10 0 R\n"
                                            "/Annots 11 0 R\n/MediaBox [0 0 420.000000 595.000000]\n>>\n"));
    QVERIFY(objectText(pdf, 5).contains("/Type /ExtGState\n/SA true"));
    QCOMPARE(objectText(pdf, 6), QByteArray("[/Pattern /DeviceRGB]\n"));
    // The path's alpha state is object 7; then content, length, resources
    // and annotations of the page.
    QCOMPARE(objectText(pdf, 7), QByteArray("<< /Type /ExtGState /ca 1.000000 /CA 1.000000 >>\n"));
    // The length is a reference to object 9, not a number in the stream's own dictionary.
    // Compression is left at its default here; pageBoxes turns it off to read the content.
    QVERIFY(objectText(pdf, 8).startsWith("<<\n/Length 9 0 R\n/Filter /FlateDecode\n>>\nstream\n"));
    // The resource name GState7 carries the number of its object, so it changes whenever the
    // numbering before it does.
    QVERIFY(objectText(pdf, 10).contains("/ExtGState <<\n/GSa 5 0 R\n/GState7 7 0 R\n>>\n/Pattern <<\n>>\n"
                                         "/Font <<\n>>\n/XObject <<\n>>\n>>\n"));
    QCOMPARE(objectText(pdf, 11), QByteArray("[ ]\n"));
    // Every file has an identifier; a new one of two equal parts.
    static const QRegularExpression trailer(QStringLiteral(
        "trailer\n<<\n/Size 12\n/Info 1 0 R\n/Root 2 0 R\n/ID \\[ <([0-9A-F]+)> <([0-9A-F]+)> \\]\n>>\nstartxref\n"));
    // Latin-1 turns each byte into exactly one character, so the binary streams in the file cannot
    // upset the match.
    const QRegularExpressionMatch id = trailer.match(QString::fromLatin1(pdf));
    QVERIFY(id.hasMatch());
    QCOMPARE(id.captured(2), id.captured(1));
    QVERIFY(pdf.endsWith("%%EOF\n"));
    int used = 0;
    const QString xref = checkXrefOffsets(pdf, &used);
    QVERIFY2(xref.isEmpty(), qPrintable(xref));
    // Objects 1 to 11 are all in use; /Size is 12 because it also counts the free entry 0.
    QCOMPARE(used, 11);
}

void WriterLayoutTest::informationStrings()
{
    auto info = [](bool pdfA) {
        return [pdfA](QPDFWriter& w) {
            w.pdfA = pdfA;
            w.setTitle(QString::fromUtf8("é"));
            w.setAuthor(QStringLiteral("a(b"));
        };
    };
    // The information dictionary does not depend on pages, so a file with none is enough.
    const QByteArray plain = writeWith("info.pdf", 0, info(false), [](QPDFWriter&) {});
    QVERIFY(plain.contains(QByteArray("/Title (\xFE\xFF\x00\xE9)\n/Author (\xFE\xFF\x00" "a\x00\\(\x00" "b)", 27)));
    QVERIFY(!plain.contains("/Subject"));
    // An empty producer is written as ours.
    QVERIFY(plain.contains("/Producer (" + utf16beTextBytes(QString::fromLatin1(kDefaultProducer)) + ")"));
    // No creation time is set here, so only the form can be checked: 14 digits and Z.
    // sameCallsSameBytes compares an actual value.
    QVERIFY(QRegularExpression("/CreationDate \\(D:\\d{14}Z\\)\\n/ModDate \\(D:\\d{14}Z\\)\\n").match(QString::fromLatin1(plain)).hasMatch());

    const QByteArray pdfa = writeWith("info-a.pdf", 0, info(true), [](QPDFWriter&) {});
    // With pdfA on, strings are written in hexadecimal, where the parenthesis is plain 0028 and
    // needs no escape.
    QVERIFY(pdfa.contains("/Title <FEFF00E9>\n/Author <FEFF006100280062>\n/Producer <"));
    QVERIFY(!pdfa.contains("/Subject"));
    // The \1 demands that the second part repeat the first; 32 hex digits are 16 bytes.
    QVERIFY(QRegularExpression("/ID \\[ <([0-9A-F]{32})> <\\1> \\]\\n").match(QString::fromLatin1(pdfa)).hasMatch());
}

void WriterLayoutTest::catalogEntries_data()
{
    QTest::addColumn<int>("openPage");
    QTest::addColumn<QString>("pageMode");
    QTest::addColumn<QByteArray>("expected");
    // Page 1 is where a reader starts anyway, so no action is written. Having ">>" in the expected
    // text proves that nothing follows /Pages.
    QTest::newRow("page 1, no mode") << 1 << "" << QByteArray("/Pages 3 0 R\n>>\n");
    // Pages are numbered in a row from 4, so page 3 is object 6. UseNone adds no /PageMode entry.
    QTest::newRow("page 3 of 5") << 3 << "UseNone" << QByteArray("/Pages 3 0 R\n/OpenAction[6 0 R /FitH null]\n>>\n");
    // A page outside 1 to 5 is dropped without an action, so the catalog never refers to an object
    // that is not a page.
    QTest::newRow("page 6 of 5") << 6 << "" << QByteArray("/Pages 3 0 R\n>>\n");
    QTest::newRow("page 0") << 0 << "" << QByteArray("/Pages 3 0 R\n>>\n");
    QTest::newRow("outlines mode") << 1 << "UseOutlines" << QByteArray("/Pages 3 0 R\n/PageMode /UseOutlines \n>>\n");
    // A space or # cannot stand as it is in a PDF name, so they become #20 and #23.
    QTest::newRow("mode from a file") << 1 << "Odd Mode#" << QByteArray("/PageMode /Odd#20Mode#23 \n>>\n");
}

void WriterLayoutTest::catalogEntries()
{
    QFETCH(int, openPage);
    QFETCH(QString, pageMode);
    QFETCH(QByteArray, expected);
    const QByteArray pdf = writeWith("catalog.pdf", 5, [&](QPDFWriter& w) {
        w.settings.open_page = openPage;
        w.pageMode = pageMode;
    }, [](QPDFWriter& w) {
        for (int i = 0; i < 5; ++i)
            w.newPage(0, 0, 100, 100, 0, 0, 100, 100);
    });
    QVERIFY2(objectText(pdf, 2).contains(expected), objectText(pdf, 2).constData());
    QVERIFY(checkXrefOffsets(pdf).isEmpty());
}

void WriterLayoutTest::pageBoxes_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QList<float>>("crop");  // left, top, right, bottom
    QTest::addColumn<QByteArray>("boxes");
    QTest::addColumn<QByteArray>("matrix");
    // A crop equal to the page gives no /CropBox. The matrix turns the y axis over, since drawing
    // counts down from the top and PDF up from the bottom: y = 0 lands at 600.
    QTest::newRow("full crop") << 72 << QList<float>{0, 0, 400, 600}
                               << QByteArray("/MediaBox [0 0 400.000000 600.000000]\n>>")
                               << QByteArray("1 0 0 -1 0 600 cm\n");
    // One differing edge is enough for a /CropBox to appear.
    QTest::newRow("crop moved by one") << 72 << QList<float>{1, 0, 400, 600}
                                       << QByteArray("/MediaBox [0 0 400.000000 600.000000]\n"
                                                     "/CropBox [1.000000 0.000000 400.000000 600.000000]\n>>")
                                       << QByteArray("1 0 0 -1 0 600 cm\n");
    // Top and bottom are measured from the other edge: top 20 becomes 600 - 20 = 580 and bottom
    // 500 becomes 100. Left and right stay.
    QTest::newRow("crop flipped") << 72 << QList<float>{10, 20, 300, 500}
                                  << QByteArray("/CropBox [10.000000 100.000000 300.000000 580.000000]\n")
                                  << QByteArray("1 0 0 -1 0 600 cm\n");
    // 72 / 96 = 0.75, so 400 x 600 units become 300 x 450 points, and the matrix carries the same
    // factor.
    QTest::newRow("96 dpi") << 96 << QList<float>{0, 0, 400, 600}
                            << QByteArray("/MediaBox [0 0 300.000000 450.000000]\n>>")
                            << QByteArray("0.750000000 0 0 -0.750000000 0 450 cm\n");
}

void WriterLayoutTest::pageBoxes()
{
    QFETCH(int, resolution);
    QFETCH(QList<float>, crop);
    QFETCH(QByteArray, boxes);
    QFETCH(QByteArray, matrix);
    QByteArray content;
    const QByteArray pdf = writeWith("boxes.pdf", 1, [&](QPDFWriter& w) {
        w.resolution = resolution;
        // Uncompressed, so that the content operators can be searched for as text.
        w.compress = false;
    }, [&](QPDFWriter& w) { w.newPage(0, 0, 400, 600, crop[0], crop[1], crop[2], crop[3]); });
    QVERIFY2(objectText(pdf, 4).contains(boxes), objectText(pdf, 4).constData());
    QVERIFY(pdf.contains("stream\n/GSa gs /CSp cs /CSp CS\n" + matrix + "q q\nQ Q\nendstream\n"));
    QVERIFY(checkXrefOffsets(pdf).isEmpty());
}

void WriterLayoutTest::zeroPages()
{
    // Must be announced before the call that warns; Qt Test also fails the test if the message
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, "QPDFWriter::newPage: more pages than announced; page ignored");
    const QByteArray pdf = writeWith("zero.pdf", 0, [](QPDFWriter&) {}, [](QPDFWriter& w) {
        w.newPage(0, 0, 100, 100, 0, 0, 100, 100);  // beyond the count: ignored
    });
    QVERIFY(objectText(pdf, 3).startsWith("<<\n/Type /Pages\n/Kids \n[\n]\n/Count 0\n"));
    // Without a page, objects 1 to 5 remain: the three fixed ones and the two shared resources
    // that follow the page numbers.
    QVERIFY(pdf.contains("/Size 6\n"));
    QVERIFY(checkXrefOffsets(pdf).isEmpty());
}

void WriterLayoutTest::unwrittenNumbersAreFree()
{
    // Outlines announced but never written, and a number reserved by hand:
    // both are free entries chained from object 0, never an offset into
    // another object.
    const QString path = scratchPath("free.pdf");
    // writeWith is not used because the reserved number is needed both for the expected warnings
    // before end() and for the checks after it.
    QPDFWriter w(path, 1);
    w.pdfA = false;
    QVERIFY(w.begin(false, true, false));  // outline root is 4
    w.newPage(0, 0, 100, 100, 0, 0, 100, 100);
    const int reserved = w.reserveObjectNumber();
    QTest::ignoreMessage(QtWarningMsg, "QPDFWriter::end: object 4 was numbered but never written; listed as free");
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral(
        "QPDFWriter::end: object %1 was numbered but never written; listed as free").arg(reserved)));
    QVERIFY(w.end());
    const QByteArray pdf = fileBytes(path);
    // Four more objects follow the reserved one, as content, length, resources and annotations do
    // in the plain file, so the size is reserved + 5. Entry 0 heads the free list and names object
    // 4 as the next.
    QVERIFY(pdf.contains("xref\n0 " + QByteArray::number(reserved + 5) + "\n0000000004 65535 f \n"));
    const qsizetype table = pdf.indexOf("xref\n0 ");
    // Adding 5 steps over "xref\n", so the newline found is the one ending the "0 N" line, and the
    // first entry starts right after it.
    const qsizetype entries = pdf.indexOf('\n', table + 5) + 1;
    // Each entry is exactly 20 bytes, so entry n starts at 20 * n. Object 4 links to the reserved
    // number, which links back to 0 and closes the chain.
    QCOMPARE(pdf.mid(entries + 20 * 4, 20), QByteArray::number(reserved).rightJustified(10, '0') + " 00001 f \n");
    QCOMPARE(pdf.mid(entries + 20 * reserved, 20), QByteArray("0000000000 00001 f \n"));
    QVERIFY(checkXrefOffsets(pdf).isEmpty());
    const Run check = run("qpdf", {"--check", path});
    QVERIFY2(check.exitCode == 0 && !check.out.contains("WARNING"), check.out + check.err);
}

void WriterLayoutTest::sameCallsSameBytes()
{
    // A fixed time, since two writes could otherwise fall into different seconds and differ in
    // their dates.
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    auto write = [&](const QString& name) {
        return writeWith(name, 1, [&](QPDFWriter& w) {
            w.creationTime = when;
            w.setTitle(QStringLiteral("Same"));
        }, [](QPDFWriter& w) {
            w.newPage(0, 0, 595, 842, 0, 0, 595, 842);
            drawClipAlphaPage(w);
            drawModesPage(w);
        });
    };
    // Apart from the file identifier, which mixes in random bytes.
    const auto withoutId = [](QByteArray pdf) {
        // Cuts from /ID to the end of its line. Bytes without an identifier come back unchanged,
        // which is why its presence is checked separately below.
        const qsizetype at = pdf.indexOf("/ID [ <");
        return at < 0 ? pdf : pdf.left(at) + pdf.mid(pdf.indexOf('\n', at));
    };
    const QByteArray a = write("same-a.pdf");
    // Two failed writes would both be empty and compare as equal.
    QVERIFY(!a.isEmpty());
    QVERIFY(a.contains("/ID [ <"));
    // The two files have different names, so this also shows that the name does not reach the
    // bytes outside the identifier.
    QCOMPARE(withoutId(write("same-b.pdf")), withoutId(a));
    QVERIFY(a.contains("/CreationDate (D:20260102030405Z)\n/ModDate (D:20260102030405Z)"));
}

void WriterLayoutTest::scenesPassOutsideChecks_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QStringList>("sizes");
    const QStringList a4 = {"595 x 842"};
    // pdfinfo reports the crop box: page 2 is cropped by 36 points all round.
    QTest::newRow("empty") << "empty" << QStringList{"420 x 595", "540 x 720", "842 x 595"};
    for (const char* scene : {"modes", "clipalpha", "dashes", "protected", "pdfa"})
        QTest::newRow(scene) << scene << a4;
}

void WriterLayoutTest::scenesPassOutsideChecks()
{
    QFETCH(QString, scene);
    QFETCH(QStringList, sizes);
    const QString path = scratchPath(scene + ".pdf");
    QVERIFY(writeScene(scene, path));
    const QByteArray pdf = fileBytes(path);
    QVERIFY(pdf.startsWith("%PDF-1.6\n%QLK-1920\n1 0 obj\n"));
    const QString xref = checkXrefOffsets(pdf);
    QVERIFY2(xref.isEmpty(), qPrintable(xref));

    QStringList password;
    // The encrypted scene opens only with its user password, which qpdf and pdfinfo take through
    // different options.
    if (scene == QLatin1String("protected")) password << "--password=user";
    const Run check = run("qpdf", QStringList{"--check"} + password + QStringList{path});
    QVERIFY2(check.exitCode == 0, check.out + check.err);
    // Stricter than the exit code alone: a warning or any output on the error channel also fails
    // the scene.
    QVERIFY2(!check.out.contains("WARNING") && check.err.isEmpty(), check.out + check.err);
    QVERIFY(check.out.contains("No syntax or stream encoding errors found"));

    // With a page range pdfinfo prints one numbered size line per page, the form the loop below
    // looks for.
    QStringList infoArgs = {"-f", "1", "-l", QString::number(sizes.size())};
    if (scene == QLatin1String("protected")) infoArgs << "-upw" << "user";
    const Run info = run("pdfinfo", infoArgs + QStringList{path});
    QVERIFY2(info.exitCode == 0, info.err);
    QVERIFY2(info.err.isEmpty(), info.err);
    QVERIFY(QRegularExpression("\\nPDF version: +1\\.6\\n").match(QString::fromLatin1(info.out)).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("\\nPages: +%1\\n").arg(sizes.size()))
                .match(QString::fromLatin1(info.out)).hasMatch());
    for (int i = 0; i < sizes.size(); ++i) {
        // The " +" is a repeated space, because pdfinfo pads its columns.
        const QString line = QStringLiteral("Page +%1 size: +%2 pts").arg(i + 1).arg(sizes[i]);
        QVERIFY2(QRegularExpression(line).match(QString::fromLatin1(info.out)).hasMatch(), info.out);
    }
}

// Runs with a QCoreApplication only, so no display is needed and the scenes must do without a GUI
// application.
QTEST_GUILESS_MAIN(WriterLayoutTest)
#include "tst_writer_layout.moc"
