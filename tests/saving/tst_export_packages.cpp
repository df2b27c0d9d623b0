// The XPS, DOCX and HTML exports of a committed PDF (tests/data/export/
// packages.pdf: TrueType text, winding and even-odd fills, an open stroked
// polyline, a JPEG and a small RGB picture, two pages, an outline), run
// through quillmark-inspect as the window runs them, and checked by outside
// programs: unzip and xmllint read the packages, xpstopdf renders the XPS
// package like pdftoppm renders the source, python3-docx reads the DOCX
// package, and our own XPS reader opens the package again with the same
// pages, text and objects. A failed save leaves the old file alone.

#include "process_run.h"
#include "render_compare.h"

#include "DocPage.h"
#include "Document.h"
#include "DocumentExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The test macros are string literals supplied by the build, so the compiler joins QUILL_TEST_DATA
// and the path after it into one literal.
const QString kSource = QStringLiteral(QUILL_TEST_DATA "/export/packages.pdf");
const QString kScratch = QStringLiteral(QUILL_TEST_TMP);
const QString kInspect = QStringLiteral(QUILL_INSPECT);

// Looks the program up on the PATH. Each caller decides what a missing one means:
// QVERIFY(have(...)) makes the test fail, while QSKIP stops it at that point and reports it as
// skipped.
bool have(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// Any run of blanks or line breaks is one separator and empty pieces are dropped, so the leading
// blank that pageText puts before each object makes no word.
QStringList words(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Harmonic mean of precision and recall of the word multisets.
double wordF1(const QStringList& got, const QStringList& expected)
{
    // The map holds how many times each expected word may still be matched. Each hit uses one up,
    // so repeating a word in `got` cannot raise the score. With got "a a b" and expected "a b b"
    // there are two hits, p and r are both 2/3, and the result is 0.667.
    QMap<QString, int> want;
    for (const QString& w : expected)
        ++want[w];
    int hits = 0;
    for (const QString& w : got)
        if (want.value(w) > 0) {
            --want[w];
            ++hits;
        }
    // Returns before the divisions by the two sizes. Two empty lists score 0 and not 1, so a
    // comparison in which no text was read at all cannot pass.
    if (got.isEmpty() || expected.isEmpty())
        return 0;
    const double p = double(hits) / got.size(), r = double(hits) / expected.size();
    // Without a hit p and r are both 0 and the formula would divide 0 by 0.
    return hits ? 2 * p * r / (p + r) : 0;
}

// How many of `expected`'s words come in the same order in `got` (longest
// common subsequence over the expected count).
double orderedShare(const QStringList& got, const QStringList& expected)
{
    // Two rows of the usual longest-common-subsequence table are enough. Entry j is the best
    // length for the expected words so far against the first j words of `got`; the extra entry 0
    // stands for no words and stays 0.
    QVector<int> row(got.size() + 1, 0), previous(got.size() + 1, 0);
    for (const QString& e : expected) {
        // A match extends the diagonal entry; otherwise the better of the two neighbours is
        // carried on. For got "a c b" and expected "a b c" the last entry ends at 2, a share of
        // 2/3.
        for (int j = 1; j <= got.size(); ++j)
            row[j] = e == got[j - 1] ? previous[j - 1] + 1 : std::max(row[j - 1], previous[j]);
        // After the swap `previous` holds the finished row, which is why the result is read from
        // it below. The stale values in `row` do no harm, since the next pass writes each entry
        // from 1 on before reading it.
        std::swap(row, previous);
    }
    // Extra words in `got` do not lower this share; wordF1 is the measure that counts them, so the
    // two are checked together.
    return expected.isEmpty() ? 0 : double(previous[got.size()]) / expected.size();
}

// Pages count from 1 here, as in pdftotext; the default 0 leaves out -f and -l and reads the whole
// document. The exit code is not looked at, so a caller sees a failed run only through the text it
// gets.
QString pdfText(const QString& pdf, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    const Run r = run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    return QString::fromUtf8(r.out);
}

// Output that is not the expected JSON falls through to an empty array at each step, so callers
// must check the number of pages before they index into it.
QJsonArray objectPages(const QString& file)
{
    const Run r = run(kInspect, {QStringLiteral("objects"), file}, 300000);
    return QJsonDocument::fromJson(r.out).object().value(QLatin1String("pages")).toArray();
}

// Objects of a page by kind ("Text", "Path", "Image").
QMap<QString, int> kindCounts(const QJsonObject& page)
{
    // A kind that does not occur has no entry at all, so comparing two of these maps also compares
    // which kinds are present.
    QMap<QString, int> counts;
    for (const QJsonValue& o : page.value(QLatin1String("objects")).toArray())
        ++counts[o.toObject().value(QLatin1String("kind")).toString()];
    return counts;
}

// Objects of a page by kind, text counted by the lines its runs stand on
// (a run that goes on on the next line is read back from XPS as two).
QMap<QString, int> kindCountsByLine(const QJsonObject& page)
{
    QMap<QString, int> counts = kindCounts(page);
    // The count by objects is dropped and built up again by lines. A page without text ends with
    // no "Text" entry, just as in kindCounts, so the two maps stay comparable.
    counts.remove(QStringLiteral("Text"));
    for (const QJsonValue& v : page.value(QLatin1String("objects")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("kind")).toString() != QLatin1String("Text"))
            continue;
        const QJsonArray origins = o.value(QLatin1String("origins")).toArray();
        // A text object counts as at least one line, even with one origin or none.
        int lines = 1;
        // Only neighbouring glyphs are compared, by the second coordinate of their origins.
        // Heights of 700, 700 and 688 make two lines; a shift of up to 1, such as a slightly
        // raised glyph, stays on the same line.
        for (int i = 1; i < origins.size(); ++i)
            if (std::abs(origins[i].toArray()[1].toDouble() - origins[i - 1].toArray()[1].toDouble()) > 1)
                ++lines;
        counts[QStringLiteral("Text")] += lines;
    }
    return counts;
}

// The words of a page's text objects as their glyphs stand: a glyph that
// leaves the line or steps back starts a new word, as a line break would.
QString pageText(const QJsonObject& page)
{
    QString text;
    for (const QJsonValue& v : page.value(QLatin1String("objects")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString chars = o.value(QLatin1String("text")).toString();
        const QJsonArray origins = o.value(QLatin1String("origins")).toArray();
        // Parts the objects, so the last word of one and the first of the next are not read as
        // one.
        text += QLatin1Char(' ');
        for (int i = 0; i < chars.size(); ++i) {
            // Characters and origins are matched by index. The first character has no predecessor,
            // and characters past the end of the origins are added without a position check.
            if (i > 0 && i < origins.size()) {
                const QJsonArray a = origins[i - 1].toArray(), b = origins[i].toArray();
                // A glyph at x 50 after one at x 300 steps back and gets a blank before it, even
                // when both stand at the same height. A wide gap forwards adds none.
                if (std::abs(b[1].toDouble() - a[1].toDouble()) > 1 || b[0].toDouble() < a[0].toDouble())
                    text += QLatin1Char(' ');
            }
            text += chars[i];
        }
    }
    return text;
}

Run inspect(const QStringList& args)
{
    return run(kInspect, args, 300000);
}

// The name may hold a subfolder, as the picture names in the HTML page do. Only the path is put
// together here; folders must be made by the caller.
QString scratch(const QString& name)
{
    return kScratch + QLatin1Char('/') + name;
}

} // namespace

// Qt Test runs initTestCase first and runs none of the tests if it fails. The tests on
// packages.XPS, packages.docx and packages.html read what it wrote; docxWordsMatchTheSource and
// failedExportKeepsTheOldFile write their own files, once for each row of their _data slots.
class ExportPackagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void xpsPackageIsReadAndRendered();
    void xpsReadsBackThroughOurReader();
    void docxHoldsTheWordsAndPictures();
    void docxWordsMatchTheSource_data();
    void docxWordsMatchTheSource();
    void htmlIsCleanWithPicturesBeside();
    void failedExportKeepsTheOldFile_data();
    void failedExportKeepsTheOldFile();
};

void ExportPackagesTest::initTestCase()
{
    QVERIFY(QFile::exists(kSource));
    // "save" gets no --format, unlike the two "export" calls. The upper-case ending is part of the
    // file name, so later lookups must spell it the same way on a case-sensitive file system.
    QCOMPARE(inspect({QStringLiteral("save"), kSource, scratch(QStringLiteral("packages.XPS"))}).exitCode, 0);
    QCOMPARE(inspect({QStringLiteral("export"), kSource, scratch(QStringLiteral("packages.docx")),
                      QStringLiteral("--format"), QStringLiteral("docx")})
                 .exitCode,
             0);
    QCOMPARE(inspect({QStringLiteral("export"), kSource, scratch(QStringLiteral("packages.html")),
                      QStringLiteral("--format"), QStringLiteral("html")})
                 .exitCode,
             0);
}

void ExportPackagesTest::xpsPackageIsReadAndRendered()
{
    const QString xps = scratch(QStringLiteral("packages.XPS"));
    const Run test = run(QStringLiteral("unzip"), {QStringLiteral("-t"), xps});
    QVERIFY2(test.exitCode == 0, test.out.constData());
    // -Z1 prints the bare entry names, one to a line, which the split below relies on.
    const Run list = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), xps});
    const QStringList parts = QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(parts.contains(QStringLiteral("Documents/1/Pages/2.fpage")));
    QVERIFY(parts.contains(QStringLiteral("Documents/1/Resources/Images/1.jpg")));
    QVERIFY(parts.contains(QStringLiteral("Documents/1/Resources/Images/2.png")));
    // A missing xmllint fails the test here, while a missing xpstopdf further down only skips the
    // rendering.
    QVERIFY(have("xmllint"));
    int xmlParts = 0;
    for (const QString& part : parts) {
        // Resources such as pictures are not XML; every other part must parse as XML.
        if (part.contains(QLatin1String("/Resources/")))
            continue;
        // unzip reads "[" in a name as the start of a wildcard class.
        QString pattern = part;
        // "[Content_Types].xml" becomes "[[]Content_Types].xml", where the class "[[]" matches
        // just the one character "[".
        pattern.replace(QLatin1Char('['), QStringLiteral("[[]"));
        const Run body = run(QStringLiteral("unzip"), {QStringLiteral("-p"), xps, pattern});
        // An empty body would mean that the pattern matched no entry, so this also checks the
        // escaping above.
        QVERIFY2(!body.out.isEmpty(), qPrintable(part));
        QFile f(scratch(QStringLiteral("part.xml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(body.out);
        // The same scratch file is used again for each part. It must be closed first so that all
        // bytes are on disk when xmllint opens it.
        f.close();
        const Run lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), f.fileName()});
        QVERIFY2(lint.exitCode == 0, qPrintable(part + QLatin1Char(' ') + QString::fromUtf8(lint.err)));
        ++xmlParts;
    }
    // Guards the loop itself: if nearly all parts were skipped, it would pass without having
    // checked much.
    QVERIFY(xmlParts >= 10);

    // QSKIP leaves the function, so the checks that need no renderer have to stand above it.
    if (!have("xpstopdf"))
        QSKIP("xpstopdf (libgxps-utils) is not installed: the package was not rendered");
    const QString rendered = scratch(QStringLiteral("packages-xps.pdf"));
    QCOMPARE(run(QStringLiteral("xpstopdf"), {xps, rendered}).exitCode, 0);
    QDir().mkpath(scratch(QStringLiteral("source")));
    QDir().mkpath(scratch(QStringLiteral("ours")));
    for (int page = 1; page <= 2; ++page) {
        // At 50 dots per inch an A4 page is about 413 by 585 pixels, so the comparison is of the
        // look of the page and not of fine edges.
        const QImage ours = renderWithPdftoppm(rendered, page, 50, scratch(QStringLiteral("ours")));
        const QImage source = renderWithPdftoppm(kSource, page, 50, scratch(QStringLiteral("source")));
        const PixelDifference d = compareGray(ours, source);
        // Must come before the numbers are used: when the images could not be compared, `why`
        // tells the reason.
        QVERIFY2(d.compared, qPrintable(d.why));
        qInfo("page %d: mean gray difference %.2f, 99th percentile %d", page, d.mean, d.p99);
        QVERIFY2(d.mean <= 4.0, qPrintable(QStringLiteral("page %1 mean %2").arg(page).arg(d.mean)));
    }
}

void ExportPackagesTest::xpsReadsBackThroughOurReader()
{
    const QJsonArray source = objectPages(kSource);
    const QJsonArray back = objectPages(scratch(QStringLiteral("packages.XPS")));
    // Both sizes are checked before the loop indexes pages 0 and 1 of either array.
    QCOMPARE(back.size(), 2);
    QCOMPARE(source.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject page = back[i].toObject();
        // An A4 page comes back A4: the 1/96-inch sides are read with their
        // fractions.
        const double width = page.value(QLatin1String("width")).toDouble();
        const double height = page.value(QLatin1String("height")).toDouble();
        // The tolerance is tight on purpose: 595 points are 793.33 units of 1/96 inch, and a width
        // cut to 793 would come back as 594.75 and fail.
        QVERIFY2(std::abs(width - 595) < 0.01 && std::abs(height - 842) < 0.01,
                 qPrintable(QStringLiteral("page %1 is %2 x %3").arg(i + 1).arg(width).arg(height)));
        // Comparing the page with itself holds only if each text object read back stands on a
        // single line. The next check can then set plain object counts against the source's counts
        // by line: a source run over two lines counts as two there and comes back as two objects.
        QCOMPARE(kindCounts(page), kindCountsByLine(page));
        QCOMPARE(kindCounts(page), kindCountsByLine(source[i].toObject()));
        // The reference text comes from pdftotext on the source, not from our own reader, so a
        // mistake shared by our PDF and XPS reading would still show. Its pages count from 1,
        // hence i + 1.
        const double f1 = wordF1(words(pageText(page)), words(pdfText(kSource, i + 1)));
        qInfo("page %d: text F1 %.3f", i + 1, f1);
        QVERIFY2(f1 >= 0.98, qPrintable(QStringLiteral("page %1 F1 %2").arg(i + 1).arg(f1)));
    }
    // Fill rules come back as they were written.
    bool winding = false, evenOdd = false;
    for (const QJsonValue& o : back[0].toObject().value(QLatin1String("objects")).toArray()) {
        const QJsonObject object = o.toObject();
        // A path without a fill, like the stroked polyline, says nothing about fill rules and is
        // left out.
        if (object.value(QLatin1String("kind")).toString() != QLatin1String("Path") ||
            object.value(QLatin1String("fill")).isNull())
            continue;
        (object.value(QLatin1String("evenOdd")).toBool() ? evenOdd : winding) = true;
    }
    // Both flags are needed: if every path came back with the same rule, one of them would stay
    // false.
    QVERIFY(winding && evenOdd);
    const Run outline = inspect({QStringLiteral("outline"), scratch(QStringLiteral("packages.XPS"))});
    QVERIFY2(outline.out.contains("Text and shapes") && outline.out.contains("Pictures"), outline.out.constData());
}


void ExportPackagesTest::docxHoldsTheWordsAndPictures()
{
    const QString docx = scratch(QStringLiteral("packages.docx"));
    QCOMPARE(run(QStringLiteral("unzip"), {QStringLiteral("-t"), docx}).exitCode, 0);
    // Debian's own python, where python3-docx is installed.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                            : QStringLiteral("python3");
    // The script prints the number of inline pictures on the first line and the paragraphs after
    // it; the two section() calls below depend on that order.
    const Run py = run(python,
                       {QStringLiteral("-c"),
                        QStringLiteral("import sys, docx\n"
                                       "d = docx.Document(sys.argv[1])\n"
                                       "print(len(d.inline_shapes))\n"
                                       "print('\\n'.join(p.text for p in d.paragraphs))\n"),
                        docx});
    // Has to come before the exit code check, because a missing module also makes python exit with
    // an error. Any other failure of the script fails the test.
    if (py.err.contains("No module named 'docx'"))
        QSKIP("python3-docx is not installed");
    QVERIFY2(py.exitCode == 0, py.err.constData());
    const QString out = QString::fromUtf8(py.out);
    const int pictures = out.section(QLatin1Char('\n'), 0, 0).toInt();
    const Run images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), kSource});
    // pdfimages -list prints two heading lines before its rows, so four lines of output mean two
    // pictures.
    QCOMPARE(pictures, int(images.out.count('\n')) - 2);
    const QStringList got = words(out.section(QLatin1Char('\n'), 1));
    const QStringList expected = words(pdfText(kSource));
    const double f1 = wordF1(got, expected);
    // wordF1 ignores order, so paragraphs written in the wrong sequence would pass it; this share
    // catches them.
    const double ordered = orderedShare(got, expected);
    qInfo("DOCX words: F1 %.3f, in order %.3f", f1, ordered);
    QVERIFY(f1 >= 0.95);
    QVERIFY(ordered >= 0.95);

    if (!have("libreoffice"))
        QSKIP("libreoffice is not installed: the DOCX package was not converted by a word processor");
    const QString outDir = scratch(QStringLiteral("office"));
    QDir().mkpath(outDir);
    const Run office = run(QStringLiteral("libreoffice"),
                           {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                            QStringLiteral("--outdir"), outDir, docx},
                           300000);
    QCOMPARE(office.exitCode, 0);
    // The converter keeps the base name and changes the ending, so packages.docx gives
    // packages.pdf in the output folder.
    QVERIFY(QFile::exists(outDir + QStringLiteral("/packages.pdf")));
}

void ExportPackagesTest::docxWordsMatchTheSource_data()
{
    QTest::addColumn<QString>("source");
    // The relative path serves as the row name too, so a failure names its fixture.
    for (const char* name : {"text/styles.pdf", "text/differences.pdf", "text/tounicode.pdf", "text/standard14.pdf",
                             "text/type3.pdf", "text/type3text.pdf", "text/texstyle.pdf", "text/clipimage.pdf",
                             "text/cjk-identity.pdf", "text/japan1.pdf", "type3/numeric-names.pdf",
                             "type3/vector-font.pdf", "export/columns-spaced.pdf",
                             "export/columns-placed.pdf", "export/columns-turned.pdf"})
        QTest::newRow(name) << QStringLiteral(QUILL_TEST_DATA "/") + QString::fromLatin1(name);
}

// The words of the DOCX body, as python3-docx reads them, against the
// words pdftotext reads from the source: word spaces, lines, columns and
// turned text all come through.
void ExportPackagesTest::docxWordsMatchTheSource()
{
    QFETCH(QString, source);
    // text/styles.pdf gives styles-words.docx. The folder is dropped, so the base names in the
    // data table must differ from each other.
    const QString docx = scratch(QFileInfo(source).completeBaseName() + QStringLiteral("-words.docx"));
    // A file left by an earlier run could otherwise pass for the result of this export.
    QFile::remove(docx);
    const Run exported = inspect({QStringLiteral("export"), source, docx, QStringLiteral("--format"), QStringLiteral("docx")});
    QVERIFY2(exported.exitCode == 0, exported.err.constData());
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                            : QStringLiteral("python3");
    // Python's output encoding can follow the locale; set to UTF-8 it matches the fromUtf8 below
    // and can carry the Japanese and other non-ASCII words.
    const Run py = run(python, {QStringLiteral("-c"),
                                QStringLiteral("import sys, docx\n"
                                               "sys.stdout.reconfigure(encoding='utf-8')\n"
                                               "print('\\n'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs))\n"),
                                docx});
    if (py.err.contains("No module named 'docx'"))
        QSKIP("python3-docx is not installed");
    QVERIFY2(py.exitCode == 0, py.err.constData());
    // A glyph without a character comes out of pdftotext as its code (a
    // control character) and out of the export as the "?" it keeps.
    const QStringList expected = words(pdfText(source).replace(
        QRegularExpression(QStringLiteral("[\\x{01}-\\x{08}\\x{0E}-\\x{1F}]")), QStringLiteral("?")));
    QVERIFY(!expected.isEmpty());
    // A visible-space glyph (U+2423, TeX's code 32) shows the blank it
    // stands for; pdftotext reads it as one, so it parts the words here too.
    const QString body = QString::fromUtf8(py.out).replace(QChar(0x2423), QLatin1Char(' '));
    const double f1 = wordF1(words(body), expected);
    qInfo("%s: DOCX word F1 %.3f", qPrintable(QFileInfo(source).fileName()), f1);
    QVERIFY2(f1 >= 0.97, qPrintable(QStringLiteral("F1 %1").arg(f1)));
}

void ExportPackagesTest::htmlIsCleanWithPicturesBeside()
{
    const QString html = scratch(QStringLiteral("packages.html"));
    QVERIFY(have("xmllint"));
    const Run lint = run(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), html});
    // The HTML parser recovers from bad markup and goes on, so its error output must be empty as
    // well as its exit code 0.
    QVERIFY2(lint.exitCode == 0 && lint.err.isEmpty(), lint.err.constData());
    QFile f(html);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    const QRegularExpression src(QStringLiteral("<img src=\"([^\"]*)\""));
    int pictures = 0;
    for (auto it = src.globalMatch(page); it.hasNext();) {
        const QString name = it.next().captured(1);
        // Picture names are relative to the page, so "packages/" is a folder beside packages.html
        // and scratch() finds the same file a browser would.
        QVERIFY2(name.startsWith(QLatin1String("packages/")), qPrintable(name));
        QVERIFY(QFile::exists(scratch(name)));
        ++pictures;
    }
    // The loop passes when nothing matches, so the count is what proves that the pictures are
    // there.
    QCOMPARE(pictures, 2);
    if (!have("chromium"))
        qInfo("chromium is not installed: the page was not looked at in a browser");
}

void ExportPackagesTest::failedExportKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("xps") << QStringLiteral("xps");
    QTest::newRow("docx") << QStringLiteral("docx");
    QTest::newRow("html") << QStringLiteral("html");
}

void ExportPackagesTest::failedExportKeepsTheOldFile()
{
    QFETCH(QString, format);
    // A page still being loaded cannot be written: the export refuses
    // before it touches the target.
    Document doc(nullptr, 600, 800, QString());
    doc.addPage(200, 200, 0, 0, 200, 200);
    doc.addPage(200, 200, 0, 0, 200, 200);
    // Only the first page is marked as loaded. The second one causes the refusal, so an export
    // that looked at the first page alone would not pass.
    doc.pages()[0]->model().loaded = true;
    const QString target = scratch(QStringLiteral("old.") + format);
    {
        // The inner block closes the file, so the old bytes are written out before the export
        // runs.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    const file_settings_t options;
    const PdfSaveResult r = format == QLatin1String("xps")    ? saveXps(*doc.model(), target, options, -1, -1)
                            : format == QLatin1String("docx") ? saveDocx(*doc.model(), target, options, -1, -1)
                                                              : saveHtml(*doc.model(), target, options, -1, -1);
    QVERIFY(!r.saved);
    // Checks the reason as well, so that a failure from another cause, such as an unwritable path,
    // does not count as the refusal.
    QVERIFY(r.error.contains(QLatin1String("loading")));
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old bytes"));
    // Loaded, the same document is written.
    doc.pages()[1]->model().loaded = true;
    const QString fresh = scratch(QStringLiteral("fresh.") + format);
    const PdfSaveResult ok = format == QLatin1String("xps")    ? saveXps(*doc.model(), fresh, options, -1, -1)
                             : format == QLatin1String("docx") ? saveDocx(*doc.model(), fresh, options, -1, -1)
                                                               : saveHtml(*doc.model(), fresh, options, -1, -1);
    QVERIFY2(ok.saved, qPrintable(ok.error));
}

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included after
// it for the test to link.
QTEST_MAIN(ExportPackagesTest)
#include "tst_export_packages.moc"
