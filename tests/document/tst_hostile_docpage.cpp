// Page objects whose geometry comes from a hostile file: absurd positions,
// sizes, matrices and page sizes are painted and measured without crashing,
// overflowing or allocating without bound.

#include "DocPage.h"
#include "SansFace.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Builds pages from shapes with absurd numbers and paints them into an image, so the checks are
// mostly that painting returns at all and that the image has the size asked for. One face, opened
// before the first test, serves all data rows, while each row builds its own page and shapes.
class TestHostileDocPage : public QObject {
    Q_OBJECT
    SansFace sans;

private slots:
    // A failure here makes Qt Test skip the other slots, so they can use the face without checking
    // it.
    void initTestCase()
    {
        QVERIFY(sans.start());
        QVERIFY2(sans.open(), missingFontMessage(SansFace::file()).constData());
    }

    // Each row spoils one value and keeps the other two ordinary, so a crash points at its cause.
    // 3e9 is past 2147483647 and so does not fit a 32-bit integer either.
    void absurdGeometryPaintsSafely_data()
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<double>("glyphX");
        QTest::addColumn<double>("matrixA");
        QTest::addColumn<double>("rectSide");
        QTest::newRow("glyph far away") << 1e300 << 12.0 << 50.0;
        QTest::newRow("glyph at NaN") << nan << 12.0 << 50.0;
        QTest::newRow("matrix past 16.16") << 10.0 << 3e9 << 50.0;
        QTest::newRow("negative huge matrix") << 10.0 << -3e9 << 50.0;
        QTest::newRow("infinite rectangles") << 10.0 << 12.0 << inf;
        QTest::newRow("NaN rectangles") << 10.0 << 12.0 << nan;
    }
    void absurdGeometryPaintsSafely()
    {
        QFETCH(double, glyphX);
        QFETCH(double, matrixA);
        QFETCH(double, rectSide);
        DocPage page(nullptr, 200, 100, QString(), nullptr);

        PdfShape text(PdfShape::Text, Qt::black, QStringLiteral("AB"), QRectF(0, 0, rectSide, rectSide));
        text.setFont(sans.face, 0);
        text.setTextMatrix(float(matrixA), 0, 0, float(matrixA), 0, 0);
        glyph_pos_t g;
        g.x = glyphX;
        g.y = 50;
        g.pdfWidth = 400;
        text.glyphPositions << g << g;
        // The second index is past the 65535 a font can hold, so a glyph that cannot be loaded
        // follows one that can.
        text.glyphIds << int(FT_Get_Char_Index(sans.face, 'A')) << 999999;
        page.addShape(text, false);
        // Copied once the glyphs are in, so the same positions also go through render mode 2.
        PdfShape outlined = text;
        outlined.renderMode = 2;
        page.addShape(outlined, false);

        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::green);
        PdfShape image(PdfShape::Image, Qt::black, QString(), QRectF(rectSide, 0, rectSide, rectSide));
        image.setImage(picture);
        page.addShape(image, false);
        PdfShape mark(PdfShape::Highlight, Qt::black, QString(), QRectF(0, 0, rectSide, rectSide));
        page.addShape(mark, false);

        QImage out(1, 1, QImage::Format_RGB32);
        page.paintTo(out, 100);
        QCOMPARE(out.width(), 100);

        page.model().shapes[0].relayoutForFont(0);
        page.model().shapes[0].boundsDirty = true;
        // Width 0 gives the page's own size, 200 x 100.
        page.paintTo(out, 0);
        QCOMPARE(out.size(), QSize(200, 100));
    }

    void absurdPageSizeGivesNoImage()
    {
        DocPage page(nullptr, 1e9, 1e9, QString(), nullptr);
        QImage out(1, 1, QImage::Format_RGB32);
        page.paintTo(out, 350);
        QVERIFY(out.isNull());
    }
};

QTEST_MAIN(TestHostileDocPage)
#include "tst_hostile_docpage.moc"
