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
//   whole, with its words where the original has them.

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

void key(QWidget* to, int k, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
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
        const QList<WordBox> before = wordBoxes(kData + file);
        const QList<WordBox> after = wordBoxes(out);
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
};

QTEST_MAIN(TextReadBackTest)
#include "tst_text_read_back.moc"
