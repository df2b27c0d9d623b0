// A glyph its font's ToUnicode map leaves out has no text of its own: it is
// read as nothing, as other readers read it, and a save gives it none
// (tests/data/text/unmapped-matra.pdf, made by make_unmapped_fixtures.py
// there: XeTeX-like Devanagari whose i-matra has no entry, once bare and
// once inside a span whose /ActualText gives the words whole). (Fonts
// without any ToUnicode keep the Identity reading: tst_text_read_back.)
// - pdftotext and mutool read the same words from the save as from the
//   original (nothing, or U+FFFD, for the matra; the span's text);
// - the saved font still draws the glyph without text: pdftoppm draws the
//   saved page as the original;
// - the window's search finds what readers read: the bare line's words
//   without the matra, the span's words whole, never a glyph number;
// - the in-place editor edits such a run and the save keeps its reading.

#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "QPDFTextWidget.h"
#include "process_run.h"
#include "scratch_file.h"

#include <QtTest>

#include <cmath>

namespace {

const QString kData = QStringLiteral(QUILL_TEST_DATA "/text/");
const QString kMatra = QStringLiteral("unmapped-matra.pdf");
// "दुनिया हिन्दी" as the span gives it, and the bare line's words as
// readers read them, without the i-matra.
const QString kWords = QStringLiteral("\u0926\u0941\u0928\u093f\u092f\u093e \u0939\u093f\u0928\u094d\u0926\u0940");
const QString kFirstRead = QStringLiteral("\u0926\u0941\u0928\u092f\u093e");
const QString kSecondRead = QStringLiteral("\u0939\u0928\u094d\u0926\u0940");

QString scratch(const QString& name) { return scratchIn(QStringLiteral("unmapped_glyphs"), name); }

QString saved(OpenedDocument& doc, const QString& name)
{
    const QString file = scratch(name);
    QFile::remove(file);
    const PdfSaveResult r = savePdf(*doc.document.model(), file, file_settings_t(), -1, -1);
    if (!r.saved)
        qWarning("not saved: %s", qPrintable(r.error));
    return r.saved ? file : QString();
}

// A reader's text of a file, blanks made one.
QString readerText(const QString& reader, const QString& file)
{
    const QStringList args = reader == QLatin1String("pdftotext")
                                 ? QStringList{file, QStringLiteral("-")}
                                 : QStringList{QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                               QStringLiteral("txt"), file};
    return QString::fromUtf8(run(reader, args).out).simplified();
}

// pdftotext's lines of a file, without blank ones.
QStringList readerLines(const QString& file)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).out)
                                   .split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

void key(QWidget* to, int k, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
}

// Pixels' worth of full ink.
double ink(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            sum += (255 - gray.constScanLine(y)[x]) / 255.0;
    return sum;
}

QImage rendered(const QString& file, const QString& png)
{
    const QString root = scratch(png);
    QFile::remove(root + QStringLiteral(".png"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"), file, root});
    return QImage(root + QStringLiteral(".png"));
}

} // namespace

class UnmappedGlyphsTest : public QObject {
    Q_OBJECT
private slots:
    void savedReadsAsOriginal_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reader");
        // pdftotext reads nothing for the matra, mutool U+FFFD. (Without
        // any ToUnicode the two disagree: the Identity reading pdftotext
        // makes is kept, as tst_text_read_back checks.)
        QTest::newRow("pdftotext") << kMatra << QStringLiteral("pdftotext");
        QTest::newRow("mutool") << kMatra << QStringLiteral("mutool");
    }
    void savedReadsAsOriginal()
    {
        QFETCH(QString, file);
        QFETCH(QString, reader);
        OpenedDocument doc(kData + file);
        QCOMPARE(doc.result, 0);
        const QString out = saved(doc, file);
        QVERIFY(!out.isEmpty());
        const QString before = readerText(reader, kData + file);
        QVERIFY(!before.isEmpty());
        QCOMPARE(readerText(reader, out), before);
    }

    // The glyph without text keeps a code of the saved font and is drawn.
    void savedDrawsEveryGlyph()
    {
        OpenedDocument doc(kData + kMatra);
        QCOMPARE(doc.result, 0);
        const QString out = saved(doc, kMatra);
        QVERIFY(!out.isEmpty());
        // The bare line, the page's upper half: each matra left undrawn
        // would take a sixth of its ink.
        const QImage before = rendered(kData + kMatra, QStringLiteral("original"));
        const QImage after = rendered(out, QStringLiteral("saved"));
        QVERIFY(!before.isNull() && before.size() == after.size());
        const QRect line(0, 0, before.width(), before.height() / 2);
        const double inkBefore = ink(before.copy(line)), inkAfter = ink(after.copy(line));
        QVERIFY(inkBefore > 0);
        QVERIFY2(std::abs(inkAfter / inkBefore - 1.0) < 0.02,
                 qPrintable(QStringLiteral("ink %1 against %2").arg(inkAfter).arg(inkBefore)));
    }

    void searchFindsWhatReadersRead_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("hits");
        QTest::newRow("the span's words") << kWords << 1;
        QTest::newRow("a bare word without its matra") << kFirstRead << 1;
        QTest::newRow("the other bare word") << kSecondRead << 1;
        // The matra's glyph number in the fixture's font (368), as a
        // character.
        QTest::newRow("no glyph number") << QStringLiteral("\u0170") << 0;
    }
    void searchFindsWhatReadersRead()
    {
        QFETCH(QString, needle);
        QFETCH(int, hits);
        OpenedDocument doc(kData + kMatra);
        QCOMPARE(doc.result, 0);
        DocPage* page = doc.document.page(0);
        QVERIFY(page);
        const QList<search_st_t> found = page->search(needle, true);
        QCOMPARE(found.size(), hits);
        for (const search_st_t& hit : found) {
            QVERIFY2(hit.text.contains(needle), qPrintable(hit.text));
            QVERIFY(page->gotoSearchResult(hit.shapeNo, needle, true, hit.position) >= 0);
        }
        page->resetSearch();
        QCOMPARE(page->findText(needle) >= 0, hits > 0);
    }

    // The in-place editor edits a run holding a glyph without text: a
    // letter typed at its end is saved after the words, the glyph still
    // reads as nothing.
    void editedRunKeepsItsReading()
    {
        OpenedDocument doc(kData + kMatra);
        QCOMPARE(doc.result, 0);
        DocPage* page = doc.document.page(0);
        QVERIFY(page);
        const QList<PdfShape>& shapes = page->model().shapes;
        int index = -1;
        for (int i = 0; i < shapes.size() && index < 0; ++i)
            if (shapes[i].type == PdfShape::Text && shapes[i].readableText().endsWith(kSecondRead))
                index = i;
        QVERIFY(index >= 0);
        page->setCurrentShape(index);
        page->editText();
        QVERIFY(page->textEditor());
        QPDFPlainTextEdit* edit = page->textEditor()->textEdit();
        QVERIFY(edit);
        const QString letter = QStringLiteral("य");
        key(edit, Qt::Key_End);
        key(edit, Qt::Key_unknown, letter);
        key(edit, Qt::Key_Escape);
        QVERIFY(!page->textEditor());
        const QString out = saved(doc, QStringLiteral("edited.pdf"));
        QVERIFY(!out.isEmpty());
        const QStringList before = readerLines(kData + kMatra);
        const QStringList after = readerLines(out);
        QVERIFY(!before.isEmpty());
        QVERIFY2(after.contains(before.first() + letter), qPrintable(after.join(QLatin1String(" | "))));
    }
};

QTEST_MAIN(UnmappedGlyphsTest)
#include "tst_unmapped_glyphs.moc"
