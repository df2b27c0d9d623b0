// Text read as the page writes it, and written back so that other readers
// read the same (fixtures made by tests/data/text/make_read_back_fixtures.py,
// every font an embedded subset):
// - letter-spaced lines (Tc, under Tz and with Tw) hold the spaces the
//   content shows and no others: in the run's text, in the DOCX export, and
//   for the in-place editor's caret, which moves by letters;
// - glyphs without a Unicode map (a CID font without ToUnicode, CIDs as
//   characters or as glyph indices; a TrueType font whose glyph names say
//   nothing) keep a character each, and the saved file gives it back to
//   pdftotext;
// - a font whose /Widths or /W disagree with its glyphs' own advances is
//   saved with the widths the document set: pdftotext reads the saved line
//   whole, with its words where the original has them;
// - one glyph drawn for two characters (A and Greek alpha, space and
//   no-break space) and the dingbats and Greek letters of the standard
//   symbolic fonts, not embedded, keep their characters through a save;
// - word spacing moves one-byte spaces only: a two-byte <0020> keeps its
//   place in the window and in the saved file;
// - a run whose text is all deleted in the in-place editor is deleted: gone
//   from the saved file, back after undo.

#include "DocumentExport.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "QPDFTextWidget.h"
#include "process_run.h"
#include "scratch_file.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

namespace {

const QString kData = QStringLiteral(QUILL_TEST_DATA "/text/");
// How far a word's box in the saved file may lie from the original's.
constexpr double kMostShift = 0.5;

QString scratch(const QString& name) { return scratchIn(QStringLiteral("text_read_back"), name); }

// The texts of the page's text runs.
QStringList runTexts(const DocPage* page)
{
    QStringList texts;
    for (const PdfShape& s : page->model().shapes)
        if (s.type == PdfShape::Text)
            texts << s.text;
    return texts;
}

// Saved through the save road: the file, or empty when it failed.
QString saved(OpenedDocument& doc, const QString& name)
{
    const QString file = scratch(name);
    QFile::remove(file);
    const PdfSaveResult r = savePdf(*doc.document.model(), file, file_settings_t(), -1, -1);
    if (!r.saved)
        qWarning("not saved: %s", qPrintable(r.error));
    return r.saved ? file : QString();
}

// pdftotext's reading of a file, blanks made one.
QString pdfText(const QString& file)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}).out)
        .simplified();
}

// pdftotext's lines of a file, without blank ones.
QStringList pdfLines(const QString& file)
{
    const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).out);
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

struct WordBox {
    QString text;
    double x0, y0, x1, y1;
};

// pdftotext's words with their boxes.
QList<WordBox> wordBoxes(const QString& file)
{
    const QString html = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}).out);
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<WordBox> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble()});
    }
    return words;
}

// The paragraphs of a DOCX package's body, each its runs' text joined.
QStringList docxParagraphs(const QString& docx)
{
    const Run unzip = run(QStringLiteral("unzip"), {QStringLiteral("-p"), docx, QStringLiteral("word/document.xml")});
    QStringList paragraphs;
    QXmlStreamReader xml(unzip.out);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("p"))
            paragraphs << QString();
        else if (xml.name() == QLatin1String("t") && !paragraphs.isEmpty())
            paragraphs.last() += xml.readElementText();
    }
    return paragraphs;
}

void key(QWidget* to, int k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(to, &press);
}

// Every word pdftotext finds in `saved` where it finds it in `original`.
void sameWordBoxes(const QString& original, const QString& saved)
{
    const QList<WordBox> before = wordBoxes(original);
    const QList<WordBox> after = wordBoxes(saved);
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const WordBox& a = before[i];
        const WordBox& b = after[i];
        QCOMPARE(b.text, a.text);
        const double shift = std::max({std::fabs(a.x0 - b.x0), std::fabs(a.x1 - b.x1), std::fabs(a.y0 - b.y0),
                                       std::fabs(a.y1 - b.y1)});
        QVERIFY2(shift <= kMostShift, qPrintable(QStringLiteral("%1 moved %2 pt").arg(a.text).arg(shift)));
    }
}

const QString kSpaced = QStringLiteral("letter-spacing.pdf");

} // namespace

class TextReadBackTest : public QObject {
    Q_OBJECT
private slots:
    // Each line is one run whose text holds its words and the spaces
    // between them, whatever the letter spacing, and the DOCX export
    // writes the same words.
    void letterSpacedRuns_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("2 Tc at 14 pt") << QStringLiteral("Charspacing two");
        QTest::newRow("3 Tc at 10 pt, 150 Tz") << QStringLiteral("Wide and scaled");
        QTest::newRow("1 Tc at 8 pt, 60 Tz") << QStringLiteral("Narrow letters");
        QTest::newRow("2.5 Tc and 6 Tw") << QStringLiteral("Words with spaces");
        QTest::newRow("2 Tc, words apart by TJ gaps") << QStringLiteral("Gaps between words");
        QTest::newRow("CFF font, 2 Tc") << QStringLiteral("Type one spaced");
        QTest::newRow("CFF font, 1.8 Tc, 130 Tz") << QStringLiteral("Compact spaced");
    }
    void letterSpacedRuns()
    {
        QFETCH(QString, line);
        OpenedDocument doc(kData + kSpaced);
        QCOMPARE(doc.result, 0);
        const DocPage* page = doc.document.page(0);
        QVERIFY(page);
        const QStringList texts = runTexts(page);
        QVERIFY2(texts.contains(line), qPrintable(texts.join(QLatin1String(" | "))));

        const QString docx = scratch(QStringLiteral("letter-spacing.docx"));
        QFile::remove(docx);
        QVERIFY(saveDocx(*doc.document.model(), docx, file_settings_t(), -1, -1).saved);
        const QString body = QLatin1Char(' ') + docxParagraphs(docx).join(QLatin1Char(' ')).simplified()
                             + QLatin1Char(' ');
        QVERIFY2(body.contains(QLatin1Char(' ') + line + QLatin1Char(' ')), qPrintable(body));
    }

    // In the in-place editor a letter-spaced run's caret steps letter by
    // letter: Home and four Right put it after "Char".
    void caretMovesByLetters()
    {
        OpenedDocument doc(kData + kSpaced);
        QCOMPARE(doc.result, 0);
        DocPage* page = doc.document.page(0);
        QVERIFY(page);
        const int index = findText(page, QStringLiteral("Charspacing two"));
        QVERIFY(index >= 0);
        page->setCurrentShape(index);
        page->editText();
        QVERIFY(page->textEditor());
        QPDFPlainTextEdit* edit = page->textEditor()->textEdit();
        QVERIFY(edit);
        key(edit, Qt::Key_Home);
        for (int i = 0; i < 4; ++i)
            key(edit, Qt::Key_Right);
        key(edit, Qt::Key_W, QStringLiteral("W"));
        key(edit, Qt::Key_Escape);
        QVERIFY(!page->textEditor() || !page->textEditor()->textEdit());
        QCOMPARE(page->model().shapes[index].text, QStringLiteral("CharWspacing two"));
    }

    // A glyph the font gives no Unicode keeps a character (never U+0000),
    // and the saved file's map gives pdftotext that character back.
    void glyphsWithoutUnicode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("CID font, CIDs as characters") << QStringLiteral("no-map-cid.pdf")
                                                      << QStringLiteral("Kept as written");
        // Glyph indices below 32 read as no character: "?" each.
        QTest::newRow("CID font, glyph indices") << QStringLiteral("no-map-gids.pdf") << QString(18, QLatin1Char('?'));
        QTest::newRow("TrueType font, names of no list") << QStringLiteral("no-map-truetype.pdf")
                                                         << QStringLiteral("Names say nothing");
    }
    void glyphsWithoutUnicode()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        OpenedDocument doc(kData + file);
        QCOMPARE(doc.result, 0);
        const DocPage* page = doc.document.page(0);
        QVERIFY(page);
        QCOMPARE(runTexts(page), QStringList{text});
        const QString out = saved(doc, file);
        QVERIFY(!out.isEmpty());
        QCOMPARE(pdfText(out), text);
    }

    // Saved with the widths the document set, the line reads back whole
    // and its words keep their boxes.
    void documentWidths_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("/Widths 1.4 times the advances") << QStringLiteral("widths-wide.pdf");
        QTest::newRow("/Widths 0.7 times the advances") << QStringLiteral("widths-narrow.pdf");
        QTest::newRow("/W 1.3 times the advances") << QStringLiteral("widths-cid.pdf");
    }
    void documentWidths()
    {
        QFETCH(QString, file);
        OpenedDocument doc(kData + file);
        QCOMPARE(doc.result, 0);
        const QString out = saved(doc, file);
        QVERIFY(!out.isEmpty());
        QCOMPARE(pdfText(out), QStringLiteral("Widths disagree here"));
        sameWordBoxes(kData + file, out);
    }

    // Each line reads as the original's fonts say, in the window, in the
    // saved file as pdftotext reads it (which reads a no-break space as a
    // space) and in the saved file opened again.
    void charactersKeptThroughSave_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::newRow("one glyph for A and Greek alpha, one for space and no-break space")
            << QStringLiteral("shared-glyph.pdf") << QStringLiteral("xAy x\u0391y z\u00A0z");
        QTest::newRow("ZapfDingbats in its own encoding")
            << QStringLiteral("standard-symbolic.pdf") << QStringLiteral("\u2713\u2714\u2715\u2716");
        QTest::newRow("ZapfDingbats with Differences of its names")
            << QStringLiteral("standard-symbolic.pdf") << QStringLiteral("\u2713\u2714");
        QTest::newRow("Symbol") << QStringLiteral("standard-symbolic.pdf") << QStringLiteral("\u03B1\u03B2\u03B3");
    }
    void charactersKeptThroughSave()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        const QString shown = QString(line).replace(QChar(0xA0), QLatin1Char(' '));
        QVERIFY2(pdfLines(kData + file).contains(shown), "the original does not read so");
        OpenedDocument doc(kData + file);
        QCOMPARE(doc.result, 0);
        QVERIFY(doc.document.page(0));
        QVERIFY2(runTexts(doc.document.page(0)).contains(line),
                 qPrintable(runTexts(doc.document.page(0)).join(QLatin1String(" | "))));
        const QString out = saved(doc, file);
        QVERIFY(!out.isEmpty());
        QVERIFY2(pdfLines(out).contains(shown), qPrintable(pdfLines(out).join(QLatin1String(" | "))));
        OpenedDocument again(out);
        QCOMPARE(again.result, 0);
        QVERIFY(again.document.page(0));
        QVERIFY2(runTexts(again.document.page(0)).contains(line),
                 qPrintable(runTexts(again.document.page(0)).join(QLatin1String(" | "))));
    }

    // Under 30 Tw the two-byte <0020> of a Type0 font is a glyph that word
    // spacing leaves alone and the one-byte spaces of a simple font are
    // widened: the saved words stand where pdftotext finds the original's.
    void wordSpacingOnOneByteSpaces()
    {
        const QString file = QStringLiteral("two-byte-space.pdf");
        OpenedDocument doc(kData + file);
        QCOMPARE(doc.result, 0);
        const QString out = saved(doc, file);
        QVERIFY(!out.isEmpty());
        QCOMPARE(pdfText(out), QStringLiteral("Two byte spaces One byte spaces"));
        sameWordBoxes(kData + file, out);
    }

    // Deleting all of a run's text in the in-place editor deletes the run,
    // as one undo step: gone from the saved file, back after undo.
    void emptiedRunDeleted()
    {
        const QString file = QStringLiteral("two-byte-space.pdf");
        const QString line = QStringLiteral("One byte spaces");
        OpenedDocument doc(kData + file);
        QCOMPARE(doc.result, 0);
        DocPage* page = doc.document.page(0);
        QVERIFY(page);
        const int runs = int(page->model().shapes.size());
        const int index = findText(page, line);
        QVERIFY(index >= 0);
        const qsizetype steps = page->model().undoStack.size();
        page->setCurrentShape(index);
        page->editText();
        QVERIFY(page->textEditor());
        QPDFPlainTextEdit* edit = page->textEditor()->textEdit();
        key(edit, Qt::Key_A, QString(), Qt::ControlModifier);
        key(edit, Qt::Key_Delete);
        key(edit, Qt::Key_Escape);
        QVERIFY(!page->textEditor());
        QCOMPARE(page->model().shapes.size(), runs - 1);
        QCOMPARE(findText(page, line), -1);
        QCOMPARE(page->model().undoStack.size(), steps + 1);
        const QString without = saved(doc, QStringLiteral("emptied.pdf"));
        QVERIFY(!without.isEmpty());
        QCOMPARE(pdfText(without), QStringLiteral("Two byte spaces"));

        doc.document.undo();
        QCOMPARE(page->model().shapes.size(), runs);
        QCOMPARE(findText(page, line), index);
        const QString with = saved(doc, QStringLiteral("emptied-undone.pdf"));
        QVERIFY(!with.isEmpty());
        QCOMPARE(pdfText(with), QStringLiteral("Two byte spaces One byte spaces"));
    }
};

QTEST_MAIN(TextReadBackTest)
#include "tst_text_read_back.moc"
