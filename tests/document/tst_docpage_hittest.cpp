// What is under the pointer: the topmost object, resize handles and the
// rectangle a dragged handle gives.

#include "DocPage.h"

#include <QtTest>

namespace {

// Color and text play no part in these tests, so a shape is reduced to its type and rectangle.
PdfShape shape(PdfShape::Type type, const QRectF& r)
{
    return PdfShape(type, Qt::black, QString(), r);
}

} // namespace

// Each test builds its own page, so the resize flags, anchor and hover index that a press or hover
// leaves behind can't leak into another test.
class TestDocPageHitTest : public QObject {
    Q_OBJECT
private slots:
    void shapeAtFindsTheTopmostObject_data()
    {
        QTest::addColumn<bool>("editText");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("index");
        // Text (0) at 0..100, image (1) over it at 50..150, a zero-wide path (2).
        QTest::newRow("overlap: the later object") << false << QPoint(60, 60) << 1;
        QTest::newRow("only the text") << false << QPoint(10, 10) << 0;
        // The image spans 50 to 150 on both axes, so this is its exact far corner and the edges
        // count as inside.
        QTest::newRow("right and bottom edge hit") << false << QPoint(150, 150) << 1;
        // The point lies on the path's line at x = 200, within its height of 0 to 50, so it is the
        // missing width that rules it out.
        QTest::newRow("zero width never hit") << false << QPoint(200, 10) << -1;
        QTest::newRow("edit text: text below the image") << true << QPoint(60, 60) << 0;
        // The point is inside the image but past the text's edge at 100; in text editing the image
        // is passed over, which leaves no hit.
        QTest::newRow("edit text: image alone") << true << QPoint(140, 140) << -1;
        QTest::newRow("nothing") << false << QPoint(300, 300) << -1;
    }
    void shapeAtFindsTheTopmostObject()
    {
        QFETCH(bool, editText);
        QFETCH(QPoint, point);
        QFETCH(int, index);
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        // List order is stacking order: the last shape added lies on top, and shapeAt() returns
        // the position in this list.
        page.model().shapes << shape(PdfShape::Text, QRectF(0, 0, 100, 100))
                    << shape(PdfShape::Image, QRectF(50, 50, 100, 100))
                    << shape(PdfShape::Path, QRectF(200, 0, 0, 50));
        page.setEditTextMode(editText);
        QCOMPARE(page.shapeAt(point), index);
    }

    void handlesOfAnImage_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QRectF>("resized");
        // Image at (100, 100, 60, 40): right 160, bottom 140.
        QTest::newRow("bottom-right") << QPoint(158, 138) << int(DocPage::HandleBottomRight) << QPointF(2, 2)
                                      << QPoint(178, 148) << QRectF(100, 100, 80, 50);
        // An edge handle moves one axis. The anchor is 0 on the other, and the drag's x of 0 must
        // be ignored: 168 + 2 = 170 gives height 70 with the width unchanged.
        QTest::newRow("bottom-middle") << QPoint(130, 138) << int(DocPage::HandleBottomMiddle) << QPointF(0, 2)
                                       << QPoint(0, 168) << QRectF(100, 100, 60, 70);
        // Dragging a left or top handle moves the origin while the opposite edge stays: left
        // becomes 91 - 1 = 90, right stays 160, so the width is 70.
        QTest::newRow("bottom-left") << QPoint(101, 138) << int(DocPage::HandleBottomLeft) << QPointF(-1, 2)
                                     << QPoint(91, 148) << QRectF(90, 100, 70, 50);
        QTest::newRow("top-left") << QPoint(102, 101) << int(DocPage::HandleTopLeft) << QPointF(-2, -1)
                                  << QPoint(92, 91) << QRectF(90, 90, 70, 50);
        QTest::newRow("top-middle") << QPoint(129, 103) << int(DocPage::HandleTopMiddle) << QPointF(0, -3)
                                    << QPoint(0, 83) << QRectF(100, 80, 60, 60);
        QTest::newRow("top-right") << QPoint(157, 100) << int(DocPage::HandleTopRight) << QPointF(3, 0)
                                   << QPoint(167, 90) << QRectF(100, 90, 70, 50);
        QTest::newRow("right-middle") << QPoint(159, 119) << int(DocPage::HandleRightMiddle) << QPointF(1, 0)
                                      << QPoint(189, 0) << QRectF(100, 100, 90, 40);
        // Left becomes 60 - 5 = 55 against the fixed right edge at 160, giving a width of 105.
        QTest::newRow("left-middle") << QPoint(105, 120) << int(DocPage::HandleLeftMiddle) << QPointF(-5, 0)
                                     << QPoint(60, 0) << QRectF(55, 100, 105, 40);
    }
    void handlesOfAnImage()
    {
        QFETCH(QPoint, press);
        QFETCH(int, flag);
        QFETCH(QPointF, anchor);
        QFETCH(QPoint, drag);
        QFETCH(QRectF, resized);
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        PdfShape image = shape(PdfShape::Image, QRectF(100, 100, 60, 40));
        // Has to come before resizedRect(), which relies on the handle flag and anchor stored by
        // this press.
        page.hitHandle(image, press.x(), press.y());
        QVERIFY(page.resizing());
        // Exactly one flag may be set, even near a corner where neighboring handles are close.
        for (int i = 0; i < DocPage::HandleCount; ++i)
            QCOMPARE(page.handleFlags()[i], i == flag);
        QCOMPARE(page.anchor(), anchor);
        QCOMPARE(page.resizedRect(image, drag.x(), drag.y()), resized);
    }

    void pressOffTheHandles()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        PdfShape image = shape(PdfShape::Image, QRectF(100, 100, 60, 40));
        page.hitHandle(image, 130, 120);
        QVERIFY(!page.resizing());
        // Away from the handles the anchor is measured the other way, as the press minus the
        // top-left corner: (130 - 100, 120 - 100).
        QCOMPARE(page.anchor(), QPointF(30, 20));

        // Text, paths and annotation groups have no handles.
        PdfShape text = shape(PdfShape::Text, QRectF(100, 100, 60, 40));
        // The same point grabs the bottom-right handle of an ungrouped image with this rectangle,
        // so the refusal is due to the type here and to the annotation key below.
        page.hitHandle(text, 158, 138);
        QVERIFY(!page.resizing());
        PdfShape grouped = shape(PdfShape::Image, QRectF(100, 100, 60, 40));
        grouped.annotKey = 3;
        page.hitHandle(grouped, 158, 138);
        QVERIFY(!page.resizing());
        for (bool f : page.handleFlags())
            QVERIFY(!f);
    }

    void narrowObjectPrefersTheFirstSquareInOrder()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        PdfShape image = shape(PdfShape::Image, QRectF(0, 0, 10, 20));
        // On an object 10 wide, x = 5 is the middle of the bottom edge and also just 5 from both
        // corners, so several handles compete for the press; the bottom-right one wins.
        page.hitHandle(image, 5, 17);
        QVERIFY(page.handleFlags()[DocPage::HandleBottomRight]);
    }

    void resizeIsClampedAtTheMinimum()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        PdfShape image = shape(PdfShape::Image, QRectF(100, 100, 60, 40));
        page.hitHandle(image, 158, 138);
        // Dragged past the opposite corner: negative size, then the minimum.
        QCOMPARE(page.resizedRect(image, 80, 90), QRectF(100, 100, -18, -8));
        // The clamp replaces both negative sizes with 15 and leaves the top-left corner in place.
        // The larger drag on the next line passes through unchanged: 200 + 2 - 100 = 102.
        QCOMPARE(page.clampedResizeRect(image, 80, 90), QRectF(100, 100, 15, 15));
        QCOMPARE(page.clampedResizeRect(image, 200, 200), QRectF(100, 100, 102, 102));
    }

    void hoverCursor()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        PdfShape field = shape(PdfShape::CheckBox, QRectF(100, 100, 60, 40));
        field.annotKey = 2; // grouped objects still show the resize cursor
        page.model().shapes << field << shape(PdfShape::Text, QRectF(0, 0, 50, 50));
        // updateHoverCursor() works on the hovered shape, so the index into the shape list has to
        // be set first.
        page.setHoverIndex(0);
        page.updateHoverCursor(101, 101);
        QCOMPARE(page.cursor().shape(), Qt::SizeFDiagCursor);
        QVERIFY(!page.modeCursorShown());
        // The center of the field is away from the handles, so the resize cursor must give way to
        // the mode's own cursor.
        page.updateHoverCursor(130, 120);
        QCOMPARE(page.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(page.modeCursorShown());
        page.setHoverIndex(1);
        // One unit inside the text's top-left corner, where the field showed a resize cursor; text
        // keeps the arrow.
        page.updateHoverCursor(1, 1);
        QCOMPARE(page.cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(TestDocPageHitTest)
#include "tst_docpage_hittest.moc"
