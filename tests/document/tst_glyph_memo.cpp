// Glyphs rendered once per thread: runs in the same face and transform
// reuse the measured boxes and drawn glyphs with the same pixels, a face
// released (and another opened at what may be the same address) is never
// answered from the memo, and a face whose client data is taken is drawn
// without it. Glyphs drawn from the outlines kept while a page is painted
// have the pixels of glyphs loaded one by one.

#include "GlyphMemo.h"
#include "PdfShape.h"
#include "ProgramFonts.h"

#include <QtTest>

#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// A run of `text` in `face` at 40 pixels to the em, measured; each glyph
// is given the document width `pdfWidth` (thousandths of an em, 0 for none)
// and the text matrix turns by `turn` radians.
PdfShape run(FT_Face face, const QString& text, double x, int pdfWidth = 0, double turn = 0)
{
    PdfShape s(PdfShape::Text, Qt::black, text, QRectF());
    s.setFont(face, 0);
    s.setTextMatrix(float(std::cos(turn)), float(std::sin(turn)), float(-std::sin(turn)), float(std::cos(turn)), 0, 0);
    s.fontSize = 40;
    for (int i = 0; i < text.size(); ++i) {
        glyph_pos_t g;
        g.x = x + 25.3 * i;
        g.y = 60;
        g.pdfWidth = pdfWidth;
        s.glyphPositions << g;
        s.glyphIds << int(FT_Get_Char_Index(face, text[i].unicode()));
    }
    s.updateTextBounds();
    return s;
}

} // namespace

class TestGlyphMemo : public QObject {
    Q_OBJECT
    FT_Library library = nullptr;
    QByteArray file;

    FT_Face open()
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.constData(), 0, &face) != 0)
            return nullptr;
        return face;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(FT_Init_FreeType(&library), 0);
        file = programFontFile("Standart Font: Times");
        FT_Face probe = open();
        QVERIFY2(probe, missingFontMessage(file).constData());
        FT_Done_Face(probe);
    }
    void cleanupTestCase() { FT_Done_FreeType(library); }

    // The second run of the same glyphs is answered from the memo, with the
    // same box and the same pixels.
    void repeatedRunsShareGlyphs()
    {
        FT_Face face = open();
        QVERIFY(face);
        const GlyphMemoCounts start = glyphMemoCounts();
        const PdfShape first = run(face, QStringLiteral("memo"), 10);
        const QImage firstImage = first.renderGlyphsFill();
        const GlyphMemoCounts afterFirst = glyphMemoCounts();
        QVERIFY(afterFirst.stores > start.stores);

        const PdfShape second = run(face, QStringLiteral("memo"), 10);
        const QImage secondImage = second.renderGlyphsFill();
        const GlyphMemoCounts afterSecond = glyphMemoCounts();
        QCOMPARE(afterSecond.stores, afterFirst.stores);
        QVERIFY(afterSecond.hits > afterFirst.hits);
        QCOMPARE(second.rect, first.rect);
        QCOMPARE(secondImage, firstImage);
        FT_Done_Face(face);
    }

    // A face released and opened again (maybe at the same address) renders
    // anew, to the same pixels as before (a word without repeated letters, so
    // that no glyph is found again inside the run).
    void releasedFacesAreForgotten()
    {
        FT_Face face = open();
        QVERIFY(face);
        const PdfShape before = run(face, QStringLiteral("fresh"), 5);
        const QImage beforeImage = before.renderGlyphsFill();
        FT_Done_Face(face);

        face = open();
        QVERIFY(face);
        const GlyphMemoCounts start = glyphMemoCounts();
        const PdfShape after = run(face, QStringLiteral("fresh"), 5);
        const QImage afterImage = after.renderGlyphsFill();
        const GlyphMemoCounts end = glyphMemoCounts();
        QCOMPARE(end.hits, start.hits);
        QVERIFY(end.stores > start.stores);
        QCOMPARE(after.rect, before.rect);
        QCOMPARE(afterImage, beforeImage);
        FT_Done_Face(face);
    }

    // While a page is painted each glyph is loaded once and drawn from its
    // kept outline at every phase: the boxes and pixels are those of glyphs
    // loaded one by one, and nothing is kept once the paint ends.
    void keptOutlinesDrawTheSameGlyphs_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("pdfWidth");
        QTest::addColumn<double>("turn");
        QTest::newRow("every phase") << 10.0 << 0 << 0.0;
        QTest::newRow("off the pixel") << 10.6 << 0 << 0.0;
        QTest::newRow("narrowed") << 7.3 << 300 << 0.0;
        QTest::newRow("turned") << 12.2 << 0 << 0.5;
    }
    void keptOutlinesDrawTheSameGlyphs()
    {
        QFETCH(double, x);
        QFETCH(int, pdfWidth);
        QFETCH(double, turn);
        const QString text = QStringLiteral("phases of a glyph");
        FT_Face face = open();
        QVERIFY(face);
        QVERIFY(!glyphMemoKeepsOutlines());
        const PdfShape loaded = run(face, text, x, pdfWidth, turn);
        const QImage loadedImage = loaded.renderGlyphsFill();
        FT_Done_Face(face);   // forgets the glyphs drawn

        face = open();
        QVERIFY(face);
        QRectF keptRect;
        QImage keptImage;
        {
            const GlyphOutlineScope paint;
            QVERIFY(glyphMemoKeepsOutlines());
            const PdfShape kept = run(face, text, x, pdfWidth, turn);
            keptRect = kept.rect;
            keptImage = kept.renderGlyphsFill();
        }
        QVERIFY(!glyphMemoKeepsOutlines());
        QCOMPARE(keptRect, loaded.rect);
        QCOMPARE(keptImage, loadedImage);
        FT_Done_Face(face);
    }

    // A face whose client data belongs to someone else is not memoised.
    void takenFacesAreLeftAlone()
    {
        FT_Face face = open();
        QVERIFY(face);
        int owner = 0;
        face->generic.data = &owner;
        const GlyphMemoCounts start = glyphMemoCounts();
        const QImage once = run(face, QStringLiteral("own"), 0).renderGlyphsFill();
        const QImage twice = run(face, QStringLiteral("own"), 0).renderGlyphsFill();
        const GlyphMemoCounts end = glyphMemoCounts();
        QCOMPARE(end.stores, start.stores);
        QCOMPARE(end.hits, start.hits);
        QCOMPARE(twice, once);
        QVERIFY(face->generic.finalizer == nullptr);
        face->generic.data = nullptr;
        FT_Done_Face(face);
    }
};

QTEST_MAIN(TestGlyphMemo)
#include "tst_glyph_memo.moc"
