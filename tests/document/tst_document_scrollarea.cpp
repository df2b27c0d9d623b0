// The page scroll area: the note connector wedge, wheel forwarding, content
// scrolling that leaves the held widget alone, and the vertical bar's
// press and release signals.

#include "ScrollArea.h"

#include "hang_bound.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Counts paint events reaching the viewport.
class PaintCounter : public QObject {
public:
    // Tests set this back to 0 once the window has settled, so that only later paints count.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the viewport still paints itself while being
        // counted.
        return false;
    }
};

// Each moveTo and lineTo is one path element, so a closed triangle gives four points, with the
// start repeated at the end. Comparing the list checks the drawing order as well as the shape.
QList<QPointF> points(const QPainterPath& path)
{
    QList<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out << QPointF(path.elementAt(i));
    return out;
}

// Shows `area` at 200 x 200 holding a 180 x 2000 widget and returns that
// widget; null when the window is not exposed.
QWidget* showTallContent(ScrollArea& area)
{
    // The content is ten times as tall as the area, which gives the vertical bar a range to move
    // in, and 20 pixels narrower. The area owns the content after setWidget, so callers must not
    // delete it.
    area.resize(200, 200);
    auto* content = new QWidget;
    content->setFixedSize(180, 2000);
    area.setWidget(content);
    area.show();
    return QTest::qWaitForWindowExposed(&area, kHangMs) ? content : nullptr;
}

} // namespace

class TestDocumentScrollArea : public QObject {
    Q_OBJECT
private slots:
    // Rectangle (100, 100)-(149, 199): w = 50, h = 100.
    void wedge_data()
    {
        QTest::addColumn<QPoint>("tip");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        // QRect counts both corner pixels, so R is 100 + 50 - 1 = 149. The wedge's base is the
        // middle fifth of a side: it starts two fifths in from each end, 20 of 50 across and 40 of
        // 100 down. That gives x 120 to 129 on the top and bottom and y 140 to 159 on the left and
        // right.
        const double L = 100, T = 100, R = 149, B = 199;
        const QPointF top1(L + 20, T), top2(R - 20, T);
        const QPointF bottom1(L + 20, B), bottom2(R - 20, B);
        const QPointF right1(R, T + 40), right2(R, B - 40);
        const QPointF left1(L, T + 40), left2(L, B - 40);
        QTest::newRow("on the right column, one above") << QPoint(149, 99) << top1 << top2;
        QTest::newRow("on the right column, inside") << QPoint(149, 150) << right1 << right2;
        // Outside a corner the side with the larger distance is expected. This tip is 151 right of
        // the edge and only 10 above, so the right side is used; (160, 20) in the next row is 11
        // right and 80 above, so the top is.
        QTest::newRow("far right, slightly above") << QPoint(300, 90) << right1 << right2;
        QTest::newRow("right, far above") << QPoint(160, 20) << top1 << top2;
        QTest::newRow("right, far below") << QPoint(160, 300) << bottom1 << bottom2;
        // A tip inside the rectangle still needs a side, and left of the right edge that is the
        // left one, the same base as for a tip outside at the same height.
        QTest::newRow("inside, left of right edge") << QPoint(120, 150) << left1 << left2;
        QTest::newRow("left, level") << QPoint(10, 150) << left1 << left2;
        QTest::newRow("left, far above") << QPoint(90, 0) << top1 << top2;
        QTest::newRow("inside columns, below") << QPoint(120, 250) << bottom1 << bottom2;
    }
    void wedge()
    {
        QFETCH(QPoint, tip);
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        const QPainterPath path = ScrollArea::highlightWedge(tip, QRect(QPoint(100, 100), QPoint(149, 199)));
        QCOMPARE(points(path), (QList<QPointF>{tip, first, second, tip}));
    }

    void nullRectangleStillDraws()
    {
        // A default QRect has its right and bottom at -1 and a width of 0. The path must keep its
        // four elements even then; their positions are not checked.
        const QPainterPath path = ScrollArea::highlightWedge(QPoint(5, 5), QRect());
        QCOMPARE(path.elementCount(), 4);
    }

    void highlightRepaintsOnChange()
    {
        ScrollArea area;
        area.resize(300, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area, kHangMs));
        PaintCounter counter;
        area.viewport()->installEventFilter(&counter);
        // Paints still queued from showing the window are delivered here, before the reset;
        // otherwise they would be taken for repaints caused by setHighlight.
        QCoreApplication::processEvents();
        counter.paints = 0;
        area.setHighlight(false);  // already hidden: no repaint
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        QVERIFY(!area.highlightVisible());

        // The four numbers after the tip are the left, top, right and bottom edges, so the
        // rectangle is 50 x 50 and the base on its left edge runs from y 70 to 79. At x = 45,
        // seven eighths of the way from the tip, the wedge covers y 62.5 to about 70.4, so the
        // pixel (45, 66) read below lies well inside it.
        area.setHighlightShape(QPoint(10, 10), 50, 50, 99, 99, Qt::red);
        QVERIFY(area.highlightVisible());
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, kHangMs);
        const QImage shot = area.viewport()->grab().toImage();
        // A point inside the wedge from (10, 10) to the left edge's middle fifth.
        QCOMPARE(QColor(shot.pixel(45, 66)), QColor(Qt::red));

        area.resize(320, 300);  // every resize hides the wedge
        QVERIFY(!area.highlightVisible());
    }

    void wheelAndScrollForwarding()
    {
        ScrollArea area;
        QWidget* content = showTallContent(area);
        QVERIFY(content);
        QSignalSpy scrolls(&area, &ScrollArea::scrollBy);
        QSignalSpy wheels(&area, &ScrollArea::wheel_event);

        // Without forwarding the bar moves the widget, and the signal carries the distance moved:
        // from 0 to 100 is -100.
        area.verticalScrollBar()->setValue(100);
        QCOMPARE(content->y(), -100);
        QCOMPARE(scrolls.count(), 1);
        QCOMPARE(scrolls.last().at(0).toInt(), -100);

        // With forwarding on, the bar's move is still signalled but the widget is not shifted, so
        // bar and widget disagree (300 against 100) until scrollToWidgetTop sets the bar back from
        // the widget's own position.
        area.setWheelForward(true);
        area.verticalScrollBar()->setValue(300);
        QCOMPARE(content->y(), -100);  // the held widget stays
        QCOMPARE(scrolls.count(), 2);
        area.scrollToWidgetTop();
        QCOMPARE(area.verticalScrollBar()->value(), 100);

        // An angle delta of 120 is one wheel notch. It must arrive unchanged in wheel_event, and
        // the widget must not scroll as well.
        QWheelEvent wheel(QPointF(50, 50), area.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area.viewport(), &wheel);
        QCOMPARE(wheels.count(), 1);
        QCOMPARE(wheels.first().at(0).toInt(), 120);
        QCOMPARE(content->y(), -100);

        // With forwarding off, the notch scrolls the widget and the signal count stays at 1. Only
        // the direction is checked, since the distance of a notch depends on the system's scroll
        // settings.
        area.setWheelForward(false);
        QWheelEvent plain(QPointF(50, 50), area.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area.viewport(), &plain);
        QCOMPARE(wheels.count(), 1);
        QVERIFY(content->y() < -100);  // scrolled down
    }

    void barPressAndRelease()
    {
        ScrollArea area;
        QVERIFY(showTallContent(area));
        QSignalSpy presses(&area, &ScrollArea::MousePress);
        QSignalSpy releases(&area, &ScrollArea::MouseRelease);
        QScrollBar* bar = area.verticalScrollBar();
        // The press and release signals depend on the area having installed its own bar class;
        // with a plain QScrollBar the cast gives null and the test stops here.
        QVERIFY(qobject_cast<privateScrollBar*>(bar));
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() / 2));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() / 2));
        QCOMPARE(presses.count(), 1);
        QCOMPARE(releases.count(), 1);
    }

    void resizeSignalsWidth()
    {
        ScrollArea area;
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area, kHangMs));
        // The spy is attached after the window is exposed, so widths signalled while it was first
        // shown are not counted.
        QSignalSpy widths(&area, &ScrollArea::setWidth);
        area.resize(area.width() + 20, area.height());
        QCOMPARE(widths.count(), 1);
    }
};

QTEST_MAIN(TestDocumentScrollArea)
#include "tst_document_scrollarea.moc"
