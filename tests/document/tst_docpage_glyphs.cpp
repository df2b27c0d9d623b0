// Text runs drawn from their own glyphs: narrowing to the document's widths,
// opacity, the outline fallback of bitmap-only faces, re-mapping to another
// font, and runs too large to render.

#include "PdfShape.h"
#include "ProgramFonts.h"

#include <QtTest>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {


// Columns holding any covered pixel.
int inkWidth(const QImage& image)
{
    // Starting left past the last column and right at -1 makes the first covered pixel set both.
    // An image with no covered pixel, or a null one, keeps right < left and gives 0.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return right < left ? 0 : right - left + 1;
}

} // namespace

// The tests share one outline face, opened once. They get a measured one-glyph shape from run(),
// overwrite its fields directly, and then render or lay it out again.
class TestDocPageGlyphs : public QObject {
    Q_OBJECT
    FT_Library library = nullptr;
    // Stays null when the face can't be opened, which cleanupTestCase() checks before releasing
    // it.
    FT_Face mono = nullptr;

    // One glyph of `ch` at 300 pixels to the em, measured.
    PdfShape run(QChar ch, int pdfWidth = 0)
    {
        // The rectangle starts empty because updateTextBounds() below derives it from the glyph,
        // so the font, size, glyph id and position must all be set before that call.
        PdfShape s(PdfShape::Text, Qt::black, QString(ch), QRectF());
        s.setFont(mono, 0);
        s.setTextMatrix(1, 0, 0, 1, 0, 0);
        s.fontSize = 300;
        glyph_pos_t g;
        g.x = 20;
        g.y = 300;
        // Thousandths of an em, as the document states them; 0 means the document gives no width
        // and the glyph keeps its own.
        g.pdfWidth = pdfWidth;
        s.glyphPositions << g;
        s.glyphIds << int(FT_Get_Char_Index(mono, ch.unicode()));
        s.updateTextBounds();
        return s;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(FT_Init_FreeType(&library), 0);
        const QByteArray file = programFontFile("Standart Font: Courier");
        QVERIFY2(FT_New_Face(library, file.constData(), 0, &mono) == 0, missingFontMessage(file).constData());
    }
    void cleanupTestCase()
    {
        // The face belongs to the library, so it goes first: FT_Done_FreeType also destroys the
        // faces still open, and releasing one afterwards would touch freed memory.
        if (mono)
            FT_Done_Face(mono);
        FT_Done_FreeType(library);
    }

    void measuringSetsTheRectangle()
    {
        PdfShape s = run('H');
        QVERIFY(!s.boundsDirty);
        QVERIFY(s.rect.width() > 100 && s.rect.height() > 150);
        // The origin is (20, 300) with y growing downwards, so this point lies 150 right of the
        // origin and 100 above the baseline, inside the 180-unit advance.
        QVERIFY(s.rect.contains(QPointF(20 + 150, 300 - 100)));
        QCOMPARE(s.unzoomedRect, s.rect); // zoom 1
        QVERIFY(s.glyphPositions[0].height > 150);
    }

    void narrowingToTheDocumentWidth_data()
    {
        QTest::addColumn<int>("pdfWidth");
        QTest::addColumn<double>("ratio");
        // The face's advance is 600 thousandths of an em.
        QTest::newRow("no width: own proportions") << 0 << 1.0;
        QTest::newRow("500 of 600: five sixths") << 500 << 5.0 / 6.0;
        QTest::newRow("700: never widened") << 700 << 1.0;
    }
    void narrowingToTheDocumentWidth()
    {
        QFETCH(int, pdfWidth);
        QFETCH(double, ratio);
        const int plain = inkWidth(run('H').renderGlyphsFill());
        const int drawn = inkWidth(run('H', pdfWidth).renderGlyphsFill());
        // Guards the comparison below: two blank images would both measure 0 and agree at any
        // ratio.
        QVERIFY(plain > 100);
        // Two pixels of slack absorb edge rounding. If the plain glyph were 150 wide, the 500 row
        // would expect 125 and accept 123 to 127.
        QVERIFY2(qAbs(drawn - plain * ratio) <= 2.0, qPrintable(QStringLiteral("%1 vs %2").arg(drawn).arg(plain)));
    }

    // The run's opacity scales every covered pixel's coverage: a glyph's
    // partly covered edge stays lighter than its middle.
    void alphaAppliesToEveryCoveredPixel()
    {
        PdfShape s = run('O');
        s.fillColor = QColor(200, 10, 10);
        // Rendered before the opacity is set, so its alpha values serve as the plain coverage for
        // the comparison.
        const QImage opaque = s.renderGlyphsFill();
        s.alpha = 128;
        const QImage img = s.renderGlyphsFill();
        QCOMPARE(img.size(), opaque.size());
        int covered = 0, edges = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                const int coverage = qAlpha(opaque.pixel(x, y));
                // Scales coverage by 128/255 with rounding: 255 gives 128 and 100 gives 50. One
                // step of difference is allowed for another way of rounding.
                QVERIFY(qAbs(qAlpha(p) - (coverage * 128 + 127) / 255) <= 1);
                if (qAlpha(p)) {
                    ++covered;
                    // Opacity may change only the alpha channel; the red of a faint edge pixel
                    // must still read 200.
                    QCOMPARE(qRed(p), 200);
                }
                if (coverage > 0 && coverage < 255)
                    ++edges;
            }
        }
        QVERIFY(covered > 100);
        // Without partly covered pixels the loop would have compared just empty and full ones, and
        // the edge rule would go untested.
        QVERIFY(edges > 0);
    }

    void strokeOutlinesTheGlyph()
    {
        PdfShape s = run('O');
        s.renderMode = 1;
        s.lineWidth = 2;
        s.strokeColor = Qt::blue;
        const QImage outline = s.renderGlyphsStroke();
        const QImage filled = s.renderGlyphsFill();
        QCOMPARE(outline.size(), filled.size());
        // The inside of the O's stroke is empty in the outline but the ring
        // is there, at about the width of the filled glyph.
        QVERIFY(qAbs(inkWidth(outline) - inkWidth(filled)) <= 6);
        // The widths alone would also match if the stroke renderer simply filled the glyph.
        QVERIFY(outline != filled);
    }

    void strokeOnABitmapOnlyFaceFallsBackToFill()
    {
        FT_Face bitmapFace = nullptr;
        QCOMPARE(FT_New_Face(library, QUILL_TEST_DATA "/docpage/tiny-bitmap.bdf", 0, &bitmapFace), 0);
        // Precondition of the test: with a scalable face there would be outlines to stroke and no
        // fallback to observe.
        QVERIFY(!FT_IS_SCALABLE(bitmapFace));
        // The rectangle is given by hand and never measured, so the 40 by 40 image size checked
        // below comes straight from it.
        PdfShape s(PdfShape::Text, Qt::black, QStringLiteral("A"), QRectF(0, 0, 40, 40));
        s.setFont(bitmapFace, 0);
        s.renderMode = 1;
        glyph_pos_t g;
        g.x = 10;
        g.y = 20;
        s.glyphPositions << g;
        s.glyphIds << int(FT_Get_Char_Index(bitmapFace, 'A'));
        const QImage stroked = s.renderGlyphsStroke();
        // Checked before the pixels, since two null images would compare equal.
        QCOMPARE(stroked.size(), QSize(40, 40));
        QCOMPARE(stroked, s.renderGlyphsFill());
        FT_Done_Face(bitmapFace);
    }

    void relayoutKeepsIdsPastTheEndOfAShorterText()
    {
        PdfShape s = run('H');
        s.glyphIds = {1, 2, 3};
        glyph_pos_t g = s.glyphPositions[0];
        // All three glyphs start at the same x, so the gap measured at the end can only come from
        // the relayout.
        s.glyphPositions = {g, g, g};
        s.text = QStringLiteral("AB");
        // Font index 4 is just recorded; the face is still mono, which is why the expected ids are
        // looked up there. The text has two characters for three glyphs, so the third id has
        // nothing to map from and stays 3.
        s.relayoutForFont(4);
        QCOMPARE(s.fontIndex, 4);
        QCOMPARE(s.glyphIds[0], int(FT_Get_Char_Index(mono, 'A')));
        QCOMPARE(s.glyphIds[1], int(FT_Get_Char_Index(mono, 'B')));
        QCOMPARE(s.glyphIds[2], 3);
        // Spaced by the new advance: 600 thousandths of 300 units.
        QVERIFY(qAbs(s.glyphPositions[1].x - s.glyphPositions[0].x - 180.0) < 0.05);
    }

    void relayoutStartsEachLineAtItsOwnX()
    {
        PdfShape s = run('H');
        glyph_pos_t a = s.glyphPositions[0], b = a, c = a;
        b.x = 500; // will be re-spaced after a
        c.x = 40;
        // The change of y is what separates the lines. The second glyph moves from 500 to 20 + 180
        // = 200, while the third keeps 40 instead of continuing at 380.
        c.y = a.y + 400; // starts the second line
        s.glyphPositions = {a, b, c};
        s.glyphIds = {1, 1, 1};
        s.text = QStringLiteral("HHH");
        s.relayoutForFont(0);
        QVERIFY(qAbs(s.glyphPositions[1].x - a.x - 180.0) < 0.05);
        QCOMPARE(s.glyphPositions[2].x, 40.0);
    }

    void runsTooLargeAreSkipped_data()
    {
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<QRectF>("rect");
        // Each row breaks one limit and keeps the other value small, so the two checks are
        // exercised separately. A 16.16 number ends just below 32768, far under 1e12.
        QTest::newRow("matrix past the 16.16 range") << 1e12 << QRectF(0, 0, 50, 50);
        QTest::newRow("image past the page bounds") << 10.0 << QRectF(0, 0, 1e6, 1e6);
    }
    void runsTooLargeAreSkipped()
    {
        QFETCH(double, fontSize);
        QFETCH(QRectF, rect);
        PdfShape s = run('H');
        s.fontSize = fontSize;
        // Replaces the measured rectangle; updateTextBounds() must not run before rendering, or it
        // could overwrite this value.
        s.rect = rect;
        QVERIFY(s.renderGlyphsFill().isNull());
        s.renderMode = 1;
        QVERIFY(s.renderGlyphsStroke().isNull());
        // Limited to the oversized font, because a size of 10 can be measured and would replace
        // the rectangle. Here the old rectangle must survive, yet the dirty flag is still cleared.
        if (fontSize > 1e6) {
            s.boundsDirty = true;
            s.updateTextBounds();
            QCOMPARE(s.rect, rect);
            QVERIFY(!s.boundsDirty);
        }
    }
};

QTEST_MAIN(TestDocPageGlyphs)
#include "tst_docpage_glyphs.moc"
