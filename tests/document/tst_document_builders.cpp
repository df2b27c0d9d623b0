// The builders through which loaders fill pages: the shapes they make, the
// image placement rules, the placed-image bounds, page indexes out of range,
// and rotateImage.

#include "DocPage.h"
#include "Document.h"
#include "builder_calls.h"
#include "RotateImage.h"
#include "stroke_style.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// 4 x 2 pixels: the top-left pixel red, every other one white.
QImage marked()
{
    // The size is not square and just one corner is marked, so a half turn shows in where the red
    // pixel lands and a quarter turn in the size as well.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    return image;
}

// Page 1 is current after construction, so a builder called with page -1 puts its object in
// shapes(1), apart from what a test sends to page 0.
struct TwoPages {
    Document doc {nullptr, 600, 800, QString()};
    TwoPages()
    {
        doc.addPage(200, 200, 0, 0, 200, 200);
        doc.addPage(200, 200, 0, 0, 200, 200);  // current: 1
    }
    // This is a reference to the page's live list. An element taken from it must not be used after
    // another shape is added to that page.
    const QList<PdfShape>& shapes(int page) { return doc.page(page)->model().shapes; }
};

} // namespace

// The builders are called directly, as a loader would call them, and the tests read the resulting
// shapes from the page's model. Page arguments count from 0; -1 stands for the current page in
// some builders only, which the tests below pin down one by one.
class TestDocumentBuilders : public QObject {
    Q_OBJECT
private slots:
    // The expected rectangles are larger than the path: they leave room around it for the pen and
    // for a fixed border.
    void pathRectangle_data()
    {
        QTest::addColumn<QRectF>("controls");
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<QRectF>("expected");
        // The corner 10.7, 20.2 is cut to 10, 20 and moved out by 5 plus 1 for the pen, giving 4,
        // 14. The size 5 grows by 12 plus the pen width, giving 18.
        QTest::newRow("pen 1") << QRectF(10.7, 20.2, 5, 5) << 1 << QRectF(4, 14, 18, 18);
        QTest::newRow("pen 0") << QRectF(10.7, 20.2, 5, 5) << 0 << QRectF(5, 15, 17, 17);
        // A size of 5.9 counts as 5, so 5 + 12 + 3 = 20; rounding would give 21. The corner moves
        // out by 5 + 2, from 10 to 3.
        QTest::newRow("pen 3") << QRectF(10.7, 20.2, 5.9, 5) << 3 << QRectF(3, 13, 20, 20);
        // Cutting toward zero turns -10.7 into -10, and 6 less is -16. Rounding down would start
        // from -11 and give -17.
        QTest::newRow("negative, toward zero") << QRectF(-10.7, -20.2, 5, 5) << 1 << QRectF(-16, -26, 18, 18);
    }
    // Each row is checked twice, on the static pathShapeRect and on a shape made by addPathShape,
    // so the two cannot drift apart.
    void pathRectangle()
    {
        QFETCH(QRectF, controls);
        QFETCH(int, penWidth);
        QFETCH(QRectF, expected);
        QPainterPath path;
        path.addRect(controls);
        QCOMPARE(DocumentModel::pathShapeRect(path, penWidth), expected);

        TwoPages t;
        StrokeStyle style;
        style.line_width = 2;
        style.dash_count = 2;
        style.dashes[0] = 3;
        style.dashes[1] = 1;
        QPen pen(Qt::blue);
        pen.setWidth(penWidth);
        QPainterPath clip;
        clip.addRect(0, 0, 50, 50);
        // The 1.5 scales the stroke style: line width 2 becomes 3.0 and the first dash 3 becomes
        // 4.5. The 7 comes back as the shape's annotKey, and the final 0 is the page.
        t.doc.model()->addPathShape(&style, 1.5, 7, path, clip, QBrush(Qt::green), pen, 0);
        QCOMPARE(t.shapes(0).size(), 1);
        const PdfShape& s = t.shapes(0).first();
        QCOMPARE(s.type, PdfShape::Path);
        QCOMPARE(s.rect, expected);
        QCOMPARE(s.unzoomedRect, expected);
        QCOMPARE(s.strokeStyle->line_width, 3.0f);
        QCOMPARE(s.strokeStyle->dashes[0], 4.5f);
        QCOMPARE(s.annotKey, 7);
        QCOMPARE(s.pen.color(), QColor(Qt::blue));
        QCOMPARE(s.brush.color(), QColor(Qt::green));
        // Only the rectangle is grown and cut to whole numbers; the path and the clip are stored
        // exactly as given.
        QCOMPARE(s.unzoomedPath, path);
        QCOMPARE(s.unzoomedClipPath, clip);
        QVERIFY(!s.selected);
        QCOMPARE(t.doc.page(0)->currentIndex(), -1);  // not made current
        QCOMPARE(s.objectId, QStringLiteral("1"));
    }

    void textShape()
    {
        TwoPages t;
        QFile font(QStringLiteral(QUILL_TEST_DATA "/fonts/quill-test.ttf"));
        QVERIFY(font.open(QIODevice::ReadOnly));
        const QByteArray bytes = font.readAll();
        // The font is the first in the document's list, hence index 0, and that index is what ties
        // the text run to its face below.
        const int f = t.doc.model()->addEmbeddedFont(bytes.constData(), int(bytes.size()), "Q", "Q", true, 1);
        QCOMPARE(f, 0);
        glyph_pos_t g;
        g.x = 12;
        g.y = 30;
        addTextShape(t.doc.model(), QPainterPath(), 0.5, 12, 0, 0, 12, 3, 4, 10, 20, 40, 35, QStringLiteral("A"),
                           Qt::red, Qt::blue, f, 3, {g}, {1}, 0.5, -1, 2);
        QCOMPARE(t.shapes(1).size(), 1);  // -1: the current page
        const PdfShape& s = t.shapes(1).first();
        QCOMPARE(s.type, PdfShape::Text);
        // The box is given by its corners 10, 20 and 40, 35, and both ends count: 40 - 10 + 1 = 31
        // wide and 35 - 20 + 1 = 16 high.
        QCOMPARE(s.rect, QRectF(10, 20, 31, 16));
        QCOMPARE(s.alpha, quint8(128));  // qRound(127.5)
        QCOMPARE(s.fillColor, QColor(Qt::red));
        QCOMPARE(s.strokeColor, QColor(Qt::blue));
        QCOMPARE(s.fontIndex, 0);
        QCOMPARE(s.face, fontListFace(t.doc.fontList(), 0));
        QCOMPARE(s.fontSize, 3.0);
        QCOMPARE(s.textMatrix.a, 12.0f);  // the size does not move the matrix
        QCOMPARE(s.textMatrix.f, 4.0f);
        QCOMPARE(s.lineWidth, 0.5);
        QCOMPARE(s.renderMode, 2);
        QCOMPARE(s.glyphPositions.size(), 1);
        QCOMPARE(s.glyphIds.toList(), QList<qint32>{1});

        // A font index the list does not hold leaves the run without a font.
        addTextShape(t.doc.model(), QPainterPath(), 0.5, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, "A", Qt::red, Qt::blue, 5, 1,
                           {g}, {1}, 2.0, 0, 0);
        QCOMPARE(t.shapes(0).first().fontIndex, -1);
        QVERIFY(!t.shapes(0).first().face);
        // An opacity of 2.0 is limited to full. Without the limit 2.0 x 255 = 510 would not fit in
        // the eight bits of alpha.
        QCOMPARE(t.shapes(0).first().alpha, quint8(255));
    }

    // The rows cover when the image keeps its own pixels and when it is turned or scaled. The size
    // column is the pixel size afterwards; the shape's rectangle stays the given one in each row.
    void imagePlacement_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QTransform>("matrix");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("redAt");  // where the red pixel ends up
        // The matrix is compared with the whole part of the rectangle, 4 x 2 out of 4.7 x 2.2, so
        // the image counts as fitting and is left alone. The offset 9, 9 has no effect on the
        // result.
        QTest::newRow("whole-unit size") << QRectF(5, 5, 4.7, 2.2) << QTransform(4, 0, 0, 2, 9, 9)
                                         << QSize(4, 2) << QPoint(0, 0);
        QTest::newRow("zero height") << QRectF(5, 5, 4, 2) << QTransform(4, 0, 0, 0, 0, 0) << QSize(4, 2)
                                     << QPoint(0, 0);
        QTest::newRow("flip matrix") << QRectF(5, 5, 4, 2) << QTransform(1, 0, 0, -1, 0, 0) << QSize(4, 2)
                                     << QPoint(0, 0);
        // The matrix has the rectangle's width and height the wrong way round, 2 and 4 for a 4 x 2
        // rectangle. That is accepted as a fit, and the pixels stay.
        QTest::newRow("swapped size") << QRectF(5, 5, 4, 2) << QTransform(2, 0, 0, 4, 0, 0) << QSize(4, 2)
                                      << QPoint(0, 0);
        // With both signs negative the image is turned by 180 degrees: in a 4 x 2 image the corner
        // 0, 0 goes to 3, 1.
        QTest::newRow("turned half") << QRectF(5, 5, 4, 2) << QTransform(-2, 0, 0, -4, 0, 0) << QSize(4, 2)
                                     << QPoint(3, 1);
        // The matrix gives 2 x 1 for a 4 x 2 rectangle, so the image grows by 4 / 2 across and 2 /
        // 1 down: 4 x 2 pixels become 8 x 4.
        QTest::newRow("scaled by inverse") << QRectF(5, 5, 4, 2) << QTransform(2, 0, 0, 1, 0, 0)
                                           << QSize(8, 4) << QPoint(0, 0);
    }
    void imagePlacement()
    {
        QFETCH(QRectF, rect);
        QFETCH(QTransform, matrix);
        QFETCH(QSize, size);
        QFETCH(QPoint, redAt);
        TwoPages t;
        addPDFImageData(t.doc.model(), QPainterPath(), rect, marked(), 0, float(matrix.m11()), float(matrix.m12()),
                              float(matrix.m21()), float(matrix.m22()), float(matrix.dx()),
                              float(matrix.dy()), false, Qt::black);
        QCOMPARE(t.shapes(0).size(), 1);
        const PdfShape& s = t.shapes(0).first();
        QCOMPARE(s.type, PdfShape::Image);
        QCOMPARE(s.rect, rect);
        QCOMPARE(s.image.size(), size);
        // imageRect is counted in pixels of the stored image, so it follows the image's new size
        // and not the rectangle on the page.
        QCOMPARE(s.imageRect, QRect(QPoint(0, 0), size));
        QCOMPARE(QColor(s.image.pixel(redAt)), QColor(Qt::red));
        QVERIFY(!s.isMask);
    }

    // A mask is painted in one colour, so the colour passed with it has to survive as the shape's
    // fill colour.
    void imageMaskKeepsColour()
    {
        TwoPages t;
        addPDFImageData(t.doc.model(), QPainterPath(), QRectF(0, 0, 4, 2), marked(), 0, 4, 0, 0, 2, 0, 0, true, Qt::red);
        QVERIFY(t.shapes(0).first().isMask);
        QCOMPARE(t.shapes(0).first().fillColor, QColor(Qt::red));
    }

    // A tilted placement that would make a huge image is refused before the
    // image is transformed. An upright one, however small, makes no new
    // picture: the image keeps its own pixels (the picture shown through
    // glyphs is still placed, and refused).
    void oversizePlacement_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<bool>("tilted");
        // The test makes two calls, one for a plain image and one for a picture shown through
        // glyphs. The number says how many are placed: 0 means both are refused, 1 only the plain
        // image, 2 both.
        QTest::addColumn<int>("objects");
        QTest::newRow("70000 wide") << 10.0f / 70000.0f << true << 0;
        // 60000 pixels on each side make 3.6 billion in all, more than a signed 32-bit int can
        // count.
        QTest::newRow("60000 x 60000") << 10.0f / 60000.0f << true << 0;
        QTest::newRow("60000 x 60000, upright") << 10.0f / 60000.0f << false << 1;
        // A matrix without an inverse leaves the image as it is.
        QTest::newRow("degenerate") << 0.0f << true << 2;
    }
    void oversizePlacement()
    {
        QFETCH(float, scale);
        QFETCH(bool, tilted);
        QFETCH(int, objects);
        TwoPages t;
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Expected messages must be announced before the calls that print them. Qt Test also fails
        // the test when an announced message does not come, so this checks that the refusal is
        // reported. The degenerate row announces none.
        if (scale > 0) {
            if (tilted)
                QTest::ignoreMessage(QtDebugMsg, "Document::addPDFImageData w||h > max");
            QTest::ignoreMessage(QtDebugMsg, "Document::addClipImageTextShape w||h > max");
        }
        // 0.8 and 0.6 are the cosine and sine of one angle (0.64 + 0.36 = 1), so the tilt turns
        // the image without changing its scale.
        const float a = tilted ? scale * 0.8f : scale, b = tilted ? scale * 0.6f : 0.0f;
        addPDFImageData(t.doc.model(), QPainterPath(), QRectF(0, 0, 1, 1), image, 0, a, b, -b, a, 0, 0, false,
                              Qt::black);
        addClipImageTextShape(t.doc.model(), "A", QPainterPath(), QRectF(0, 0, 1, 1), image, 0, a, b, -b, a,
                                    0, 0, 1, 0, 0, 1, 0, 0, 1, {}, {}, -1);
        QCOMPARE(t.shapes(0).size(), objects);
        if (objects == 1)
            QCOMPARE(t.shapes(0).first().image.size(), image.size());
    }

    void clipImageText()
    {
        TwoPages t;
        glyph_pos_t g;
        // The image matrix -2, 0, 0, -4 is the half turn from the placement rows. The text matrix
        // 9, 0, 0, 9, 1, 2 is a separate one, stored with the shape and not used to turn the
        // picture.
        addClipImageTextShape(t.doc.model(), "AB", QPainterPath(), QRectF(1, 2, 4, 2), marked(), 0, -2, 0, 0, -4, 0, 0,
                                    9, 0, 0, 9, 1, 2, 5, {g, g}, {1, 2}, -1);
        QCOMPARE(t.shapes(0).size(), 1);
        const PdfShape& s = t.shapes(0).first();
        QCOMPARE(s.type, PdfShape::ClipImageText);
        QCOMPARE(s.text, QStringLiteral("AB"));
        QCOMPARE(QColor(s.image.pixel(3, 1)), QColor(Qt::red));  // turned half
        QCOMPARE(s.fontSize, 5.0);
        QCOMPARE(s.textMatrix.a, 9.0f);
        QCOMPARE(s.glyphIds.size(), 2);
        // No current-page shorthand here, and null images add nothing.
        addClipImageTextShape(t.doc.model(), "A", QPainterPath(), QRectF(1, 2, 4, 2), marked(), -1, 4, 0, 0, 2, 0, 0,
                                    1, 0, 0, 1, 0, 0, 1, {}, {}, -1);
        addClipImageTextShape(t.doc.model(), "A", QPainterPath(), QRectF(1, 2, 4, 2), QImage(), 0, 4, 0, 0, 2, 0, 0,
                                    1, 0, 0, 1, 0, 0, 1, {}, {}, -1);
        addPDFImageData(t.doc.model(), QPainterPath(), QRectF(0, 0, 4, 2), QImage(), 0, 4, 0, 0, 2, 0, 0, false,
                              Qt::black);
        // The sum covers both pages, so an image that slipped onto the current page 1 would be
        // noticed too.
        QCOMPARE(t.shapes(0).size() + t.shapes(1).size(), 1);
    }

    // Every builder ignores a page that does not exist.
    void pageOutOfRange_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("past the end") << 2;
        QTest::newRow("far past") << 100000;
        // The value is the current-page shorthand, but the document in this test has no current
        // page, so it leads nowhere.
        QTest::newRow("very negative, no current page") << -1;
    }
    void pageOutOfRange()
    {
        QFETCH(int, page);
        Document doc(nullptr, 600, 800, QString());
        for (int i = 0; i < 2; ++i)
            doc.insertPage(100, 100, 0, 0, 100, 100, -1);  // current page stays -1
        QPainterPath path;
        path.addRect(0, 0, 5, 5);
        doc.model()->addPathShape(nullptr, 1, -1, path, QPainterPath(), QBrush(), QPen(), page);
        addTextShape(doc.model(), QPainterPath(), 0.3, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, "A", Qt::black, Qt::black, -1, 1,
                         {}, {}, 1, page, 0);
        addImageShape(doc.model(), QPainterPath(), QRectF(0, 0, 4, 2), marked(), page, true);
        addPDFImageData(doc.model(), QPainterPath(), QRectF(0, 0, 4, 2), marked(), page, 4, 0, 0, 2, 0, 0, false,
                            Qt::black);
        addClipImageTextShape(doc.model(), "A", QPainterPath(), QRectF(0, 0, 4, 2), marked(), page, 4, 0, 0, 2, 0, 0,
                                  1, 0, 0, 1, 0, 0, 1, {}, {}, -1);
        doc.model()->addShape(PdfShape(PdfShape::Path, Qt::black, QString(), QRectF(0, 0, 1, 1)), page);
        // Moving by key must also do nothing when the page does not exist, and the loop below
        // confirms that nothing was created.
        doc.model()->setShapeRectByKey(1, page, 0, 0, 5, 5);
        for (DocPage* p : doc.pages())
            QVERIFY(p->model().shapes.isEmpty());

        // In a document without pages even page 0 is out of range, and -1 finds no current page.
        Document empty(nullptr, 600, 800, QString());
        empty.model()->addPathShape(nullptr, 1, -1, path, QPainterPath(), QBrush(), QPen(), 0);
        empty.model()->addShape(PdfShape(), -1);
        QCOMPARE(empty.pageCount(), 0);
    }

    void imageShapeAndFinishedShapes()
    {
        TwoPages t;
        QSignalSpy reloads(&t.doc, &Document::needReloadDoc);
        QPainterPath clip;
        clip.addEllipse(0, 0, 4, 4);
        addImageShape(t.doc.model(), clip, QRectF(3, 3, 40, 20), marked(), -1, true);
        addImageShape(t.doc.model(), clip, QRectF(3, 3, 40, 20), marked(), 0, false);
        // The last argument asks for a reload. Of the two calls only the first sets it, and the
        // signal carries the index the -1 was resolved to, page 1.
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(reloads.first().at(0).toInt(), 1);
        const PdfShape& s = t.shapes(1).first();
        QCOMPARE(s.rect, QRectF(3, 3, 40, 20));
        // The 4 x 2 pixels are shown in a 40 x 20 rectangle. addImageShape leaves the image at its
        // own size.
        QCOMPARE(s.imageRect, QRect(0, 0, 4, 2));
        QCOMPARE(s.unzoomedClipPath, clip);

        PdfShape note(PdfShape::Popup, Qt::yellow, QString(), QRectF(10, 10, 5, 5));
        note.annotKey = 3;
        t.doc.model()->addShape(note, -1);
        t.doc.model()->addShape(note, 0);
        // Ids count up separately on each page: page 1 already holds the image as "1", so the note
        // is "2".
        QCOMPARE(t.shapes(1).last().objectId, QStringLiteral("2"));
        t.doc.model()->setShapeRectByKey(3, 0, 20, 30, 8, 9);
        QVERIFY(t.shapes(0).last().rect != note.rect);
        QCOMPARE(t.shapes(1).last().rect, note.rect);  // another page is not touched
    }

    void renameAttachmentStopsAtFirst()
    {
        TwoPages t;
        PdfShape attach(PdfShape::Attach, Qt::black, QString(), QRectF(0, 0, 10, 10));
        // renameAttachment() finds its object by this number, which an attachment keeps in the
        // alignment field.
        attach.props->alignment = 5;
        t.doc.model()->addShape(attach, 0);
        t.doc.model()->addShape(attach, 1);
        // A page that has not been handed over is skipped.
        t.doc.model()->renameAttachment(QStringLiteral("early"), 5);
        QVERIFY(t.shapes(0).first().props->caption.isEmpty());
        t.doc.page(0)->model().loaded = t.doc.page(1)->model().loaded = true;
        t.doc.model()->renameAttachment(QStringLiteral("report"), 5);
        QCOMPARE(t.shapes(0).first().props->caption, QStringLiteral("report"));
        // Both pages now match the number and the first in page order wins. It also shows that the
        // two copies of the shape do not share their props.
        QVERIFY(t.shapes(1).first().props->caption.isEmpty());
    }

    // A loader's objects go to its own list, never to the page, and reach
    // the page whole at the hand-over, with ids and at the document zoom.
    void objectsReachThePageAtHandOver()
    {
        TwoPages t;
        t.doc.setZoom(2.0);
        PdfShape mine(PdfShape::Path, Qt::black, QString(), QRectF(1, 1, 4, 4));
        t.doc.model()->addShape(mine, 0);  // no build target: straight to the page

        QList<PdfShape> built;
        // Until the target is cleared, objects built for page 0 are collected in this list. The
        // list is held by pointer, so it must live until the call with nullptr.
        DocumentModel::setBuildTarget(0, &built);
        QPainterPath square;
        square.addRect(10, 10, 20, 20);
        t.doc.model()->addPathShape(nullptr, 1, 4, square, QPainterPath(), QBrush(Qt::red), QPen(), 0);
        addImageShape(t.doc.model(), QPainterPath(), QRectF(0, 0, 4, 2), marked(), 0, false);
        // Key 4 belongs to the path just added. Its new rectangle starts 5 before the given corner
        // and is 11 larger: 50, 60, 10, 10 becomes 45, 55, 21, 21.
        t.doc.model()->setShapeRectByKey(4, 0, 50, 60, 10, 10);
#ifdef QT_NO_DEBUG
        // Naming another page while building one is a fault the debug build
        // asserts on; a release build drops the object and never touches the
        // other page from the building thread.
        QTest::ignoreMessage(QtDebugMsg, "DocumentModel : object for a page other than the one being built dropped");
        t.doc.model()->addPathShape(nullptr, 1, -1, square, QPainterPath(), QBrush(Qt::red), QPen(), 1);
#endif
        DocumentModel::setBuildTarget(0, nullptr);
        // With the target cleared, this goes straight to the page again. The page then holds two
        // objects, this one and the first, while the list keeps its own two.
        t.doc.model()->addPathShape(nullptr, 1, -1, square, QPainterPath(), QBrush(Qt::red), QPen(), 0);

        QCOMPARE(built.size(), 2);
        QCOMPARE(built[0].rect, QRectF(45, 55, 21, 21));  // the key moved it in the list
        QCOMPARE(t.shapes(0).size(), 2);
        QCOMPARE(t.shapes(1).size(), 0);

        // The zoom only stores the zoom on a page that is not loaded.
        t.doc.setZoomStep(8);
        // The zoom is read back instead of written out, so the test does not depend on what step 8
        // stands for; it only needs a value other than 1.
        const double z = t.doc.zoom();
        QVERIFY(z != 1.0);
        QCOMPARE(t.doc.page(0)->model().zoom, z);
        QCOMPARE(t.shapes(0).first().zoom, 1.0);

        t.doc.model()->deliverPage(0, built);
        t.doc.model()->deliverPage(0, QList<PdfShape>{built.first()});  // a second delivery adds
        QSignalSpy none(&t.doc, &Document::pageChange);
        QVERIFY(t.doc.updatePage(0));
        DocPage* page = t.doc.page(0);
        QVERIFY(page->model().loaded);
        // Two objects were put on the page directly, two came with the first delivery and one with
        // the second. They keep that order and are numbered through.
        QCOMPARE(page->model().shapes.size(), 5);
        QStringList ids;
        for (const PdfShape& s : page->model().shapes) {
            ids << s.objectId;
            QCOMPARE(s.zoom, z);
        }
        QCOMPARE(ids, QStringList({"1", "2", "3", "4", "5"}));
        // Index 2 is the first delivered object, after the two placed directly. Its unzoomed 45,
        // 55, 21, 21 is multiplied by the document zoom at the hand-over.
        QCOMPARE(page->model().shapes[2].rect, QRectF(45 * z, 55 * z, 21 * z, 21 * z));

        // Nothing delivered for a loaded page: nothing happens; an index out
        // of range is refused; a page loaded without objects still counts.
        QVERIFY(!t.doc.updatePage(0));
        QVERIFY(!t.doc.updatePage(7));
        QVERIFY(t.doc.updatePage(1));
        QVERIFY(t.doc.page(1)->model().loaded);
        QCOMPARE(t.doc.page(1)->model().zoom, z);

        // Objects delivered for pages of a document that is then emptied do
        // not reach the next document's pages.
        t.doc.model()->deliverPage(0, built);
        t.doc.clear();
        t.doc.addPage(200, 200, 0, 0, 200, 200);
        QVERIFY(t.doc.updatePage(0));
        QVERIFY(t.shapes(0).isEmpty());
    }

    // A page's new edit drops its redo steps; the document's redo order
    // must drop that page's ids with them.
    void redoOrderFollowsDroppedRedo()
    {
        TwoPages t;
        DocPage* page = t.doc.page(0);
        PdfShape s(PdfShape::Path, Qt::black, QString(), QRectF(0, 0, 10, 10));
        page->addShape(s, false);
        page_undo_t move;
        // The record has to take the object's state before setRect changes it, since that state is
        // what undo brings back.
        move.append(0, page->model().shapes[0], false);
        page->model().shapes[0].setRect(QRectF(50, 50, 10, 10));
        page->pushUndoRecord(move);
        page->undo();
        QCOMPARE(t.doc.redoOrder(), QVector<int>({page->model().pageId}));

        page_undo_t recolour;
        // The object is not changed this time. Pushing a record is by itself enough to drop the
        // page's redo steps.
        recolour.append(0, page->model().shapes[0], false);
        page->pushUndoRecord(recolour);
        QVERIFY(page->model().redoStack.isEmpty());
        QVERIFY(t.doc.redoOrder().isEmpty());
    }

    void rotate_data()
    {
        QTest::addColumn<int>("degrees");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("redAt");
        QTest::newRow("0") << 0 << QSize(4, 2) << QPoint(0, 0);
        QTest::newRow("360") << 360 << QSize(4, 2) << QPoint(0, 0);
        // The turn is clockwise: the top left corner of the 4 x 2 image becomes the top right
        // corner, 1, 0, of a 2 x 4 image.
        QTest::newRow("90") << 90 << QSize(2, 4) << QPoint(1, 0);
        QTest::newRow("180") << 180 << QSize(4, 2) << QPoint(3, 1);
        QTest::newRow("270") << 270 << QSize(2, 4) << QPoint(0, 3);
        QTest::newRow("-90") << -90 << QSize(2, 4) << QPoint(0, 3);
        // A default QSize is not valid, and rotate() reads that as the expectation of a null
        // image: only quarter turns are supported.
        QTest::newRow("45") << 45 << QSize() << QPoint();
    }
    void rotate()
    {
        QFETCH(int, degrees);
        QFETCH(QSize, size);
        QFETCH(QPoint, redAt);
        const QImage out = rotateImage(marked(), degrees);
        if (!size.isValid()) {
            QVERIFY(out.isNull());
            return;
        }
        QCOMPARE(out.size(), size);
        QCOMPARE(QColor(out.pixel(redAt)), QColor(Qt::red));
    }
};

QTEST_MAIN(TestDocumentBuilders)
#include "tst_document_builders.moc"
