// In-place editing of lines whose words are placed apart by the producer,
// with no space glyph in the font (fixtures made by
// tests/data/textedit/make_words_fixtures.py: an embedded Type 1 subset
// and an embedded TrueType subset; the standard Helvetica of edit.pdf for
// a font that has a space glyph). The editor draws every glyph of the run
// where the page draws it; typed words are kept, in the middle of a line
// they push the rest along; word moves stop at the run's word spaces; a
// character the font lacks is refused, whatever its code, and nothing of
// the run moves. Committed and saved, pdftotext reads back exactly the text
// typed, and one undo restores the run.
//
// Runs drawn with ligature glyphs (tests/data/textedit/
// make_ligature_fixtures.py): a typed letter is drawn with the glyph of that
// letter alone, never with a ligature that starts with it, and a run edited
// around its ligatures writes each of them once, with its letters.

#include "../document/PageEditing.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "QPDFTextWidget.h"
#include "glyph_drawing.h"
#include "process_run.h"

#include <QInputMethodEvent>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextCursor>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kData = QStringLiteral(QUILL_TEST_DATA "/textedit/");
const QString kScratch = QStringLiteral(QUILL_TEST_TMP);
const QString kFirstLine = QStringLiteral("In this license document the following terms are used:");
const QString kSecondLine = QStringLiteral("To use the features of");
// The most a glyph's drawing in the editor may differ from the page's (see
// drawingDifference).
constexpr double kMostDifference = 0.1;
const QString kMissing = QStringLiteral("This font doesn't contain these characters.\nTry choosing another font.");

// The index of the page's first text object whose text starts with start.
int runStartingWith(const DocPage* page, const QString& start)
{
    const QList<PdfShape>& shapes = page->model().shapes;
    for (int i = 0; i < shapes.size(); ++i)
        if (shapes[i].type == PdfShape::Text && shapes[i].text.startsWith(start))
            return i;
    return -1;
}

void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(to, &press);
}

void typeInto(QWidget* to, const QString& text)
{
    for (const QChar c : text)
        key(to, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(c));
}

// The characters the editor holds, lines joined by "\n" (an image stands
// for the characters of its name, a line's placeholder for nothing), and
// for each character the cursor position of the image or space it is in.
QString editorText(const QPDFPlainTextEdit* e, QList<int>* positions = nullptr)
{
    QString out;
    auto add = [&](const QString& chars, int at) {
        out += chars;
        if (positions)
            positions->append(QList<int>(chars.size(), at));
    };
    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next()) {
        if (b != e->document()->begin())
            add(QStringLiteral("\n"), b.position());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const bool image = f.charFormat().isImageFormat();
            const QString name = image ? f.charFormat().toImageFormat().name() : QString();
            if (name == QLatin1String("null"))
                continue;
            for (int c = 0; c < f.length(); ++c)
                add(image ? QPDFPlainTextEdit::charactersOf(name) : f.text().mid(c, 1), f.position() + c);
        }
    }
    return out;
}

struct Opened {
    OpenedDocument doc;
    DocPage* page = nullptr;
    int index = -1;
    Opened(const QString& file, const QString& start) : doc(file)
    {
        page = doc.document.page(0);
        if (page)
            index = runStartingWith(page, start);
    }
    QPDFPlainTextEdit* edit() const { return page->textEditor() ? page->textEditor()->textEdit() : nullptr; }
    const PdfShape& shape() const { return page->model().shapes[index]; }
    void open()
    {
        page->setCurrentShape(index);
        page->editText();
    }
    void commit() { key(edit(), Qt::Key_Escape); }
    // Saved through the save road: the file, or empty when it failed.
    QString save(const QString& name)
    {
        const QString saved = kScratch + QLatin1Char('/') + name + QStringLiteral(".pdf");
        const PdfSaveResult r = savePdf(*doc.document.model(), saved, file_settings_t(), -1, -1);
        if (!r.saved)
            qWarning("not saved: %s", qPrintable(r.error));
        return r.saved ? saved : QString();
    }
    // pdftotext's reading of the saved page.
    QString savedText(const QString& name)
    {
        const QString saved = save(name);
        if (saved.isEmpty())
            return QStringLiteral("not saved");
        const Run text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), saved, QStringLiteral("-")});
        return QString::fromUtf8(text.out);
    }
};

// pdftotext's reading of a file.
QString pdfText(const QString& file)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}).out);
}

const QString kLigatures = QStringLiteral("ligatures-type1.pdf");
// Nimbus Roman: a single "f", then the ff, fi and fl ligatures.
const QString kRomanLine = QStringLiteral("Of the difference. It uses some strategies to fit a flat little picture");
// Nimbus Sans: the ff, ffi and fl ligatures and no single "f".
const QString kSansLine = QStringLiteral("The coffee in the office flows");

// The glyph's name in the font ("f", "fi", ...).
QString glyphName(FT_Face face, int glyph)
{
    char name[64] = {};
    if (!face || glyph < 0 || FT_Get_Glyph_Name(face, FT_UInt(glyph), name, sizeof name) != 0)
        return QString();
    return QString::fromLatin1(name);
}

// How many glyphs of the run draw something, and whether two of them are
// drawn at one place.
int drawnGlyphs(const PdfShape& s, bool* twiceAtOnePlace)
{
    QSet<QPair<qint64, qint64>> places;
    int drawn = 0;
    *twiceAtOnePlace = false;
    for (qsizetype i = 0; i < s.glyphIds.size(); ++i) {
        if (s.glyphIds[i] < 0)
            continue;
        ++drawn;
        const glyph_pos_t g = s.glyphPositions[i];
        const QPair<qint64, qint64> place(qRound64(g.x * 100), qRound64(g.y * 100));
        *twiceAtOnePlace = *twiceAtOnePlace || places.contains(place);
        places.insert(place);
    }
    return drawn;
}

// pdftotext's lines with runs of blanks made one.
QStringList textLines(const QString& text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.simplified();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

void addFontRows()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Type 1 subset") << QStringLiteral("words-type1.pdf");
    QTest::newRow("TrueType subset") << QStringLiteral("words-truetype.pdf");
}

} // namespace

class TextEditWordsTest : public QObject {
    Q_OBJECT
private slots:
    // Every glyph of the run's first line is drawn by the editor where the
    // page draws it, whole: within a pixel, the same strokes in its box.
    void editorDrawsEveryGlyphAsThePage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::newRow("Type 1 subset") << QStringLiteral("textedit/words-type1.pdf") << kFirstLine;
        QTest::newRow("TrueType subset") << QStringLiteral("textedit/words-truetype.pdf") << kFirstLine;
        // TeX's way: CFF subsets, words apart by kerning and by runs.
        QTest::newRow("CFF subset") << QStringLiteral("text/texstyle.pdf")
                                    << QStringLiteral("Zlings are a collection of little animals.");
        QTest::newRow("CID TrueType") << QStringLiteral("text/cjk-identity.pdf") << QStringLiteral("中文文字測試");
    }
    void editorDrawsEveryGlyphAsThePage()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        Opened o(QStringLiteral(QUILL_TEST_DATA "/") + file, line);
        QCOMPARE(o.doc.result, 0);
        QVERIFY(o.index >= 0);
        DocPage* page = o.page;
        page->setShown(true);
        QImage shown(page->size(), QImage::Format_ARGB32);
        shown.fill(Qt::white);
        page->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
        PdfShape run = o.shape();
        run.updateTextBounds();

        o.open();
        QVERIFY(o.edit());
        QPDFTextWidget* frame = page->textEditor();
        QImage edited(page->size(), QImage::Format_ARGB32);
        edited.fill(Qt::white);
        {
            QPainter p(&edited);
            frame->render(&p, frame->geometry().topLeft(), QRegion(), QWidget::DrawChildren);
        }

        int compared = 0;
        double worst = 0;
        const double y0 = run.glyphPositions.first().y;
        for (qsizetype i = 0; i < run.glyphIds.size(); ++i) {
            const glyph_pos_t g = run.glyphPositions[i];
            if (run.glyphIds[i] < 0 || g.y != y0 || g.width <= 0)
                continue;
            const QRect box(int(std::floor(g.x + g.left)), int(std::floor(g.y - g.top)), g.width + 1, g.height + 1);
            const double difference = drawingDifference(shown, edited, box);
            QVERIFY2(difference <= kMostDifference,
                     qPrintable(QStringLiteral("glyph %1 '%2': %3 % of its pixels differ")
                                    .arg(i)
                                    .arg(run.text.at(i))
                                    .arg(difference * 100, 0, 'f', 1)));
            worst = std::max(worst, difference);
            ++compared;
        }
        qInfo("%d glyphs: at most %.1f %% of a glyph's pixels differ", compared, worst * 100);
        QCOMPARE(compared, line.size() - line.count(QLatin1Char(' ')));
    }

    // The run's word spaces are spaces of the editor's text: word moves
    // stop at them, and a commit of unchanged text gives back the same run.
    void wordSpacesAreTheEditorsSpaces_data() { addFontRows(); }
    void wordSpacesAreTheEditorsSpaces()
    {
        QFETCH(QString, file);
        Opened o(kData + file, kFirstLine);
        QVERIFY(o.index >= 0);
        const PdfShape old = o.shape();
        o.open();
        QPDFPlainTextEdit* e = o.edit();
        QVERIFY(e);
        QCOMPARE(editorText(e), kFirstLine);

        key(e, Qt::Key_Home, Qt::ControlModifier);
        key(e, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(e->textCursor().position(), 3);  // after "In "
        key(e, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(e->textCursor().position(), 8);  // after "this "
        key(e, Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(e->textCursor().selectionStart(), 8);
        QCOMPARE(e->textCursor().selectionEnd(), 16);  // "license " selected
        key(e, Qt::Key_Delete);
        QCOMPARE(editorText(e), QStringLiteral("In this document the following terms are used:"));
        // The editor's own undo brings the word back: the text as loaded.
        key(e, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editorText(e), kFirstLine);

        // Changed and changed back: the commit gives the run it read.
        key(e, Qt::Key_End, Qt::ControlModifier);
        typeInto(e, QStringLiteral("o"));
        key(e, Qt::Key_Backspace);
        o.commit();
        QVERIFY(!o.edit());
        const PdfShape now = o.shape();
        QCOMPARE(now.text, old.text);
        QCOMPARE(now.glyphIds.toList(), old.glyphIds.toList());
        for (qsizetype i = 0; i < old.glyphPositions.size(); ++i) {
            const QString at = QStringLiteral("glyph %1 '%2'").arg(i).arg(old.text.at(i));
            QVERIFY2(std::fabs(now.glyphPositions[i].x - old.glyphPositions[i].x) < 0.01, qPrintable(at));
            QVERIFY2(std::fabs(now.glyphPositions[i].y - old.glyphPositions[i].y) < 0.01, qPrintable(at));
        }
    }

    // Words typed at the end of the run or inside it are kept; a character
    // the font lacks is refused with the message. The glyphs after an
    // insertion move along by the inserted text, none overlaps the next,
    // the saved page reads as typed, and one undo restores the run.
    void typedWordsAreKept_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("start");   // the edited run's text
        QTest::addColumn<QString>("keys");    // after Ctrl+End: "<" Home, ">" Right
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");    // the last line as pdftotext reads it after the save
        QTest::addColumn<int>("messages");
        const QString end;
        const QString third = QStringLiteral("<>>");  // after "To"
        for (const QString& file : {QStringLiteral("words-type1.pdf"), QStringLiteral("words-truetype.pdf")}) {
            const QByteArray kind = file.contains(QLatin1String("type1")) ? "Type 1" : "TrueType";
            QTest::addRow("%s, words at the end", kind.constData())
                << file << kSecondLine << end << QStringLiteral(" one two three four")
                << QStringLiteral("To use the features of one two three four") << 0;
            QTest::addRow("%s, single letters", kind.constData())
                << file << kSecondLine << end << QStringLiteral(" a c d e f g h")
                << QStringLiteral("To use the features of a c d e f g h") << 0;
            QTest::addRow("%s, words inside", kind.constData())
                << file << kSecondLine << third << QStringLiteral(" one two")
                << QStringLiteral("To one two use the features of") << 0;
            QTest::addRow("%s, lacking letter refused", kind.constData())
                << file << kSecondLine << end << QStringLiteral(" Xone") << QStringLiteral("To use the features of one") << 1;
        }
        QTest::newRow("standard Helvetica, words at the end")
            << QStringLiteral("edit.pdf") << QStringLiteral("Type one line") << end << QStringLiteral(" one two three four")
            << QStringLiteral("Type one line one two three four") << 0;
    }
    void typedWordsAreKept()
    {
        QFETCH(QString, file);
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(int, messages);
        Opened o(kData + file, start);
        QVERIFY(o.index >= 0);
        const PdfShape old = o.shape();
        const QList<PdfShape> before = o.page->model().shapes;
        o.open();
        QPDFPlainTextEdit* e = o.edit();
        QVERIFY(e);
        const QString loaded = editorText(e);
        key(e, Qt::Key_End, Qt::ControlModifier);
        for (const QChar k : keys)
            key(e, k == QLatin1Char('<') ? Qt::Key_Home : Qt::Key_Right);
        const int at = e->textCursor().position() - e->textCursor().block().position();
        QSignalSpy shown(o.page, &DocPage::ShowNote);
        typeInto(e, typed);
        QCOMPARE(shown.size(), messages);
        if (messages)
            QCOMPARE(shown.first().first().toString(), kMissing);
        QString kept = typed;
        kept.remove(QLatin1Char('X'));
        // The editor shows what was kept, where it was typed.
        QString expected = loaded;
        const int lineStart = int(loaded.lastIndexOf(QLatin1Char('\n'))) + 1;
        expected.insert(lineStart + at, kept);
        QCOMPARE(editorText(e), expected);
        o.commit();
        QVERIFY(!o.edit());

        const PdfShape now = o.shape();
        QString text = old.text;
        const int runLineStart = int(old.text.size() - (loaded.size() - lineStart));
        text.insert(runLineStart + at, kept);
        QCOMPARE(now.text, text);
        const qsizetype inserted = kept.size();
        // Every glyph keeps its id; the ones after the insertion moved along
        // by the same amount, the advance of what was inserted.
        const qsizetype from = runLineStart + at;
        for (qsizetype i = 0; i < old.glyphIds.size(); ++i)
            QCOMPARE(now.glyphIds[i < from ? i : i + inserted], old.glyphIds[i]);
        if (from < old.glyphIds.size()) {
            const double shift = now.glyphPositions[from + inserted].x - old.glyphPositions[from].x;
            QVERIFY2(shift > 10, qPrintable(QString::number(shift)));
            for (qsizetype i = from; i < old.glyphIds.size(); ++i)
                if (old.glyphPositions[i].y == old.glyphPositions[from].y)
                    QVERIFY2(std::fabs(now.glyphPositions[i + inserted].x - old.glyphPositions[i].x - shift) < 0.01,
                             qPrintable(QString::number(i)));
        }
        // Along each line the drawn glyphs follow one another: neighbouring
        // boxes overlap by no more than a letter's overhang.
        for (qsizetype i = 1; i < now.glyphIds.size(); ++i) {
            qsizetype j = i - 1;
            while (j >= 0 && now.glyphIds[j] < 0)
                --j;
            const glyph_pos_t a = now.glyphPositions[j < 0 ? 0 : j], b = now.glyphPositions[i];
            if (j < 0 || now.glyphIds[i] < 0 || a.y != b.y || a.width <= 0 || b.width <= 0)
                continue;
            const double overlap = (a.x + a.left + a.width) - (b.x + b.left);
            QVERIFY2(overlap <= 0.3 * std::min(a.width, b.width) + 1.0,
                     qPrintable(QStringLiteral("glyph %1 '%2' over glyph %3 '%4'")
                                    .arg(i)
                                    .arg(now.text.at(i))
                                    .arg(j)
                                    .arg(now.text.at(j))));
        }

        const QStringList lines = textLines(o.savedText(QStringLiteral("words-%1").arg(QTest::currentDataTag())
                                                             .replace(QLatin1Char(' '), QLatin1Char('-'))
                                                             .remove(QLatin1Char(','))));
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.contains(line), qPrintable(lines.join(QLatin1Char('|'))));

        // One undo gives the run back as it was, and nothing else changed.
        o.page->undo();
        QCOMPARE(o.page->model().shapes.size(), before.size());
        for (int j = 0; j < before.size(); ++j)
            QCOMPARE(shapeDifferences(o.page->model().shapes[j], before[j]), QStringList());
    }

    // A typed letter is drawn with the glyph of that letter alone, in a run
    // whose font also holds ligatures starting with it; where the font has
    // no glyph for the single letter, it is refused. The saved page reads
    // as typed, with one glyph per typed letter.
    void typedLettersAreNeverLigatures_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("notes");
        QTest::newRow("four") << kRomanLine << QStringLiteral(" four") << QStringLiteral(" four") << 0;
        QTest::newRow("office") << kRomanLine << QStringLiteral(" office") << QStringLiteral(" office") << 0;
        QTest::newRow("fluff") << kRomanLine << QStringLiteral(" fluff") << QStringLiteral(" fluff") << 0;
        QTest::newRow("no single f") << kSansLine << QStringLiteral(" fi") << QStringLiteral(" i") << 1;
    }
    void typedLettersAreNeverLigatures()
    {
        QFETCH(QString, line);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, notes);
        Opened o(kData + kLigatures, line);
        QVERIFY(o.index >= 0);
        const PdfShape old = o.shape();
        QCOMPARE(old.text, line);
        o.open();
        QPDFPlainTextEdit* e = o.edit();
        QVERIFY(e);
        key(e, Qt::Key_End, Qt::ControlModifier);
        QSignalSpy shown(o.page, &DocPage::ShowNote);
        typeInto(e, typed);
        QCOMPARE(shown.size(), notes);
        QCOMPARE(editorText(e), line + kept);
        o.commit();
        QVERIFY(!o.edit());

        const PdfShape now = o.shape();
        QCOMPARE(now.text, line + kept);
        for (qsizetype i = old.text.size(); i < now.text.size(); ++i) {
            const QString letter = now.text.mid(i, 1);
            const QString want = letter == QLatin1String(" ") ? QStringLiteral("space") : letter;
            QCOMPARE(glyphName(now.face, now.glyphIds[i]), want);
        }

        const QString saved = o.save(QStringLiteral("ligatures-typed-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(!saved.isEmpty());
        const QStringList lines = textLines(pdfText(saved));
        QVERIFY2(lines.contains(line + kept), qPrintable(lines.join(QLatin1Char('|'))));
        // Read back, every typed letter is a glyph of its own.
        Opened back(saved, line);
        QVERIFY(back.index >= 0);
        const PdfShape read = back.shape();
        QVERIFY2(read.text.endsWith(kept), qPrintable(read.text));
        for (qsizetype i = read.text.size() - kept.size(); i < read.text.size(); ++i)
            QVERIFY2(read.glyphIds[i] >= 0, qPrintable(QStringLiteral("letter %1 '%2'").arg(i).arg(read.text.at(i))));
    }

    // A word replaced between two ligatures: the line reads as edited, each
    // ligature is written once with its letters, and no glyph of the saved
    // run is drawn twice.
    void replacedWordKeepsTheLigatures()
    {
        Opened o(kData + kLigatures, kRomanLine);
        QVERIFY(o.index >= 0);
        const PdfShape old = o.shape();
        bool twice = true;
        const int oldDrawn = drawnGlyphs(old, &twice);
        QVERIFY(!twice);
        QCOMPARE(oldDrawn, kRomanLine.size() - 3);  // ff, fi, fl
        o.open();
        QPDFPlainTextEdit* e = o.edit();
        QVERIFY(e);
        QList<int> at;
        QCOMPARE(editorText(e, &at), kRomanLine);
        const QString word = QStringLiteral("strategies");
        const int from = at[kRomanLine.indexOf(word)];
        QTextCursor cursor = e->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(from + int(word.size()), QTextCursor::KeepAnchor);
        e->setTextCursor(cursor);
        typeInto(e, QStringLiteral("methods"));
        QString line = kRomanLine;
        line.replace(word, QStringLiteral("methods"));
        QCOMPARE(editorText(e), line);
        o.commit();
        QVERIFY(!o.edit());

        const PdfShape now = o.shape();
        QCOMPARE(now.text, line);
        QCOMPARE(drawnGlyphs(now, &twice), line.size() - 3);
        QVERIFY(!twice);
        for (const QString& ligature : {QStringLiteral("ff"), QStringLiteral("fi"), QStringLiteral("fl")}) {
            const qsizetype i = line.indexOf(ligature);
            QCOMPARE(glyphName(now.face, now.glyphIds[i]), ligature);
            QCOMPARE(now.glyphIds[i + 1], -1);
        }

        const QString saved = o.save(QStringLiteral("ligatures-replaced"));
        QVERIFY(!saved.isEmpty());
        const QStringList lines = textLines(pdfText(saved));
        QVERIFY2(lines.contains(line), qPrintable(lines.join(QLatin1Char('|'))));
        Opened back(saved, line);
        QVERIFY(back.index >= 0);
        QCOMPARE(back.shape().text, line);
        QCOMPARE(drawnGlyphs(back.shape(), &twice), line.size() - 3);
        QVERIFY(!twice);
    }

    // Characters the font cannot draw, whatever their code (a CJK letter,
    // an emoji outside the Basic Multilingual Plane, by key or by input
    // method), are refused with the note: nothing enters the text, and
    // what is typed next does. Committed, no glyph of the run has moved.
    void foreignCharactersAreRefused()
    {
        Opened o(kData + QStringLiteral("words-type1.pdf"), kSecondLine);
        QVERIFY(o.index >= 0);
        const PdfShape old = o.shape();
        o.open();
        QPDFPlainTextEdit* e = o.edit();
        QVERIFY(e);
        key(e, Qt::Key_End, Qt::ControlModifier);
        const QString loaded = editorText(e);
        QSignalSpy shown(o.page, &DocPage::ShowNote);
        const QString han(QChar(0x4E2D));
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        key(e, 0x4E2D, Qt::NoModifier, han);
        key(e, Qt::Key_unknown, Qt::NoModifier, emoji);
        QInputMethodEvent composed;
        composed.setCommitString(han + emoji);
        QCoreApplication::sendEvent(e, &composed);
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.first().first().toString(), kMissing);
        QCOMPARE(editorText(e), loaded);
        typeInto(e, QStringLiteral(" one"));
        QCOMPARE(shown.size(), 4);
        QCOMPARE(editorText(e), loaded + QStringLiteral(" one"));
        o.commit();

        const PdfShape now = o.shape();
        QCOMPARE(now.text, old.text + QStringLiteral(" one"));
        for (qsizetype i = 0; i < old.glyphPositions.size(); ++i) {
            const QString at = QStringLiteral("glyph %1 '%2'").arg(i).arg(old.text.at(i));
            QVERIFY2(std::fabs(now.glyphPositions[i].x - old.glyphPositions[i].x) < 0.01, qPrintable(at));
            QVERIFY2(std::fabs(now.glyphPositions[i].y - old.glyphPositions[i].y) < 0.01, qPrintable(at));
        }
    }
};

QTEST_MAIN(TextEditWordsTest)
#include "tst_text_edit_words.moc"
