// Type 3 glyphs drawn by image masks. Glyphs shown in the text colour become
// the glyphs of a font of outlines: each procedure runs once, and every line
// is one Text object. Glyphs that paint in colours of their own are drawn by
// their procedures: a glyph's procedure runs once per scale, colour and page
// state, and every use of the glyph is an Image object of its own that
// shares that run's pixels; the page looks as it did when every use ran the
// procedure.
#include "DocPage.h"
#include "Document.h"
#include "OnePagePdf.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"
#include "input_bounds.h"
#include "render_compare.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One page of 100 lines of 100 glyphs, all of code 'a', whose procedure
// draws a 16 x 20 image mask; `procedure` is what it runs before the image
// (a clip, a colour of its own, say), `lineColour` the fill set before odd
// lines, `start` the operator it starts with (d1: the text colour, d0: its
// own).
QString glyphPagePdf(const QString& name, int rotate, const QByteArray& procedure, const QByteArray& lineColour,
                     const QByteArray& start = "d1")
{
    QByteArray content = "BT /F1 5 Tf 10 590 Td 6 TL\n";
    const QByteArray line = "(" + QByteArray(100, 'a') + ") '\n";
    for (int i = 0; i < 100; ++i)
        content += (i % 2 && !lineColour.isEmpty() ? lineColour + " rg " : QByteArray("0 g ")) + line;
    content += "ET\n";
    QByteArray bits;
    for (int i = 0; i < 40; ++i)
        bits += i % 3 ? "f0" : "3c";
    const QByteArray glyph = (start == "d0" ? "600 0 d0 q " : "600 0 0 -150 600 700 d1 q ") + procedure
                             + " 600 0 0 800 0 -150 cm BI /IM true /W 16 "
                             "/H 20 /BPC 1 /D [1 0] /F /AHx ID\n" + bits + ">\nEI Q";
    return writePdfObjects(name, {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Rotate " + QByteArray::number(rotate)
            + " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        pdfStreamObject("", content),
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 -150 600 700] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/FirstChar 97 /LastChar 97 /Widths [600] /Encoding << /Differences [97 /a] >> "
        "/CharProcs << /a 6 0 R >> /Resources << >> >>",
        pdfStreamObject("", glyph),
    });
}

// Four glyphs (codes a to d), each drawing its own 16 x 20 image mask of
// two-pixel strokes with its rows flipped (a negative image matrix height),
// in a colour of its own (black), set at 12 pt so that a glyph is 7.2 x 9.6
// points: not its pixel size. One page of 100 lines of 100 glyphs, each
// glyph used 2,500 times.
QString flippedGlyphsPdf(const QString& name)
{
    QByteArray content = "BT /F1 12 Tf 10 1215 Td 12 TL\n";
    for (int i = 0; i < 100; ++i) {
        QByteArray line;
        for (int k = 0; k < 100; ++k)
            line += char('a' + (i + k * 3) % 4);
        content += "(" + line + ") '\n";
    }
    content += "ET\n";
    QList<QByteArray> procs;
    for (int code = 0; code < 4; ++code) {
        // Rows from the bottom of the glyph up, as the flipped matrix draws them.
        QByteArray bits;
        for (int row = 19; row >= 0; --row) {
            int on = 0;
            if (row >= 3 && row <= 16) {
                on = 0x3000;                                      // left stem
                if (code % 2)
                    on |= 0x000c;                                 // right stem
                if (row <= 4 || (code >= 2 && (row == 9 || row == 10)) || (code % 2 == 0 && row >= 15))
                    on |= 0x3ffc;                                 // bars
            }
            bits += QByteArray::number(on, 16).rightJustified(4, '0');
        }
        procs << "600 0 d0 0 g q 600 0 0 -800 0 650 cm BI /IM true /W 16 /H 20 /BPC 1 /D [1 0] "
                 "/F /AHx ID\n" + bits + ">\nEI Q";
    }
    return writePdfObjects(name, {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 740 1230] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        pdfStreamObject("", content),
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 -150 600 700] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/FirstChar 97 /LastChar 100 /Widths [600 600 600 600] "
        "/Encoding << /Differences [97 /a /b /c /d] >> "
        "/CharProcs << /a 6 0 R /b 7 0 R /c 8 0 R /d 9 0 R >> /Resources << >> >>",
        pdfStreamObject("", procs[0]),
        pdfStreamObject("", procs[1]),
        pdfStreamObject("", procs[2]),
        pdfStreamObject("", procs[3]),
    });
}

} // namespace

class TstType3Pictures : public QObject {
    Q_OBJECT

private slots:
    // 10,000 uses of one glyph. In the text colour: one Text object a line
    // and one run of the procedure, whatever the colours and the page's
    // turn, a clip inside the procedure included. In a colour of its own: as
    // many Image objects, holding as many pictures as the glyph was run
    // (once per colour the text was shown in); a procedure that clips cannot
    // be repeated from its objects and runs at every use.
    void glyphHeldOncePerScale_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QByteArray>("procedure");
        QTest::addColumn<QByteArray>("lineColour");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("pictures");   // 0: outlines
        QTest::newRow("outlines") << 0 << QByteArray() << QByteArray() << QByteArray("d1") << 0;
        QTest::newRow("outlines, page turned") << 90 << QByteArray() << QByteArray() << QByteArray("d1") << 0;
        QTest::newRow("outlines, two colours") << 0 << QByteArray() << QByteArray("1 0 0") << QByteArray("d1") << 0;
        QTest::newRow("outlines, procedure clips")
            << 0 << QByteArray("0 0 500 700 re W n") << QByteArray() << QByteArray("d1") << 0;
        QTest::newRow("own colour") << 0 << QByteArray("0 g") << QByteArray() << QByteArray("d0") << 1;
        QTest::newRow("own colour, page turned") << 90 << QByteArray("0 g") << QByteArray() << QByteArray("d0") << 1;
        QTest::newRow("own colour, two text colours")
            << 0 << QByteArray("0 g") << QByteArray("1 0 0") << QByteArray("d0") << 2;
        QTest::newRow("own colour, procedure clips")
            << 0 << QByteArray("0 g 0 0 500 700 re W n") << QByteArray() << QByteArray("d0") << 10000;
    }

    void glyphHeldOncePerScale()
    {
        QFETCH(int, rotate);
        QFETCH(QByteArray, procedure);
        QFETCH(QByteArray, lineColour);
        QFETCH(QByteArray, start);
        QFETCH(int, pictures);
        const QString file = glyphPagePdf(QStringLiteral("glyphs.pdf"), rotate, procedure, lineColour, start);
        Document document(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);   // the substitute font the text is kept in
        loader.setDocument(document.model());
        QCOMPARE(loader.open(file, QString()), 0);
        loader.loadPages();
        const QList<PdfShape>& shapes = document.page(0)->model().shapes;
        QSet<qint64> held;
        int images = 0, texts = 0;
        for (const PdfShape& s : shapes) {
            if (s.type == PdfShape::Text) {
                ++texts;
                QCOMPARE(s.readableText(), QString(100, QLatin1Char('a')));
                QCOMPARE(s.renderMode, pictures ? 3 : 0);
            }
            if (s.type != PdfShape::Image)
                continue;
            ++images;
            held.insert(s.image.cacheKey());
            QVERIFY(s.isMask);
        }
        QCOMPARE(texts, 100);
        if (pictures == 0) {
            QCOMPARE(images, 0);
            QCOMPARE(int(loader.device()->work.type3Runs), 1);
            QCOMPARE(int(loader.device()->work.type3Repeats), 0);
            return;
        }
        QCOMPARE(images, 10000);
        QCOMPARE(int(held.size()), pictures);
        // One more run: the one that found the glyph is no outline.
        QCOMPARE(int(loader.device()->work.type3Runs), pictures + 1);
        QCOMPARE(int(loader.device()->work.type3Repeats), 10000 - pictures);
    }

    // Past the bounds of an outline (a stencil of more pixels than a glyph
    // is traced from, an even-odd fill of more contours than are compared
    // pair by pair), the font's procedures draw its glyphs.
    void pastItsBoundsAFontKeepsItsProcedures_data()
    {
        QTest::addColumn<QByteArray>("procedure");
        const int side = 1025;   // 1025 x 1025 pixels: past the stencil bound
        QByteArray rows;
        for (int y = 0; y < side; ++y)
            rows += QByteArray((side + 7) / 8, y % 2 ? '\x55' : '\xaa');
        QTest::newRow("large stencil") << "q 600 0 0 700 0 0 cm BI /IM true /W " + QByteArray::number(side) + " /H "
                                              + QByteArray::number(side) + " /BPC 1 /D [1 0] /F /AHx ID\n"
                                              + rows.toHex() + ">\nEI Q";
        QByteArray squares;
        for (int i = 0; i < bounds::kMaxType3EvenOddContours + 1; ++i)
            squares += QByteArray::number(i % 50 * 12) + " " + QByteArray::number(i / 50 * 12) + " 5 5 re ";
        QTest::newRow("even-odd fill of many contours") << squares + "f*";
    }
    void pastItsBoundsAFontKeepsItsProcedures()
    {
        QFETCH(QByteArray, procedure);
        const QString file = writePdfObjects(QStringLiteral("bounded-glyph.pdf"), {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 5 0 R >> >> "
            "/Contents 4 0 R >>",
            pdfStreamObject("", "BT /F1 20 Tf 10 40 Td (aa) Tj ET"),
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 700] /FontMatrix [0.001 0 0 0.001 0 0] "
            "/FirstChar 97 /LastChar 97 /Widths [600] /Encoding << /Differences [97 /a] >> "
            "/CharProcs << /a 6 0 R >> /Resources << >> >>",
            pdfStreamObject("", "600 0 0 0 600 700 d1 " + procedure),
        });
        Document document(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
        loader.setDocument(document.model());
        QCOMPARE(loader.open(file, QString()), 0);
        loader.loadPages();
        int drawn = 0;
        for (const PdfShape& s : document.page(0)->model().shapes) {
            if (s.type == PdfShape::Text)
                QCOMPARE(s.renderMode, 3);   // the text beside the drawn glyphs
            else
                ++drawn;
        }
        QVERIFY(drawn >= 2);
    }

    // Glyphs whose images are drawn flipped and scaled: every use is its own
    // Image object, but the model holds one picture per glyph shape; the
    // page still matches pdftoppm as it did when each use had its own
    // picture; and an edit of one object changes no other.
    void flippedGlyphsHeldOncePerShape()
    {
        const QString file = flippedGlyphsPdf(QStringLiteral("flipped-glyphs.pdf"));
        Document document(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);
        loader.setDocument(document.model());
        QCOMPARE(loader.open(file, QString()), 0);
        loader.loadPages();
        PageModel& page = document.page(0)->model();
        QHash<qint64, int> uses;   // picture -> objects holding it
        for (const PdfShape& s : std::as_const(page.shapes)) {
            if (s.type == PdfShape::Image)
                ++uses[s.image.cacheKey()];
        }
        // Each procedure ran once more when first shown, found to be no
        // outline.
        QCOMPARE(int(loader.device()->work.type3Runs), 8);
        QCOMPARE(int(uses.size()), 4);
        for (int n : std::as_const(uses))
            QCOMPARE(n, 2500);

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const PixelDifference d = compareGray(
            renderWithInspect(QStringLiteral(QUILL_INSPECT), file, 1, 144, scratch.path()),
            renderWithPdftoppm(file, 1, 144, scratch.path()));
        QVERIFY2(d.compared, qPrintable(d.why));
        // 24.36 as every use made its own picture (the edges of the glyphs
        // are smoothed here, sharp in pdftoppm).
        QVERIFY2(d.mean <= 24.5, qPrintable(QString::number(d.mean)));

        // Three objects of one glyph edited three ways: one turned, one
        // painted over, one moved and resized.
        QList<int> same;
        const qint64 picture = page.shapes[0].image.cacheKey();
        for (int i = 0; i < page.shapes.size(); ++i) {
            if (page.shapes[i].image.cacheKey() == picture)
                same << i;
        }
        const QImage pixels = page.shapes[same[0]].image.copy();
        const QRectF rect3 = page.shapes[same[3]].rect;
        page.shapes[same[0]].rotate(90, page.pageWidth, page.pageHeight);
        page.shapes[same[1]].image.fill(Qt::red);
        const QRectF moved(page.shapes[same[2]].rect.topLeft() + QPointF(50, 50), QSizeF(40, 30));
        page.moveObject(page.shapes[same[2]].objectId, moved);
        QCOMPARE(page.shapes[same[0]].image.size(), pixels.size().transposed());
        QCOMPARE(page.shapes[same[1]].image.pixel(0, 0), QColor(Qt::red).rgb());
        QCOMPARE(page.shapes[same[2]].rect, moved);
        QCOMPARE(page.shapes[same[3]].rect, rect3);
        for (int k = 2; k < same.size(); ++k) {
            const PdfShape& s = page.shapes[same[k]];
            QCOMPARE(s.image.cacheKey(), picture);
            QCOMPARE(s.image, pixels);
        }
    }

    // The committed bitmap-font fixture (upright and turned page, two
    // colours, two sizes, a clipping and a flipped glyph) renders pixel for
    // pixel as the expected images show it. They were made again when its
    // glyphs became a font of outlines; pdftoppm's rendering of the pages is
    // nearer (mean gray 2.2, 3.5 and 1.7 of 255 for the three rows) than it
    // was to the glyphs drawn as pictures (4.5, 4.8 and 4.5).
    void renderUnchanged_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("dpi");
        QTest::newRow("page 1, 72 dpi") << 1 << 72;
        QTest::newRow("page 1, 200 dpi") << 1 << 200;
        QTest::newRow("turned page, 72 dpi") << 2 << 72;
    }

    void renderUnchanged()
    {
        QFETCH(int, page);
        QFETCH(int, dpi);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT),
                                              QStringLiteral(QUILL_TEST_DATA "/type3/bitmap-font.pdf"), page, dpi,
                                              scratch.path(), QString());
        const QImage expected(QStringLiteral(QUILL_TEST_DATA "/type3/expected/bitmap-font-%1-%2.png").arg(page).arg(dpi));
        QVERIFY(!ours.isNull());
        QVERIFY(!expected.isNull());
        QCOMPARE(ours.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }
};

QTEST_MAIN(TstType3Pictures)
#include "tst_type3_pictures.moc"
