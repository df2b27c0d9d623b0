// Text laid out as a web browser prints it reads the same after a save
// (fixtures made by tests/data/text/make_spans_fixtures.py): Devanagari
// clusters and pointed Hebrew inside spans with /ActualText, and Arabic
// presentation forms placed glyph by glyph under a mirrored text matrix.
// pdftotext and mutool read the same words from the save as from the
// original, and the save holds each span once, inside the text object.
//
// The in-place editor still edits such runs: a run edited back to its text
// keeps its span's replacement text; a run whose text changed reads as its
// glyphs (the span's /ActualText is dropped, its /Lang kept), and one undo
// brings the span's text back.

#include "../document/PageEditing.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "QPDFTextWidget.h"
#include "process_run.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kData = QStringLiteral(QUILL_TEST_DATA "/text/");
const QString kScratch = QStringLiteral(QUILL_TEST_TMP);

// The words an outside reader finds on the page, in its order, spaces and
// line breaks made one.
QString pdftotextWords(const QString& file)
{
    const Run r = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    return r.exitCode == 0 ? QString::fromUtf8(r.out).simplified() : QStringLiteral("pdftotext failed");
}

QString mutoolWords(const QString& file)
{
    const Run r = run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                                 QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), file});
    return r.exitCode == 0 ? QString::fromUtf8(r.out).simplified() : QStringLiteral("mutool failed");
}

// The file's objects uncompressed, as qpdf writes them.
QByteArray uncompressed(const QString& file)
{
    return run(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), file,
                                        QStringLiteral("-")})
        .out;
}

// How many marked-content sequences of the page hold `entry` (once per
// span: a span is written where its dictionary is).
int spansWith(const QByteArray& objects, const QByteArray& entry)
{
    return int(objects.count("/" + entry));
}

// Every span of the content lies between a BT and its ET.
bool spansInsideTextObjects(const QByteArray& objects)
{
    bool inText = false;
    const QList<QByteArray> tokens = objects.simplified().split(' ');
    for (const QByteArray& t : tokens) {
        if (t == "BT")
            inText = true;
        else if (t == "ET")
            inText = false;
        else if ((t == "BDC" || t.endsWith(">>BDC")) && !inText)
            return false;
    }
    return true;
}

QString savedThroughRoad(OpenedDocument& doc, const QString& name)
{
    const QString saved = kScratch + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QFile::remove(saved);
    const PdfSaveResult r = savePdf(*doc.document.model(), saved, file_settings_t(), -1, -1);
    if (!r.saved)
        qWarning("not saved: %s", qPrintable(r.error));
    return r.saved ? saved : QString();
}

void key(QWidget* to, int k, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
}

} // namespace

class TestSpansPlacedText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(QFile::exists(kData + QStringLiteral("spans-devanagari.pdf"))); }

    void outsideReadersReadTheSameWords_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("words");   // words pdftotext must find in both
        QTest::newRow("devanagari clusters in spans")
            << QStringLiteral("spans-devanagari")
            << QStringList{QStringLiteral("नमस्ते"), QStringLiteral("दुनिया"), QStringLiteral("कर्म")};
        QTest::newRow("pointed hebrew in spans") << QStringLiteral("spans-hebrew") << QStringList();
        QTest::newRow("arabic placed one by one")
            << QStringLiteral("placed-arabic")
            << QStringList{QStringLiteral("مرحبا"), QStringLiteral("بكم"), QStringLiteral("في"),
                           QStringLiteral("هذا"), QStringLiteral("العالم")};
    }

    void outsideReadersReadTheSameWords()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, words);
        const QString source = kData + fixture + QStringLiteral(".pdf");
        OpenedDocument doc(source);
        QVERIFY(doc.document.page(0));
        const QString saved = savedThroughRoad(doc, QStringLiteral("spans-saved-") + fixture);
        QVERIFY(!saved.isEmpty());
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}).exitCode, 0);

        const QString before = pdftotextWords(source);
        for (const QString& w : std::as_const(words))
            QVERIFY2(before.contains(w), qPrintable(before));
        QCOMPARE(pdftotextWords(saved), before);
        QCOMPARE(mutoolWords(saved), mutoolWords(source));

        // Each span once, inside its text object.
        const QByteArray original = uncompressed(source), written = uncompressed(saved);
        QCOMPARE(spansWith(written, "ActualText"), spansWith(original, "ActualText"));
        QCOMPARE(spansWith(written, "Lang"), spansWith(original, "Lang"));
        QCOMPARE(spansWith(written, "E (karma)"), spansWith(original, "E (karma)"));
        QVERIFY(spansInsideTextObjects(written));
    }

    void editedRunsKeepOrDropTheirSpanText()
    {
        const QString source = kData + QStringLiteral("spans-devanagari.pdf");
        OpenedDocument doc(source);
        DocPage* page = doc.document.page(0);
        QVERIFY(page);
        // The run of the i-matra drawn before its consonant: its span reads
        // "नि".
        const QList<PdfShape>& shapes = page->model().shapes;
        int index = -1;
        for (int i = 0; i < shapes.size() && index < 0; ++i)
            if (shapes[i].type == PdfShape::Text && shapes[i].text == QStringLiteral("िन"))
                index = i;
        QVERIFY(index >= 0);
        const QString original = pdftotextWords(source);

        // Typed and taken back: the text is as read, so is its span.
        page->setCurrentShape(index);
        page->editText();
        QVERIFY(page->textEditor());
        QPDFPlainTextEdit* edit = page->textEditor()->textEdit();
        edit->moveCursor(QTextCursor::End);
        key(edit, Qt::Key_A, QStringLiteral("क"));
        key(edit, Qt::Key_Backspace);
        key(edit, Qt::Key_Escape);
        QCOMPARE(page->model().shapes[index].text, QStringLiteral("िन"));
        QString saved = savedThroughRoad(doc, QStringLiteral("spans-edited-back"));
        QCOMPARE(pdftotextWords(saved), original);

        // A letter added: the run reads as its glyphs, the letter with them.
        page->setCurrentShape(index);
        page->editText();
        QVERIFY(page->textEditor());
        edit = page->textEditor()->textEdit();
        edit->moveCursor(QTextCursor::End);
        key(edit, Qt::Key_A, QStringLiteral("क"));
        key(edit, Qt::Key_Escape);
        QCOMPARE(page->model().shapes[index].text, QStringLiteral("िनक"));
        saved = savedThroughRoad(doc, QStringLiteral("spans-edited"));
        const QString edited = pdftotextWords(saved);
        QVERIFY2(edited.contains(QStringLiteral("िनक")) && !edited.contains(QStringLiteral("नि")), qPrintable(edited));
        QVERIFY2(edited.contains(QStringLiteral("नमस्ते")) && edited.contains(QStringLiteral("कर्म")),
                 qPrintable(edited));
        const QByteArray written = uncompressed(saved);
        QCOMPARE(spansWith(written, "ActualText"), spansWith(uncompressed(source), "ActualText") - 1);
        QCOMPARE(spansWith(written, "Lang"), 1);
        QCOMPARE(spansWith(written, "E (karma)"), 1);

        // One undo: the run and its span as read.
        page->undo();
        QCOMPARE(page->model().shapes[index].text, QStringLiteral("िन"));
        saved = savedThroughRoad(doc, QStringLiteral("spans-edit-undone"));
        QCOMPARE(pdftotextWords(saved), original);
    }
};

QTEST_MAIN(TestSpansPlacedText)
#include "tst_spans_placed_text.moc"
