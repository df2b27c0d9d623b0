// Type 3 glyphs drawn by image masks: a glyph's procedure runs once per
// scale, colour and page state, and every use of the glyph is an Image
// object of its own that shares that run's pixels; the page looks as it did
// when every use ran the procedure.
#include "DocPage.h"
#include "Document.h"
#include "OnePagePdf.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"
#include "render_compare.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One page of 100 lines of 100 glyphs, all of code 'a', whose procedure
// draws a 16 x 20 image mask; `procedure` is what it runs before the image
// (a clip, say), `lineColour` the fill set before odd lines.
QString glyphPagePdf(const QString& name, int rotate, const QByteArray& procedure, const QByteArray& lineColour)
{
    QByteArray content = "BT /F1 5 Tf 10 590 Td 6 TL\n";
    const QByteArray line = "(" + QByteArray(100, 'a') + ") '\n";
    for (int i = 0; i < 100; ++i)
        content += (i % 2 && !lineColour.isEmpty() ? lineColour + " rg " : QByteArray("0 g ")) + line;
    content += "ET\n";
    QByteArray bits;
    for (int i = 0; i < 40; ++i)
        bits += i % 3 ? "f0" : "3c";
    const QByteArray glyph = "600 0 0 -150 600 700 d1 q " + procedure + " 600 0 0 800 0 -150 cm BI /IM true /W 16 "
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

} // namespace

class TstType3Pictures : public QObject {
    Q_OBJECT

private slots:
    // 10,000 uses of one glyph: as many Image objects, holding as many
    // pictures as the glyph was run (once per colour); a procedure that
    // clips cannot be repeated from its objects and runs at every use.
    void glyphHeldOncePerScale_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QByteArray>("procedure");
        QTest::addColumn<QByteArray>("lineColour");
        QTest::addColumn<int>("pictures");
        QTest::newRow("one colour") << 0 << QByteArray() << QByteArray() << 1;
        QTest::newRow("page turned") << 90 << QByteArray() << QByteArray() << 1;
        QTest::newRow("two colours") << 0 << QByteArray() << QByteArray("1 0 0") << 2;
        QTest::newRow("procedure clips") << 0 << QByteArray("0 0 500 700 re W n") << QByteArray() << 10000;
    }

    void glyphHeldOncePerScale()
    {
        QFETCH(int, rotate);
        QFETCH(QByteArray, procedure);
        QFETCH(QByteArray, lineColour);
        QFETCH(int, pictures);
        const QString file = glyphPagePdf(QStringLiteral("glyphs.pdf"), rotate, procedure, lineColour);
        Document document(nullptr, 400, 400, QString());
        QPDFParser loader(nullptr, 0);
        loader.programDir = QStringLiteral(QUILL_PROGRAM_DIR);   // the substitute font the text is kept in
        loader.setDocument(document.model());
        QCOMPARE(loader.open(file, QString()), 0);
        loader.loadPages();
        const QList<PdfShape>& shapes = document.page(0)->model().shapes;
        QSet<qint64> held;
        int images = 0;
        for (const PdfShape& s : shapes) {
            if (s.type != PdfShape::Image)
                continue;
            ++images;
            held.insert(s.image.cacheKey());
            QVERIFY(s.isMask);
        }
        QCOMPARE(images, 10000);
        QCOMPARE(int(held.size()), pictures);
        QCOMPARE(int(loader.device()->work.type3Runs), pictures);
        QCOMPARE(int(loader.device()->work.type3Repeats), 10000 - pictures);
    }

    // The committed bitmap-font fixture (upright and turned page, two
    // colours, two sizes, a clipping and a flipped glyph) renders pixel for
    // pixel as it did when every glyph ran its procedure (the expected
    // images were rendered then).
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
