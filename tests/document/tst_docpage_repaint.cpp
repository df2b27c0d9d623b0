// What a gesture on a shown page repaints: every pixel whose picture
// changed between before and after the gesture (the old frame and handles
// included) lies in the regions the page was asked to paint. A pixel left
// out keeps its old colour on the screen until something else paints it.
// The two pictures are rendered afresh with grab(); the regions are the
// paint events the gesture caused, collected once the event queue is empty.

#include "DocPage.h"
#include "PageEditing.h"

#include <QPaintEvent>
#include <QRegion>
#include <QtTest>

namespace {

// Collects the regions of the paint events of one widget while on.
class PaintRegions : public QObject {
public:
    bool on = false;
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (on && event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

PdfShape picture(const QRectF& r, Qt::GlobalColor colour)
{
    PdfShape s = boxShape(PdfShape::Image, r);
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    s.setImage(image);
    return s;
}

void dragFrom(QWidget& w, const QPoint& from, const QPoint& to)
{
    sendMouse(w, QEvent::MouseButtonPress, from);
    // A few steps, as a hand moves: each one must clear the one before.
    for (int k = 1; k <= 4; ++k)
        sendMouse(w, QEvent::MouseMove, from + (to - from) * k / 4);
    sendMouse(w, QEvent::MouseButtonRelease, to);
}

void clickAt(QWidget& w, const QPoint& at)
{
    sendMouse(w, QEvent::MouseButtonPress, at);
    sendMouse(w, QEvent::MouseButtonRelease, at);
}

} // namespace

class TestDocPageRepaint : public QObject {
    Q_OBJECT
private slots:
    void gestureRepaintsWhatChanged_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QRectF>("box");
        QTest::newRow("resize by a corner handle") << "resize" << QRectF(100, 120, 160, 80);
        QTest::newRow("resize, fractional box") << "resize" << QRectF(100.4, 120.6, 160.3, 80.5);
        QTest::newRow("move") << "move" << QRectF(100.5, 120.4, 160.2, 80.5);
        QTest::newRow("click away") << "click away" << QRectF(100.4, 120.5, 160.5, 80.3);
        QTest::newRow("select all, drag, click away") << "select all" << QRectF(100.5, 120.5, 160, 80);
    }
    void gestureRepaintsWhatChanged()
    {
        QFETCH(QString, gesture);
        QFETCH(QRectF, box);
        LoadedPage t;
        t.add(picture(box, Qt::green));
        t.add(picture(QRectF(320, 400, 90, 60), Qt::red));
        t.page.setShown(true);  // as the document's layout marks a page in view
        t.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.page));

        if (gesture == QLatin1String("select all"))
            t.page.selectAllShapes();
        else
            t.page.setCurrentShape(0);
        QCoreApplication::processEvents();
        const QImage before = t.page.grab().toImage();

        PaintRegions regions;
        t.page.installEventFilter(&regions);
        regions.on = true;
        const QPoint inside = box.center().toPoint();
        const QPoint corner(int(box.right()) - 2, int(box.bottom()) - 2);
        const QPoint empty(500, 700);
        if (gesture == QLatin1String("resize")) {
            dragFrom(t.page, corner, corner + QPoint(-47, -31));
        } else if (gesture == QLatin1String("move")) {
            dragFrom(t.page, inside, inside + QPoint(-37, 53));
        } else if (gesture == QLatin1String("click away")) {
            clickAt(t.page, empty);
        } else {
            dragFrom(t.page, inside, inside + QPoint(41, 29));
            clickAt(t.page, empty);
        }
        QCoreApplication::processEvents();
        regions.on = false;
        // The gesture changed the page's picture.
        const QImage after = t.page.grab().toImage();
        QVERIFY(before != after);

        QRegion stale;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y) && !regions.painted.contains(QPoint(x, y)))
                    stale += QRect(x, y, 1, 1);
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("%1 rectangles of pixels not repainted, within %2,%3 %4 x %5")
                                                 .arg(stale.rectCount())
                                                 .arg(stale.boundingRect().x())
                                                 .arg(stale.boundingRect().y())
                                                 .arg(stale.boundingRect().width())
                                                 .arg(stale.boundingRect().height())));
    }
};

QTEST_MAIN(TestDocPageRepaint)
#include "tst_docpage_repaint.moc"
