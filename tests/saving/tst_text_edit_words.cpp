// In-place editing of lines whose words are placed apart by the producer,
// with no space glyph in the font (fixtures made by
// tests/data/textedit/make_words_fixtures.py: an embedded Type 1 subset
// and an embedded TrueType subset; the standard Helvetica of edit.pdf for
// a font that has a space glyph). The editor draws every glyph of the run
// where the page draws it; typed words are kept, in the middle of a line
// they push the rest along; word moves stop at the run's word spaces; a
// character the font lacks is refused. Committed and saved, pdftotext
// reads back exactly the text typed, and one undo restores the run.

#include "../document/PageEditing.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "QPDFTextWidget.h"
#include "process_run.h"

#include <QPainter>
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

// The characters the editor holds, lines joined by "\n": an image stands for
// the first character of its name, a line's placeholder for nothing.
QString editorText(const QPDFPlainTextEdit* e)
{
    QString out;
    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next()) {
        if (b != e->document()->begin())
            out += QLatin1Char('\n');
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat()) {
                out += f.text();
                continue;
            }
            const QString name = f.charFormat().toImageFormat().name();
            if (name != QLatin1String("null"))
                out += QString(f.length(), name.at(0));
        }
    }
    return out;
}

// How dark a pixel is: 255 less its brightest channel, so that black text
// counts and the editor's blue frame does not.
int darkness(const QImage& image, int x, int y)
{
    if (!image.rect().contains(x, y))
        return 0;
    const QRgb p = image.pixel(x, y);
    return 255 - std::max({qRed(p), qGreen(p), qBlue(p)});
}

// How far the editor's drawing of box is from the page's: the pixels whose
// darkness differs by more than half, over the clearly dark pixels of the
// page's, at the best of the shifts by up to a pixel each way. The page
// places glyphs at fractions of a pixel and the editor on whole pixels,
// which shades the edges differently; a glyph cut off, covered by another
// or misplaced by more than a pixel leaves whole strokes different.
double drawingDifference(const QImage& want, const QImage& got, const QRect& box)
{
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            dark += darkness(want, x, y) > 128 ? 1 : 0;
    if (dark == 0)
        return 1e9;
    int best = std::numeric_limits<int>::max();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int differ = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    differ += std::abs(darkness(got, x + dx, y + dy) - darkness(want, x, y)) > 128 ? 1 : 0;
            best = std::min(best, differ);
        }
    return double(best) / dark;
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
    // Saved through the save road; pdftotext's reading of the page.
    QString savedText(const QString& name)
    {
        const QString saved = kScratch + QLatin1Char('/') + name + QStringLiteral(".pdf");
        const PdfSaveResult r = savePdf(*doc.document.model(), saved, file_settings_t(), -1, -1);
        if (!r.saved)
            return QStringLiteral("not saved: ") + r.error;
        const Run text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), saved, QStringLiteral("-")});
        return QString::fromUtf8(text.out);
    }
};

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
        QSignalSpy shown(o.page, &DocPage::ShowMessage);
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
};

QTEST_MAIN(TextEditWordsTest)
#include "tst_text_edit_words.moc"
