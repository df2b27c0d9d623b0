// In-place text editing of a loaded file, end to end (fixture made by
// tests/data/textedit/make_textedit_fixture.py): a line in an embedded
// TrueType subset and a line in a Type 1 font are opened in the editor,
// text is typed at their end and committed. Only that object changes, it
// keeps its font, position and colour, and one undo restores it exactly.
// The typed glyphs follow one another by the font's advances. The edited
// file is saved: pdftotext reads the new text back, and the page painted by
// `quillmark-inspect render` shows the edited line where the font's own
// glyphs put it and where pdftoppm paints it (ink boxes within 2 pixels).

#include "../document/PageEditing.h"
#include "DocumentSave.h"
#include "OpenedDocument.h"
#include "DocFont.h"
#include "DocPage.h"
#include "Document.h"
#include "FileSettings.h"
#include "PdfThread.h"
#include "QPDFParser.h"
#include "QPDFTextWidget.h"
#include "process_run.h"
#include "render_compare.h"

#include <QEventLoop>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_ADVANCES_H
#include <QtTest>

#include <cmath>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/textedit/edit.pdf");
const QString kScratch = QStringLiteral(QUILL_TEST_TMP);

void typeInto(QWidget* editor, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editor, &press);
    }
}

// The box of the pixels darker than white by a clear margin inside band.
QRect inkBox(const QImage& image, const QRect& band)
{
    QRect box;
    const QRect area = band.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::min({qRed(p), qGreen(p), qBlue(p)}) < 128)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

bool near(const QRect& a, const QRect& b)
{
    return qAbs(a.left() - b.left()) <= 2 && qAbs(a.right() - b.right()) <= 2 && qAbs(a.top() - b.top()) <= 2
        && qAbs(a.bottom() - b.bottom()) <= 2;
}

QString boxText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The run drawn from its font's glyphs with FreeType alone at one pixel per
// point, as the font lays them out: the reference the saved page must match.
QImage glyphReference(const PdfShape& s, const QSize& size)
{
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::white);
    FT_Face face = s.face;
    if (!face)
        return out;
    FT_Matrix m;
    m.xx = FT_Fixed(s.textMatrix.a * s.fontSize * 65536.0);
    m.xy = FT_Fixed(s.textMatrix.c * s.fontSize * 65536.0);
    m.yx = FT_Fixed(s.textMatrix.b * s.fontSize * 65536.0);
    m.yy = FT_Fixed(s.textMatrix.d * s.fontSize * 65536.0);
    for (qsizetype i = 0; i < s.glyphIds.size(); ++i) {
        FT_Set_Char_Size(face, 64, 64, 72, 72);
        FT_Set_Transform(face, &m, nullptr);
        if (FT_Load_Glyph(face, FT_UInt(s.glyphIds[i]), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
            || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_Bitmap& b = face->glyph->bitmap;
        const int x0 = int(std::lround(s.glyphPositions[i].x)) + face->glyph->bitmap_left;
        const int y0 = int(std::lround(s.glyphPositions[i].y)) - face->glyph->bitmap_top;
        for (unsigned r = 0; r < b.rows; ++r)
            for (unsigned c = 0; c < b.width; ++c) {
                const int cover = b.buffer[r * b.pitch + c];
                const QPoint at(x0 + int(c), y0 + int(r));
                if (cover > 0 && out.rect().contains(at))
                    out.setPixel(at, qRgb(255 - cover, 255 - cover, 255 - cover));
            }
    }
    return out;
}

} // namespace

class TextEditSaveTest : public QObject {
    Q_OBJECT
private slots:
    void editedLineIsSavedInItsFont_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("fontFormat");  // 2 TrueType, 1 Type 1
        // The subset holds only the glyphs of its own text: the typed
        // letters are among them.
        QTest::newRow("TrueType subset") << QStringLiteral("Subset TrueType line") << QStringLiteral(" tree") << 2;
        QTest::newRow("Type 1") << QStringLiteral("Type one line") << QStringLiteral(" ok") << 1;
    }
    void editedLineIsSavedInItsFont()
    {
        QFETCH(QString, line);
        QFETCH(QString, typed);
        QFETCH(int, fontFormat);
        OpenedDocument o(kFixture);
        QCOMPARE(o.result, 0);
        DocPage* page = o.document.page(0);
        QVERIFY(page && page->model().loaded);
        const int i = findText(page, line);
        QVERIFY2(i >= 0, qPrintable(line));
        const QList<PdfShape> before = page->model().shapes;
        const PdfShape old = before[i];
        FT_Face face = old.face;
        QVERIFY(face);
        if (fontFormat == 2)
            QCOMPARE(QByteArray(FT_Get_X11_Font_Format(face)), QByteArray("TrueType"));
        else
            QCOMPARE(QByteArray(FT_Get_X11_Font_Format(face)), QByteArray("Type 1"));

        page->setCurrentShape(i);
        page->editText();
        QVERIFY(page->textEditor());
        QCOMPARE(page->editIndex(), i);
        QSignalSpy shown(page, &DocPage::ShowMessage);
        typeInto(page->textEditor()->textEdit(), typed);
        QCOMPARE(shown.size(), 0);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(page->textEditor()->textEdit(), &escape);
        QVERIFY(!page->textEditor());

        // Only the edited object changed; it kept its id, font, colour and
        // place, and the old glyphs kept their ids.
        QCOMPARE(page->model().shapes.size(), before.size());
        for (int j = 0; j < before.size(); ++j)
            if (j != i)
                QCOMPARE(shapeDifferences(before[j], page->model().shapes[j]), QStringList());
        const PdfShape edited = page->model().shapes[i];
        QCOMPARE(edited.objectId, old.objectId);
        QCOMPARE(edited.text, old.text + typed);
        QCOMPARE(edited.fontIndex, old.fontIndex);
        QCOMPARE(edited.fillColor, old.fillColor);
        QCOMPARE(edited.glyphIds.toList().mid(0, old.glyphIds.size()), old.glyphIds.toList());
        for (qsizetype g = 0; g < edited.glyphIds.size(); ++g)
            QVERIFY2(edited.glyphIds[g] > 0, qPrintable(QString::number(g)));
        QVERIFY(qAbs(edited.glyphPositions.first().x - old.glyphPositions.first().x) <= 0.5);
        QVERIFY(qAbs(edited.glyphPositions.first().y - old.glyphPositions.first().y) <= 0.5);
        QVERIFY(qAbs(edited.glyphPositions.last().y - old.glyphPositions.first().y) <= 0.5);
        // The typed glyphs follow one another by the font's own advances
        // (the editor lays them out on whole pixels: within one point).
        const double scale = edited.textMatrix.a * edited.fontSize / face->units_per_EM;
        for (qsizetype g = old.glyphIds.size(); g < edited.glyphIds.size(); ++g) {
            FT_Fixed advance = 0;
            QCOMPARE(FT_Get_Advance(face, FT_UInt(edited.glyphIds[g - 1]), FT_LOAD_NO_SCALE, &advance), 0);
            const double step = edited.glyphPositions[g].x - edited.glyphPositions[g - 1].x;
            QVERIFY2(qAbs(step - double(advance) * scale) <= 1.0,
                     qPrintable(QStringLiteral("glyph %1: step %2, advance %3").arg(g).arg(step).arg(double(advance) * scale)));
        }

        // One undo restores it exactly; redo brings the edit back.
        page->undo();
        QCOMPARE(shapeDifferences(page->model().shapes[i], old), QStringList());
        QCOMPARE(page->model().shapes[i].glyphIds.toList(), old.glyphIds.toList());
        page->redo();
        QCOMPARE(page->model().shapes[i].text, old.text + typed);

        const QString saved = kScratch + QStringLiteral("/edited-%1.pdf").arg(fontFormat);
        const PdfSaveResult r = savePdf(*o.document.model(), saved, file_settings_t(), -1, -1);
        QVERIFY2(r.saved, qPrintable(r.error));

        const Run text = run(QStringLiteral("pdftotext"), {saved, QStringLiteral("-")});
        QCOMPARE(text.exitCode, 0);
        QVERIFY2(QString::fromUtf8(text.out).contains(line + typed), text.out.constData());

        const QImage shown72 = renderWithInspect(QStringLiteral(QUILL_INSPECT), saved, 1, 72, kScratch);
        QVERIFY(!shown72.isNull());
        const QRect band = page->model().shapes[i].unzoomedRect.toAlignedRect().adjusted(-3, -3, 3, 3);
        const QRect drawn = inkBox(shown72, band);
        QVERIFY(!drawn.isEmpty());
        // Two references: the font's own glyphs at the saved positions, and
        // the saved page as pdftoppm paints it.
        const QRect glyphs = inkBox(glyphReference(page->model().shapes[i], shown72.size()), band);
        const QImage poppler = renderWithPdftoppm(saved, 1, 72, kScratch);
        QVERIFY(!poppler.isNull());
        const QRect popplerInk = inkBox(poppler, band);
        for (const QRect& reference : {glyphs, popplerInk}) {
            QVERIFY(!reference.isEmpty());
            QVERIFY2(near(drawn, reference), qPrintable(QStringLiteral("drawn %1, reference %2")
                                                            .arg(boxText(drawn), boxText(reference))));
        }
    }
};

QTEST_MAIN(TextEditSaveTest)
#include "tst_text_edit_save.moc"
