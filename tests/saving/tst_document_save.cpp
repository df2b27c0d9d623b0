// savePdf and writePageObjects on documents built in memory:
// the permission flags of a protected file as qpdf reads them, page ranges,
// protection without a password, pages not loaded, a failed save, and the
// colour operators written for consecutive text runs.

#include "DocPage.h"
#include "DocumentSave.h"
#include "PageObjectsWriter.h"
#include "Document.h"
#include "QPDFWriter.h"
#include "TextColourState.h"
#include "process_run.h"

#include <QFile>
#include <QtTest>

#include <stroke_style.h>

namespace {

// The trailing slash matters: the tests append file names straight to this folder.
const QString kScratch = QStringLiteral(QUILL_TEST_TMP "/");

// A document of pages of the given sizes, each holding one filled square,
// loaded as a finished load leaves them.
struct PagesDocument {
    Document doc{nullptr, 600, 800, QString()};
    // Each shape goes on the page just added, so the index passed is the page count minus one.
    explicit PagesDocument(const QList<QSizeF>& sizes)
    {
        for (const QSizeF& s : sizes) {
            doc.addPage(s.width(), s.height(), 0, 0, float(s.width()), float(s.height()));
            QPainterPath square;
            square.addRect(20, 20, 60, 60);
            StrokeStyle stroke;
            doc.model()->addPathShape(&stroke, 1.0, -1, square, QPainterPath(), QBrush(Qt::blue), QPen(Qt::NoPen),
                             int(doc.pages().size()) - 1);
        }
        // savePdf refuses a document with a page whose flag is false, so every page is marked
        // before a test saves; pageNotLoadedIsNotWritten clears one again.
        for (DocPage* p : doc.pages())
            p->model().loaded = true;
    }
};

// Returns one "width x height" entry for each page, in page order, or an empty list when pdfinfo
// cannot open the file, as with a wrong password.
QStringList pdfinfoSizes(const QString& pdf, const QString& password = QString())
{
    // Given a page range, pdfinfo prints a size line for each page; 99 is just an upper bound
    // above the page counts used here.
    QStringList args{QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("99")};
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    const Run r = run(QStringLiteral("pdfinfo"), args << pdf);
    QStringList sizes;
    // The 7 is the length of " size: ". "Page    1 size: 400 x 250 pts" is cut to "400 x 250 pts",
    // and its first three words give "400 x 250".
    for (const QByteArray& line : r.out.split('\n'))
        if (line.startsWith("Page ") && line.contains(" size: "))
            sizes << QString::fromLatin1(line.mid(line.indexOf(" size: ") + 7)).simplified().section(QLatin1Char(' '), 0, 2);
    return sizes;
}

// A file that cannot be opened reads as empty, so comparing with known content also fails when the
// file is gone.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets only the protection switch and the passwords; the permission fields keep their defaults
// unless the caller changes them, as permissionFlags does.
file_settings_t protectedOptions(const QString& user, const QString& owner)
{
    file_settings_t o;
    o.protect = true;
    o.user_pw = user;
    o.owner_pw = owner;
    return o;
}

} // namespace

// Each test builds its own document or writer and uses its own file names, so none depends on
// another having run first.
class DocumentSaveTest : public QObject {
    Q_OBJECT
private slots:
    void permissionFlags_data();
    void permissionFlags();
    void pageRangeKeepsTheProtection();
    void protectionWithoutPasswordIsReported();
    void pageNotLoadedIsNotWritten();
    void failedSaveLeavesTheTargetAlone();
    void textColoursWrittenOnChange_data();
    void textColoursWrittenOnChange();
    void clippedPathAndAnnotationPaths();
};

void DocumentSaveTest::permissionFlags_data()
{
    QTest::addColumn<QList<bool>>("allowed");  // print, modify, copy, notes, fill, accessible, assemble, high print
    // The first four permissions set a bit when allowed (4 + 8 + 16 + 32 = 60), while the last
    // four set a bit when denied (together 0xF00). Allowing everything therefore gives 60, and
    // denying everything gives 0xF00, not 0.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("qpdfAllowed");  // the lines qpdf reports as allowed
    QTest::newRow("everything") << QList<bool>(8, true) << 60
                                << QStringList{"print low resolution", "print high resolution", "modify document assembly",
                                               "modify forms", "modify annotations", "modify other", "modify anything",
                                               "extract for any purpose", "extract for accessibility"};
    QTest::newRow("nothing") << QList<bool>(8, false) << 0xF00 << QStringList{};
    // Printing adds 4 to the four denial bits, giving 0xF04. With high-quality printing denied,
    // qpdf lists low resolution alone.
    QTest::newRow("print only") << QList<bool>{true, false, false, false, false, false, false, false} << 0xF04
                                << QStringList{"print low resolution"};
    // Allowing assembly and high-quality print clears 0x400 and 0x800 from 0xF00; the remaining
    // 0x300 plus 4 for print is 0x304.
    QTest::newRow("assemble and high-quality print")
        << QList<bool>{true, false, false, false, false, false, true, true} << 0x304
        << QStringList{"print low resolution", "print high resolution", "modify document assembly"};
}

// Checks the permissions at two points: the number the model packs them into, and what qpdf reads
// back from the encrypted file.
void DocumentSaveTest::permissionFlags()
{
    QFETCH(QList<bool>, allowed);
    QFETCH(int, flags);
    QFETCH(QStringList, qpdfAllowed);
    PagesDocument d({QSizeF(200, 300)});
    file_settings_t o = protectedOptions(QStringLiteral("user"), QStringLiteral("owner"));
    o.print = allowed[0];
    o.edit = allowed[1];
    o.copy = allowed[2];
    o.editnotes = allowed[3];
    o.fillandsign = allowed[4];
    o.accessible = allowed[5];
    o.assemble = allowed[6];
    o.highprint = allowed[7];
    d.doc.model()->setPermissions(o);
    QCOMPARE(d.doc.model()->permissions(), flags);

    const QString path = kScratch + QStringLiteral("permissions.pdf");
    const PdfSaveResult r = savePdf(*d.doc.model(), path, o, -1, -1);
    QVERIFY2(r.saved, qPrintable(r.error));
    QVERIFY(!r.protectionSkipped);
    const Run enc = run(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password=user"), path});
    QVERIFY2(enc.exitCode == 0, enc.err.constData());
    int allowedLines = 0;
    for (const QByteArray& line : enc.out.split('\n')) {
        // Skips qpdf's other output, such as the password lines. A ": not allowed" line does not
        // end with ": allowed", so the two endings stay distinct below.
        if (!line.endsWith(": allowed") && !line.endsWith(": not allowed"))
            continue;
        const QString what = QString::fromLatin1(line.left(line.indexOf(':')));
        // Compares both ways: an expected permission must be allowed, and one not in the row's
        // list must be denied.
        QVERIFY2(line.endsWith(": allowed") == qpdfAllowed.contains(what), line.constData());
        allowedLines += line.endsWith(": allowed");
    }
    // The loop sees only names qpdf printed. The count catches an expected name that never
    // appeared, for example one misspelt in the table.
    QCOMPARE(allowedLines, int(qpdfAllowed.size()));
}

// Pages taken out of a protected document (Extract Pages, a range save)
// keep its protection: the same passwords open them.
void DocumentSaveTest::pageRangeKeepsTheProtection()
{
    PagesDocument d({QSizeF(200, 300), QSizeF(400, 250), QSizeF(612, 792)});
    const QString path = kScratch + QStringLiteral("range.pdf");
    // The range counts from zero and leaves out its end: 1, 3 takes the second and third pages.
    // Passing -1, -1 saves the whole document.
    const PdfSaveResult r = savePdf(*d.doc.model(), path, protectedOptions(QStringLiteral("u"), QStringLiteral("o")), 1, 3);
    QVERIFY2(r.saved, qPrintable(r.error));
    QCOMPARE(pdfinfoSizes(path, QStringLiteral("u")), (QStringList{"400 x 250", "612 x 792"}));
    // Opening without a password must fail; otherwise the sizes read above would not show that the
    // file is protected.
    QVERIFY(run(QStringLiteral("pdfinfo"), {path}).exitCode != 0);

    // The whole document with the same options is protected.
    const QString whole = kScratch + QStringLiteral("whole.pdf");
    QVERIFY(savePdf(*d.doc.model(), whole, protectedOptions(QStringLiteral("u"), QStringLiteral("o")), -1, -1).saved);
    QCOMPARE(pdfinfoSizes(whole, QStringLiteral("u")), (QStringList{"200 x 300", "400 x 250", "612 x 792"}));
    QVERIFY(run(QStringLiteral("pdfinfo"), {whole}).exitCode != 0);
}

// With both passwords empty the save still succeeds, but the file is written unencrypted and the
// result says so through protectionSkipped.
void DocumentSaveTest::protectionWithoutPasswordIsReported()
{
    PagesDocument d({QSizeF(200, 300)});
    const QString path = kScratch + QStringLiteral("nopassword.pdf");
    const PdfSaveResult r = savePdf(*d.doc.model(), path, protectedOptions(QString(), QString()), -1, -1);
    QVERIFY(r.saved);
    QVERIFY(r.protectionSkipped);
    QVERIFY(!readAll(path).contains("/Encrypt"));
}

void DocumentSaveTest::pageNotLoadedIsNotWritten()
{
    PagesDocument d({QSizeF(200, 300), QSizeF(200, 300)});
    d.doc.page(1)->model().loaded = false;
    const QString path = kScratch + QStringLiteral("unloaded.pdf");
    // The range save at the end leaves a file at this path, so one from an earlier run must go
    // before the test can check that the refused save created nothing.
    QFile::remove(path);
    PdfSaveResult r = savePdf(*d.doc.model(), path, file_settings_t(), -1, -1);
    QVERIFY(!r.saved);
    // The message numbers pages from one, so index 1 is reported as page 2.
    QVERIFY(r.error.contains(QLatin1String("Page 2")));
    QVERIFY(!QFile::exists(path));
    // A range that leaves the page out is written.
    r = savePdf(*d.doc.model(), path, file_settings_t(), 0, 1);
    QVERIFY2(r.saved, qPrintable(r.error));
}

void DocumentSaveTest::failedSaveLeavesTheTargetAlone()
{
    PagesDocument d({QSizeF(200, 300)});
    const PdfSaveResult missing = savePdf(*d.doc.model(), kScratch + QStringLiteral("no/such/folder/x.pdf"), file_settings_t(), -1, -1);
    QVERIFY(!missing.saved);
    QVERIFY(!missing.error.isEmpty());

    // A password the file cannot carry fails the save; the old file stays.
    const QString path = kScratch + QStringLiteral("kept.pdf");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("original bytes");
    f.close();
    // The password is two Chinese characters, which PDFDocEncoding does not contain.
    const PdfSaveResult r = savePdf(*d.doc.model(), path, protectedOptions(QStringLiteral("\u4e2d\u6587"), QString()), -1, -1);
    QVERIFY(!r.saved);
    QCOMPARE(readAll(path), QByteArray("original bytes"));
}

void DocumentSaveTest::textColoursWrittenOnChange_data()
{
    // Each run: fill colour, render mode; "|" forgets the state (an image or
    // a path came between), "clip" marks the run before it as clipped.
    QTest::addColumn<QStringList>("runs");
    // A run whose colours are already in force writes no operator, so two equal fill runs count 1.
    QTest::addColumn<int>("fillOperators");    // "scn" written
    QTest::addColumn<int>("strokeOperators");  // "SCN" written
    QTest::newRow("same colour, fill") << QStringList{"red 0", "red 0"} << 1 << 0;
    QTest::newRow("colour changes") << QStringList{"red 0", "blue 0", "blue 0"} << 2 << 0;
    // Mode 2 fills and strokes the text. Here both colours are written for each run even when
    // nothing changed, hence 2 and 2.
    QTest::newRow("same colour, fill and stroke") << QStringList{"red 2", "red 2"} << 2 << 2;
    QTest::newRow("after an image") << QStringList{"red 0", "|", "red 0"} << 2 << 0;
    QTest::newRow("after a clipped run") << QStringList{"red 0 clip", "red 0"} << 2 << 0;
    // A change of alpha alone also makes the fill colour be written again.
    QTest::newRow("alpha changes") << QStringList{"red 0", "red/128 0"} << 2 << 0;
}

void DocumentSaveTest::textColoursWrittenOnChange()
{
    QFETCH(QStringList, runs);
    QFETCH(int, fillOperators);
    QFETCH(int, strokeOperators);
    QPDFWriter w(kScratch + QStringLiteral("colours.pdf"), 1);
    QVERIFY(w.begin(false, false, false));
    w.newPage(0, 0, 100, 100, 0, 0, 100, 100);
    // Counting starts after whatever the new page already holds, so only operators written by the
    // runs are measured.
    const qsizetype start = w.currentPage->bytes().size();
    TextColourState state;
    for (const QString& run : runs) {
        if (run == QLatin1String("|")) {
            state.forget();
            continue;
        }
        const QStringList parts = run.split(QLatin1Char(' '));
        const QStringList colour = parts[0].split(QLatin1Char('/'));
        const QColor fill(colour[0]);
        // The part after the slash is the alpha: "red/128" gives 128, plain "red" gives 255.
        const std::uint8_t alpha = colour.size() > 1 ? std::uint8_t(colour[1].toInt()) : 255;
        // The order matters: select compares the run with the remembered state and writes what
        // differs, then written records the run for the next comparison. A third word in the run
        // marks it as clipped, after which the colour is not taken as still in force.
        state.select(w, fill, Qt::black, alpha, alpha, parts[1].toInt());
        state.written(fill, Qt::black, alpha, alpha, parts.size() > 2);
    }
    const QByteArray content = w.currentPage->bytes().mid(start);
    // The search is case-sensitive, so "scn" (fill) and "SCN" (stroke) are counted separately.
    QCOMPARE(int(content.count("scn")), fillOperators);
    QCOMPARE(int(content.count("SCN")), strokeOperators);
}

void DocumentSaveTest::clippedPathAndAnnotationPaths()
{
    Document doc(nullptr, 600, 800, QString());
    doc.addPage(200, 200, 0, 0, 200, 200);
    QPainterPath square, clip;
    square.addRect(10, 10, 50, 50);
    clip.addRect(0, 0, 30, 30);
    StrokeStyle stroke;
    // The clip covers only part of the square, and the third argument, -1, places the path outside
    // any annotation group; the next path passes group 7.
    doc.model()->addPathShape(&stroke, 1.0, -1, square, clip, QBrush(Qt::red), QPen(Qt::NoPen), 0);
    // A path of an annotation group draws nothing in the page content.
    doc.model()->addPathShape(&stroke, 1.0, 7, square, QPainterPath(), QBrush(Qt::green), QPen(Qt::NoPen), 0);

    QPDFWriter w(kScratch + QStringLiteral("clip.pdf"), 1);
    QVERIFY(w.begin(false, false, false));
    w.newPage(0, 0, 200, 200, 0, 0, 200, 200);
    const qsizetype start = w.currentPage->bytes().size();
    // Calls the page writer directly rather than through savePdf, so the raw operators can be read
    // from the page buffer.
    writePageObjects(doc.page(0)->model(), &w);
    const QByteArray content = w.currentPage->bytes().mid(start);
    // One group: opened by the clip, closed after the square.
    QCOMPARE(int(content.count("q\n")), 1);
    QCOMPARE(int(content.count("Q\n")), 1);
    QVERIFY(content.startsWith("q\n"));
    QVERIFY(content.endsWith("Q\n"));
    // The match depends on the writer's exact spacing, including the two spaces before the
    // operator.
    QVERIFY(content.indexOf("W") < content.indexOf("1 0 0  scn"));  // clip, then the red square
    QCOMPARE(int(content.count("scn")), 1);                         // the green annotation path is not drawn
    QVERIFY(w.end());
}

QTEST_MAIN(DocumentSaveTest)
#include "tst_document_save.moc"
