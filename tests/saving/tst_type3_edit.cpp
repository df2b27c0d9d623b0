// In-place editing of Type 3 runs, end to end (fixtures made by
// tests/data/type3/make_type3_text.py): a line in a bitmap font whose text
// comes from its ToUnicode map, and a line in a font of filled and stroked
// shapes. While the line is edited the editor draws the run's own glyphs
// where the page drew them (the page leaves the run out); a letter the font
// holds is typed with the glyph the run shows for it and committed as one
// undo step; a letter it lacks is refused; the run takes a new colour. The
// saved file gives the new text to pdftotext, and pdftoppm draws each typed
// glyph as it draws the same letter in the original line, in that colour.

#include "DocumentSave.h"
#include "OpenedDocument.h"
#include "DocPage.h"
#include "Document.h"
#include "FileSettings.h"
#include "QPDFTextWidget.h"
#include "process_run.h"
#include "render_compare.h"

#include <QPainter>
#include <QtTest>

namespace {

const QString kScratch = QStringLiteral(QUILL_TEST_TMP);

void typeInto(QWidget* editor, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editor, &press);
    }
}

// The box of the pixels darker than mid gray inside `area`, but for the
// pure blue of the editor's frame; null when none.
QRect inkBox(const QImage& image, const QRect& area)
{
    const QRect r = area.intersected(image.rect());
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const bool frame = qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
            if (!frame && qGray(p) < 128)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// A grabbed part of the page on white (what the page leaves unpainted is
// transparent).
QImage onWhite(const QImage& grabbed)
{
    QImage out(grabbed.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, grabbed);
    return out;
}

QString boxText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The part of a page image (at `scale` pixels a point) that the glyph whose
// origin is `origin` (page units, y down) takes: `advance` wide less the
// pixel the next glyph's ink may reach into (a bitmap glyph is drawn from
// the pixel its origin lies in), from 0.8 em above its baseline to 0.3 em
// below.
QImage glyphCell(const QImage& page, QPointF origin, double advance, double em, double scale)
{
    const QRect cell(int(std::floor(origin.x() * scale)), int(std::floor((origin.y() - 0.8 * em) * scale)),
                     std::max(1, int(std::floor(advance * scale)) - 1), int(std::ceil(em * 1.1 * scale)));
    return page.copy(cell);
}

} // namespace

class Type3EditTest : public QObject {
    Q_OBJECT
private slots:
    void type3RunIsEditedInItsGlyphs_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("held");     // letters of the line, typed at its end
        QTest::addColumn<QString>("lacking");  // a letter the font has no glyph for
        QTest::addColumn<double>("em");        // page units from 0.8 em above the baseline to 0.3 em below
                                               // hold a glyph; 0: the run's font size
        QTest::newRow("bitmap font, ToUnicode") << "type3/numeric-names.pdf" << "Bitmap glyphs keep their words"
                                                << "ok" << "z" << 0.0;
        QTest::newRow("fills and strokes") << "type3/vector-font.pdf" << "hello cool note" << "cot" << "z" << 0.0;
        QTest::newRow("glyph space upside down") << "type3/flipped-bitmap.pdf" << "Lo" << "oL" << "z" << 75.0;
    }
    void type3RunIsEditedInItsGlyphs()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, line);
        QFETCH(QString, held);
        QFETCH(QString, lacking);
        QFETCH(double, em);
        OpenedDocument o(QStringLiteral(QUILL_TEST_DATA "/") + fixture);
        QCOMPARE(o.result, 0);
        DocPage* page = o.document.page(0);
        QVERIFY(page && page->model().loaded);
        const int i = findText(page, line);
        QVERIFY2(i >= 0, qPrintable(line));
        const PdfShape old = page->model().shapes[i];
        QVERIFY(old.face);
        QCOMPARE(old.renderMode, 0);

        // The run as the page draws it, then as the editor draws it over the
        // page, which leaves the run out meanwhile (the caret not shown).
        page->setShown(true);
        page->resize(page->size().expandedTo(QSize(int(old.rect.right()) + 40, int(old.rect.bottom()) + 40)));
        const QRect area = old.rect.toAlignedRect();
        const QImage drawn = onWhite(page->grab(area).toImage());
        page->setCurrentShape(i);
        page->editText();
        QVERIFY(page->textEditor());
        QSignalSpy refused(page, &DocPage::ShowNote);
        QCOMPARE(refused.size(), 0);
        page->textEditor()->textEdit()->setCursorWidth(0);
        const QImage editing = onWhite(page->grab(area).toImage());
        const QRect drawnInk = inkBox(drawn, drawn.rect()), editingInk = inkBox(editing, editing.rect());
        QVERIFY(!drawnInk.isEmpty());
        QVERIFY2(qAbs(drawnInk.left() - editingInk.left()) <= 1 && qAbs(drawnInk.right() - editingInk.right()) <= 1
                     && qAbs(drawnInk.top() - editingInk.top()) <= 1
                     && qAbs(drawnInk.bottom() - editingInk.bottom()) <= 1,
                 qPrintable(QStringLiteral("page %1, editor %2").arg(boxText(drawnInk), boxText(editingInk))));
        const PixelDifference shown = compareGray(drawn.copy(drawnInk), editing.copy(drawnInk));
        QVERIFY2(shown.compared && shown.mean <= 12.0,
                 qPrintable(QStringLiteral("%1 (page %2, editor %3)").arg(shown.mean).arg(boxText(drawnInk), boxText(editingInk))));

        typeInto(page->textEditor()->textEdit(), held);
        QCOMPARE(refused.size(), 0);
        typeInto(page->textEditor()->textEdit(), lacking);
        QCOMPARE(refused.size(), 1);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(page->textEditor()->textEdit(), &escape);
        QVERIFY(!page->textEditor());

        // The typed letters are the run's own glyphs for them.
        const PdfShape edited = page->model().shapes[i];
        QCOMPARE(edited.text, old.text + held);
        QCOMPARE(edited.fontIndex, old.fontIndex);
        for (qsizetype k = old.text.size(); k < edited.text.size(); ++k) {
            const qsizetype same = old.text.indexOf(edited.text.at(k));
            QVERIFY(same >= 0);
            QCOMPARE(edited.glyphIds[k], old.glyphIds[same]);
        }
        page->undo();
        QCOMPARE(page->model().shapes[i].text, old.text);
        page->redo();
        QCOMPARE(page->model().shapes[i].text, old.text + held);
        // Its glyphs take the colour the run is given, as any text's.
        const QColor red(200, 0, 0);
        page->setCurrentShape(i);
        page->setTextColor(red, red);
        QCOMPARE(page->model().shapes[i].fillColor, red);

        const QString saved = kScratch + QStringLiteral("/%1").arg(QString(fixture).replace('/', '-'));
        const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
        QVERIFY2(r.saved, qPrintable(r.error));
        const Run text = run(QStringLiteral("pdftotext"), {saved, QStringLiteral("-")});
        QCOMPARE(text.exitCode, 0);
        QVERIFY2(QString::fromUtf8(text.out).contains(line + held), text.out.constData());
        // Typed letters go with the font's own codes: the file holds the
        // Type 3 font and no font made in its place.
        const Run fonts = run(QStringLiteral("pdffonts"), {saved});
        QVERIFY2(fonts.out.contains("Type 3") && !fonts.out.contains("TrueType"), fonts.out.constData());

        // pdftoppm draws each typed glyph as it draws the same letter of the
        // line (at another place on the pixel grid: a small difference).
        const double scale = 2.0;
        const QImage poppler = renderWithPdftoppm(saved, 1, 144, kScratch);
        QVERIFY(!poppler.isNull());
        if (em == 0)
            em = edited.textMatrix.d * edited.fontSize;
        for (qsizetype k = old.text.size(); k < edited.text.size(); ++k) {
            const qsizetype same = old.text.indexOf(edited.text.at(k));
            const glyph_pos_t typed = edited.glyphPositions[k], model = edited.glyphPositions[same];
            // Up to the next glyph: typed glyphs stand on whole pixels, up to
            // half a pixel nearer one another than the font's advances.
            double advance = edited.glyphPositions[same + 1].x - model.x;
            if (k + 1 < edited.glyphPositions.size())
                advance = std::min(advance, double(edited.glyphPositions[k + 1].x - typed.x));
            const QImage a = glyphCell(poppler, QPointF(typed.x, typed.y), advance, em, scale);
            const QImage b = glyphCell(poppler, QPointF(model.x, model.y), advance, em, scale);
            const QRect inkA = inkBox(a, a.rect()), inkB = inkBox(b, b.rect());
            QVERIFY2(!inkA.isEmpty() && qAbs(inkA.width() - inkB.width()) <= 1
                         && qAbs(inkA.height() - inkB.height()) <= 1,
                     qPrintable(QStringLiteral("%1: %2 vs %3").arg(edited.text.at(k)).arg(boxText(inkA), boxText(inkB))));
            const PixelDifference d = compareGray(a.copy(inkA), b.copy(inkA.translated(inkB.topLeft() - inkA.topLeft())));
            // A bitmap glyph drawn at another place on the pixel grid: its
            // dots may come out a pixel wider or narrower.
            QVERIFY2(d.compared && d.mean <= 40.0, qPrintable(QStringLiteral("%1: %2").arg(edited.text.at(k)).arg(d.mean)));
            int reddest = 0;
            for (int y = inkA.top(); y <= inkA.bottom(); ++y)
                for (int x = inkA.left(); x <= inkA.right(); ++x)
                    reddest = std::max(reddest, qRed(a.pixel(x, y)) - qGreen(a.pixel(x, y)));
            QVERIFY2(reddest > 100, qPrintable(QString::number(reddest)));
        }
    }

    // A font without a space glyph whose em is its own (a Type 3 font's
    // traced outlines): a typed space is as wide as the run's own word gap
    // (20 points in the fixture), not a fraction of that em.
    void typedSpaceTakesTheRunsWordGap()
    {
        OpenedDocument o(QStringLiteral(QUILL_TEST_DATA "/type3/flipped-bitmap.pdf"));
        QCOMPARE(o.result, 0);
        DocPage* page = o.document.page(0);
        QVERIFY(page && page->model().loaded);
        const int i = findText(page, QStringLiteral("Lo Lo"));
        QVERIFY(i >= 0);
        const PdfShape old = page->model().shapes[i];
        const double gap = old.glyphPositions[3].x - old.glyphPositions[1].x - 30.0;   // o is 30 points wide
        QVERIFY2(std::fabs(gap - 20.0) < 0.5, qPrintable(QString::number(gap)));
        page->setShown(true);
        page->setCurrentShape(i);
        page->editText();
        QVERIFY(page->textEditor());
        typeInto(page->textEditor()->textEdit(), QStringLiteral(" L"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(page->textEditor()->textEdit(), &escape);
        const PdfShape edited = page->model().shapes[i];
        QCOMPARE(edited.readableText(), QStringLiteral("Lo Lo L"));
        const qsizetype last = edited.glyphPositions.size() - 1;
        const double typedGap = edited.glyphPositions[last].x - old.glyphPositions.last().x - 30.0;
        QVERIFY2(std::fabs(typedGap - gap) <= 1.0, qPrintable(QStringLiteral("%1 against %2").arg(typedGap).arg(gap)));
    }

    // A run offers every glyph of its font that any run shows: "ab" takes
    // the c and d the page shows only in a later run (dropped when the run
    // offered only the glyphs traced when it was loaded). The saved line
    // draws the typed glyphs as the later run draws them, in the Type 3
    // font alone.
    void letterOfAnotherRunIsTyped()
    {
        const QString file = QStringLiteral(QUILL_TEST_DATA "/type3/kept/later-run.pdf");
        OpenedDocument o(file);
        QCOMPARE(o.result, 0);
        DocPage* page = o.document.page(0);
        QVERIFY(page && page->model().loaded);
        const int i = findText(page, QStringLiteral("ab"));
        QVERIFY(i >= 0);
        const PdfShape old = page->model().shapes[i];
        page->setShown(true);
        page->setCurrentShape(i);
        page->editText();
        QVERIFY(page->textEditor());
        QSignalSpy refused(page, &DocPage::ShowNote);
        typeInto(page->textEditor()->textEdit(), QStringLiteral("cd"));
        QCOMPARE(refused.size(), 0);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(page->textEditor()->textEdit(), &escape);
        QVERIFY(!page->textEditor());
        const PdfShape edited = page->model().shapes[i];
        QCOMPARE(edited.text.left(4), QStringLiteral("abcd"));
        for (qsizetype k = 0; k < 4; ++k)
            QVERIFY2(edited.glyphIds[k] >= 1, qPrintable(QString::number(k)));

        const QString saved = kScratch + QStringLiteral("/later-run-typed.pdf");
        const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
        QVERIFY2(r.saved, qPrintable(r.error));
        const Run text = run(QStringLiteral("pdftotext"), {saved, QStringLiteral("-")});
        QVERIFY2(QString::fromUtf8(text.out).contains(QStringLiteral("abcd")), text.out.constData());
        const Run fonts = run(QStringLiteral("pdffonts"), {saved});
        QVERIFY2(fonts.out.contains("Type 3") && !fonts.out.contains("TrueType"), fonts.out.constData());
        // The first line now holds the ink of both lines of the original.
        const QImage before = renderWithPdftoppm(file, 1, 72, kScratch);
        const QImage after = renderWithPdftoppm(saved, 1, 72, kScratch);
        QVERIFY(!before.isNull() && !after.isNull());
        const auto ink = [](const QImage& image, int top, int bottom) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            return n;
        };
        // 140 points high: the first line's glyphs stand from y = 32 to 60,
        // the second's from 92 to 120.
        const int firstBefore = ink(before, 25, 65), secondBefore = ink(before, 85, 125);
        const int firstAfter = ink(after, 25, 65);
        QVERIFY(firstBefore > 0 && secondBefore > 0);
        QVERIFY2(std::abs(firstAfter - (firstBefore + secondBefore)) <= (firstBefore + secondBefore) / 10,
                 qPrintable(QStringLiteral("%1 against %2 + %3").arg(firstAfter).arg(firstBefore).arg(secondBefore)));
    }

    // Letters the font holds but no page shows: e, whose procedure traces,
    // is typed, kept in the window and saved in the font the file held; s,
    // whose procedure paints a shading, is refused with the passing note.
    void letterNoPageShows()
    {
        const QString file = QStringLiteral(QUILL_TEST_DATA "/type3/kept/held-letters.pdf");
        OpenedDocument o(file);
        QCOMPARE(o.result, 0);
        DocPage* page = o.document.page(0);
        QVERIFY(page && page->model().loaded);
        const int i = findText(page, QStringLiteral("ab"));
        QVERIFY(i >= 0);
        page->setShown(true);
        page->setCurrentShape(i);
        page->editText();
        QVERIFY(page->textEditor());
        QSignalSpy refused(page, &DocPage::ShowNote);
        typeInto(page->textEditor()->textEdit(), QStringLiteral("e"));
        QCOMPARE(refused.size(), 0);
        typeInto(page->textEditor()->textEdit(), QStringLiteral("s"));
        QCOMPARE(refused.size(), 1);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(page->textEditor()->textEdit(), &escape);
        QVERIFY(!page->textEditor());
        const PdfShape edited = page->model().shapes[i];
        QCOMPARE(edited.text.left(3), QStringLiteral("abe"));
        QVERIFY(edited.glyphIds[2] >= 1);

        const QString saved = kScratch + QStringLiteral("/held-letters-typed.pdf");
        const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
        QVERIFY2(r.saved, qPrintable(r.error));
        const Run text = run(QStringLiteral("pdftotext"), {saved, QStringLiteral("-")});
        QVERIFY2(QString::fromUtf8(text.out).contains(QStringLiteral("abe")), text.out.constData());
        const Run fonts = run(QStringLiteral("pdffonts"), {saved});
        QVERIFY2(fonts.out.contains("Type 3") && !fonts.out.contains("TrueType"), fonts.out.constData());
        // The typed e draws its three bars: ink past the b.
        const QImage after = renderWithPdftoppm(saved, 1, 72, kScratch);
        QVERIFY(!after.isNull());
        int inkPastB = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 62; x < after.width(); ++x)
                inkPastB += qGray(after.pixel(x, y)) < 128 ? 1 : 0;
        QVERIFY2(inkPastB > 100, qPrintable(QString::number(inkPastB)));
    }
};

QTEST_MAIN(Type3EditTest)
#include "tst_type3_edit.moc"
