// Turned and slanted text runs through a save and through the in-place
// editor (fixtures made by tests/data/textedit/make_turned_fixtures.py):
// runs at 90, 180, 270 and 45 degrees and one on a sheared matrix.
//  - A turned run shown in steps along its line is read as one run.
//  - Saved and opened again, each is still one text object, its glyphs
//    within 0.1 pt of where they were, its matrix unchanged.
//  - Letters typed at the end or in the middle of a run continue along its
//    own line, by the font's advances, and the run keeps its matrix; saved,
//    pdftotext reads them in the word and places them along the line.
//  - While a turned run is edited, the page shows it along its line.
//  - A symbolic TrueType font whose (3,0) map holds its glyphs at
//    U+F000 + code takes the letters it draws; one it lacks is refused.

#include "../document/PageEditing.h"
#include "DocumentSave.h"
#include "FileSettings.h"
#include "OpenedDocument.h"
#include "QPDFTextWidget.h"
#include "glyph_drawing.h"
#include "process_run.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kData = QStringLiteral(QUILL_TEST_DATA "/textedit/");
const QString kTurned = kData + QStringLiteral("turned-runs.pdf");
const QString kScratch = QStringLiteral(QUILL_TEST_TMP);
const QString kMissing = QStringLiteral("This font doesn't contain these characters.\nTry choosing another font.");

void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(to, &press);
}

void typeInto(QWidget* to, const QString& text)
{
    for (const QChar c : text)
        key(to, Qt::Key_A, Qt::NoModifier, QString(c));
}

int textObjects(const DocPage* page)
{
    int n = 0;
    for (const PdfShape& s : page->model().shapes)
        n += s.type == PdfShape::Text ? 1 : 0;
    return n;
}

QString saveModel(Document& document, const QString& name)
{
    const QString saved = kScratch + QLatin1Char('/') + name + QStringLiteral(".pdf");
    const PdfSaveResult r = savePdf(*document.model(), saved, file_settings_t(), -1, -1);
    if (!r.saved)
        qWarning("not saved: %s", qPrintable(r.error));
    return r.saved ? saved : QString();
}

// A run's line on the page (y down): its first glyph and the unit vector
// its baseline runs along.
struct Line {
    QPointF origin;
    QPointF along;
    explicit Line(const PdfShape& s)
    {
        const double a = s.textMatrix.a, b = s.textMatrix.b, r = std::hypot(a, b);
        origin = QPointF(s.glyphPositions.first().x, s.glyphPositions.first().y);
        along = QPointF(a / r, -b / r);
    }
    double alongOf(const QPointF& p) const { return QPointF::dotProduct(p - origin, along); }
    double acrossOf(const QPointF& p) const
    {
        const QPointF d = p - origin;
        return d.x() * along.y() - d.y() * along.x();
    }
};

// The advance of glyph on the page: its width in ems times the length of
// the matrix's baseline row.
double pageAdvance(const PdfShape& s, int glyph)
{
    FT_Fixed units = 0;
    if (!s.face || FT_Get_Advance(s.face, FT_UInt(glyph), FT_LOAD_NO_SCALE, &units) != 0)
        return 0;
    return double(units) / s.face->units_per_EM * std::hypot(s.textMatrix.a, s.textMatrix.b);
}

struct WordBox {
    QString text;
    QRectF box;
};

// pdftotext -bbox's words of a file (page units, y down).
QList<WordBox> wordBoxes(const QString& file)
{
    const Run r = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<WordBox> out;
    for (auto it = word.globalMatch(QString::fromUtf8(r.out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// The words pdftotext finds on a line (box centres within `band` of it,
// from just before its start) and how far along it their boxes reach.
struct Extent {
    double alongMax = -1e9;
    QString letters;  // of the words on the line, in pdftotext's order
};

Extent extentOn(const QList<WordBox>& words, const Line& line, double band)
{
    Extent e;
    for (const WordBox& w : words) {
        const QPointF c = w.box.center();
        if (std::fabs(line.acrossOf(c)) > band || line.alongOf(c) < -band || line.alongOf(c) > 250)
            continue;
        e.letters += w.text;
        for (const QPointF& p : {w.box.topLeft(), w.box.topRight(), w.box.bottomLeft(), w.box.bottomRight()})
            e.alongMax = std::max(e.alongMax, line.alongOf(p));
    }
    return e;
}

// pdftotext -raw's reading with every blank and line break left out: the
// letters of a run in the order the file shows them.
QString rawLetters(const QString& file)
{
    QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file,
                                                                        QStringLiteral("-")}).out);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

QImage pageImage(DocPage* page)
{
    QImage image(page->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    page->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Clearly dark pixels of image inside box.
int darkPixels(const QImage& image, const QRect& box)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += darkness(image, x, y) > 128 ? 1 : 0;
    return n;
}

void addRunRows()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("90 degrees") << QStringLiteral("Rotrun");
    QTest::newRow("180 degrees") << QStringLiteral("Upside");
    QTest::newRow("270 degrees") << QStringLiteral("Downward");
    QTest::newRow("45 degrees") << QStringLiteral("Slanted");
    QTest::newRow("sheared") << QStringLiteral("Skewed");
}

void addSavedRows()
{
    addRunRows();
    // Shown in two strings, the second placed by a move along the line.
    QTest::newRow("90 degrees, placed in steps") << QStringLiteral("Stepped");
}

} // namespace

class TurnedTextEditTest : public QObject {
    Q_OBJECT
private slots:
    // Saved and opened again, a turned run is one run: the page has as many
    // text objects as before, and the run's glyphs and matrix are as read.
    void savedRunStaysOneRun_data() { addSavedRows(); }
    void savedRunStaysOneRun()
    {
        QFETCH(QString, word);
        OpenedDocument doc(kTurned);
        QCOMPARE(doc.result, 0);
        DocPage* page = doc.document.page(0);
        QVERIFY(page);
        const int index = findText(page, word);
        QVERIFY(index >= 0);
        const PdfShape before = page->model().shapes[index];
        const int objects = textObjects(page);
        const QString saved = saveModel(doc.document, QStringLiteral("turned-") + word);
        QVERIFY(!saved.isEmpty());

        OpenedDocument again(saved);
        QCOMPARE(again.result, 0);
        DocPage* reread = again.document.page(0);
        QVERIFY(reread);
        QCOMPARE(textObjects(reread), objects);
        const int at = findText(reread, word);
        QVERIFY(at >= 0);
        const PdfShape& after = reread->model().shapes[at];
        QCOMPARE(after.glyphPositions.size(), before.glyphPositions.size());
        for (qsizetype i = 0; i < before.glyphPositions.size(); ++i) {
            const glyph_pos_t a = before.glyphPositions[i], b = after.glyphPositions[i];
            QVERIFY2(std::hypot(a.x - b.x, a.y - b.y) <= 0.1,
                     qPrintable(QStringLiteral("glyph %1: %2,%3 read back at %4,%5")
                                    .arg(i).arg(a.x).arg(a.y).arg(b.x).arg(b.y)));
        }
        const PdfShape::TextMatrix m = before.textMatrix, n = after.textMatrix;
        for (const auto& [x, y] : {std::pair{m.a, n.a}, {m.b, n.b}, {m.c, n.c}, {m.d, n.d}})
            QVERIFY2(std::fabs(x - y) <= 1e-3 * std::max(1.0f, std::fabs(x)),
                     qPrintable(QStringLiteral("matrix %1 %2 %3 %4 read back as %5 %6 %7 %8")
                                    .arg(m.a).arg(m.b).arg(m.c).arg(m.d).arg(n.a).arg(n.b).arg(n.c).arg(n.d)));
    }

    // Letters typed into a turned run at its end or in its middle follow
    // its line by the font's advances, the glyphs before them stay, and the
    // run keeps its matrix; saved, the file reads them in the word, along
    // the line; one undo restores the run.
    void typingContinuesAlongTheLine_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("back");  // Left presses from the end before typing
        QTest::addColumn<QString>("expected");
        const QList<QPair<QByteArray, QString>> runs = {{"90 degrees", QStringLiteral("Rotrun")},
                                                        {"180 degrees", QStringLiteral("Upside")},
                                                        {"270 degrees", QStringLiteral("Downward")},
                                                        {"45 degrees", QStringLiteral("Slanted")},
                                                        {"sheared", QStringLiteral("Skewed")}};
        for (const auto& [name, word] : runs) {
            QTest::addRow("%s, at the end", name.constData()) << word << 0 << word + QStringLiteral("RR");
            const int half = int(word.size()) / 2;
            QTest::addRow("%s, in the middle", name.constData())
                << word << int(word.size()) - half << word.left(half) + QStringLiteral("RR") + word.mid(half);
        }
    }
    void typingContinuesAlongTheLine()
    {
        QFETCH(QString, word);
        QFETCH(int, back);
        QFETCH(QString, expected);
        OpenedDocument doc(kTurned);
        QCOMPARE(doc.result, 0);
        DocPage* page = doc.document.page(0);
        const int index = findText(page, word);
        QVERIFY(index >= 0);
        const PdfShape before = page->model().shapes[index];
        const QList<PdfShape> page0 = page->model().shapes;
        const Line line(before);

        const QString tag = QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(',')).replace(
            QLatin1Char(' '), QLatin1Char('-'));
        // The page saved as read, for what pdftotext makes of the run.
        const QString plain = saveModel(doc.document, QStringLiteral("untyped-") + tag);
        QVERIFY(!plain.isEmpty());

        page->setCurrentShape(index);
        page->editText();
        QVERIFY(page->textEditor());
        QPDFPlainTextEdit* e = page->textEditor()->textEdit();
        key(e, Qt::Key_End, Qt::ControlModifier);
        for (int k = 0; k < back; ++k)
            key(e, Qt::Key_Left);
        QSignalSpy notes(page, &DocPage::ShowNote);
        typeInto(e, QStringLiteral("RR"));
        QCOMPARE(notes.size(), 0);
        key(e, Qt::Key_Escape);
        QVERIFY(!page->textEditor());

        const PdfShape& after = page->model().shapes[index];
        QCOMPARE(after.text, expected);
        QCOMPARE(after.textMatrix.a, before.textMatrix.a);
        QCOMPARE(after.textMatrix.b, before.textMatrix.b);
        QCOMPARE(after.textMatrix.c, before.textMatrix.c);
        QCOMPARE(after.textMatrix.d, before.textMatrix.d);
        const int kept = int(word.size()) - back;
        for (int i = 0; i < kept; ++i) {
            const glyph_pos_t a = before.glyphPositions[i], b = after.glyphPositions[i];
            QVERIFY2(std::hypot(a.x - b.x, a.y - b.y) <= 0.1, qPrintable(QStringLiteral("glyph %1 moved").arg(i)));
        }
        // Every glyph on the run's line, each the advance of the one before
        // further along it (within a pixel and a half: the editor shows
        // glyphs on whole pixels, here points, loaded ones off their own
        // places by a fraction).
        for (qsizetype i = 0; i < after.glyphPositions.size(); ++i) {
            const glyph_pos_t g = after.glyphPositions[i];
            QVERIFY2(std::fabs(line.acrossOf(QPointF(g.x, g.y))) <= 0.1,
                     qPrintable(QStringLiteral("glyph %1 '%2' off the line by %3")
                                    .arg(i).arg(after.text.at(i)).arg(line.acrossOf(QPointF(g.x, g.y)))));
            if (i == 0)
                continue;
            const glyph_pos_t p = after.glyphPositions[i - 1];
            const double step = line.alongOf(QPointF(g.x, g.y)) - line.alongOf(QPointF(p.x, p.y));
            const double advance = pageAdvance(after, after.glyphIds[i - 1]);
            QVERIFY2(std::fabs(step - advance) <= 1.5,
                     qPrintable(QStringLiteral("glyph %1 '%2' is %3 after the one before, its advance %4")
                                    .arg(i).arg(after.text.at(i)).arg(step).arg(advance)));
        }

        const QString saved = saveModel(doc.document, QStringLiteral("typed-") + tag);
        QVERIFY(!saved.isEmpty());
        QVERIFY2(rawLetters(saved).contains(expected), qPrintable(rawLetters(saved)));
        // pdftotext finds every letter of the word on the run's line (a
        // letter placed off it would be missing), and its words reach
        // further along the line by the typed letters.
        const double typed = 2 * pageAdvance(after, after.glyphIds[expected.indexOf(QStringLiteral("RR"))]);
        const double band = 0.75 * std::hypot(before.textMatrix.a, before.textMatrix.b);
        const Extent was = extentOn(wordBoxes(plain), line, band);
        const Extent is = extentOn(wordBoxes(saved), line, band);
        QCOMPARE(was.letters.size(), word.size());
        QCOMPARE(is.letters.size(), expected.size());

        // One undo gives the run back as it was, and nothing else changed.
        page->undo();
        QCOMPARE(pageDifferences(page->model().shapes, page0), QStringList());
        QCOMPARE(page->model().shapes[index].textMatrix.b, before.textMatrix.b);
        QVERIFY2(std::fabs(is.alongMax - was.alongMax - typed) <= 3.0,
                 qPrintable(QStringLiteral("the words reach %1 along the line, were %2, typed %3")
                                .arg(is.alongMax).arg(was.alongMax).arg(typed)));
    }

    // While a turned run is edited, the page shows its text where it is,
    // along its line, and nothing of it level; with letters typed, what the
    // page shows is the run the commit then draws.
    void editorShowsTheRunAlongItsLine_data() { addRunRows(); }
    void editorShowsTheRunAlongItsLine()
    {
        QFETCH(QString, word);
        OpenedDocument doc(kTurned);
        QCOMPARE(doc.result, 0);
        DocPage* page = doc.document.page(0);
        page->setShown(true);
        const int index = findText(page, word);
        QVERIFY(index >= 0);
        PdfShape run = page->model().shapes[index];
        run.updateTextBounds();
        const QRect runBox = run.rect.toAlignedRect();
        const QImage before = pageImage(page);

        page->setCurrentShape(index);
        page->editText();
        QVERIFY(page->textEditor());
        const QImage editing = pageImage(page);
        const double shown = drawingDifference(before, editing, runBox);
        QVERIFY2(shown <= 0.1, qPrintable(QStringLiteral("%1 % of the run's pixels differ").arg(shown * 100)));
        // Where the level editor lies, off the run, nothing new is drawn.
        const QRect level = page->textEditor()->geometry();
        QVERIFY2(darkPixels(editing, level) - darkPixels(editing, level.intersected(runBox))
                     <= darkPixels(before, level) - darkPixels(before, level.intersected(runBox)),
                 "the editor draws text off the run");

        QPDFPlainTextEdit* e = page->textEditor()->textEdit();
        key(e, Qt::Key_End, Qt::ControlModifier);
        typeInto(e, QStringLiteral("RR"));
        const QImage typed = pageImage(page);
        key(e, Qt::Key_Escape);
        QVERIFY(!page->textEditor());
        PdfShape after = page->model().shapes[index];
        after.updateTextBounds();
        const QImage committed = pageImage(page);
        const QRect afterBox = after.rect.toAlignedRect();
        const double same = drawingDifference(committed, typed, afterBox);
        QVERIFY2(same <= 0.1, qPrintable(QStringLiteral("%1 % of the committed run's pixels differ from the "
                                                        "editor's").arg(same * 100)));
        QVERIFY(darkPixels(committed, afterBox) > darkPixels(before, runBox));
    }

    // A symbolic TrueType font draws its letters through its (3,0) map at
    // U+F000 + code: letters it holds are typed in, one it lacks is refused
    // with the note, and the saved file reads what was typed.
    void symbolicFontTakesItsLetters()
    {
        OpenedDocument doc(kData + QStringLiteral("symbolic.pdf"));
        QCOMPARE(doc.result, 0);
        DocPage* page = doc.document.page(0);
        const int index = findText(page, QStringLiteral("Rot"));
        QVERIFY(index >= 0);
        page->setCurrentShape(index);
        page->editText();
        QVERIFY(page->textEditor());
        QPDFPlainTextEdit* e = page->textEditor()->textEdit();
        key(e, Qt::Key_End, Qt::ControlModifier);
        QSignalSpy notes(page, &DocPage::ShowNote);
        typeInto(e, QStringLiteral("Zq"));
        QCOMPARE(notes.size(), 0);
        typeInto(e, QStringLiteral("k"));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().toString(), kMissing);
        key(e, Qt::Key_Escape);
        const PdfShape& s = page->model().shapes[index];
        QCOMPARE(s.text, QStringLiteral("RotZq"));
        for (qsizetype i = 3; i < s.glyphIds.size(); ++i)
            QVERIFY(s.glyphIds[i] > 0);
        const QString saved = saveModel(doc.document, QStringLiteral("symbolic-typed"));
        QVERIFY(!saved.isEmpty());
        QCOMPARE(rawLetters(saved), QStringLiteral("RotZq"));
    }
};

QTEST_MAIN(TurnedTextEditTest)
#include "tst_turned_text_edit.moc"
