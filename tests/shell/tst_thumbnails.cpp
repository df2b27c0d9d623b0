// The thumbnail strip: cell size limits, page moves by drag (with the
// document's new page order), selection by modifier, lazy rendering, and no
// drag while a load runs.

#include "DocPage.h"
#include "Document.h"
#include "QThumbnailsList.h"

#include <QKeyEvent>
#include <QTest>

#include <memory>

class TestThumbnails : public QObject {
    Q_OBJECT

    // A document of `count` pages with a strip of loaded slots in one
    // column (200 pixel cells, strip as wide as one cell).
    struct Fixture {
        Document doc{nullptr, 600, 800, QStringLiteral(QUILL_TEST_TMP "/")};
        QWidget holder;
        QThumbnailsList* strip = nullptr;
        QList<int> ids;  // page ids in the original order

        explicit Fixture(int count)
        {
            holder.resize(200, 600);
            strip = new QThumbnailsList(&holder);
            strip->setDocument(&doc);
            for (int i = 0; i < count; ++i) {
                doc.addPage(300, 400, 0, 0, 300, 400);
                doc.page(i)->model().loaded = true;
                ids << doc.page(i)->model().pageId;
                strip->addImage(true);
            }
            doc.firstPage();
            strip->setCurrentPage(0);
        }
        QList<int> order() const
        {
            QList<int> out;
            for (DocPage* p : doc.pages())
                out << ids.indexOf(p->model().pageId);
            return out;
        }
        // The centre of slot i's picture, and a point in its lower half.
        QPoint centre(int i) const { return strip->imageRect(i).center(); }
        QPoint lowerHalf(int i) const { return QPoint(100, strip->items[i]->y + 150); }
    };

    static void key(QThumbnailsList* strip, Qt::Key k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        strip->setControlKey(&e);
    }

private slots:
    void cellSizeLimits_data()
    {
        QTest::addColumn<bool>("enlarge");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("more");
        QTest::newRow("enlarge below the top") << true << 262 << 349 << true;
        QTest::newRow("enlarge to the top") << true << 263 << 350 << false;
        QTest::newRow("reduce above the bottom") << false << 91 << 61 << true;
        QTest::newRow("reduce to the bottom") << false << 90 << 60 << false;
    }
    void cellSizeLimits()
    {
        QFETCH(bool, enlarge);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, more);
        QThumbnailsList strip;
        strip.cellSize = from;
        QCOMPARE(enlarge ? strip.enlargeItems() : strip.reduceItems(), more);
        QCOMPARE(strip.cellSize, to);
    }

    void layoutInOneColumn()
    {
        Fixture f(3);
        QVERIFY(!f.strip->multiColumn);
        QCOMPARE(f.strip->items[2]->y, 402);
        QCOMPARE(f.strip->imageRect(0), QRect(QPoint(12, 12), QPoint(193, 193)));
        QVERIFY(f.strip->height() >= 600);
    }

    void dragMovesCurrentPage()
    {
        Fixture f(4);
        QTest::mousePress(f.strip, Qt::LeftButton, Qt::NoModifier, f.centre(0));
        QVERIFY(f.strip->dragging);
        QTest::mouseMove(f.strip, f.lowerHalf(2));
        QCOMPARE(f.strip->dropIndex, 2);
        QVERIFY(f.strip->dropAfter);
        QTest::mouseRelease(f.strip, Qt::LeftButton, Qt::NoModifier, f.lowerHalf(2));
        QCOMPARE(f.order(), (QList<int>{1, 2, 0, 3}));
        QCOMPARE(f.strip->dropIndex, -100);
    }

    void dragMovesSelectedPages()
    {
        Fixture f(5);
        // Ctrl-click page 2 adds it to the selection and makes it current.
        key(f.strip, Qt::Key_Control);
        QTest::mouseClick(f.strip, Qt::LeftButton, Qt::NoModifier, f.centre(1));
        f.strip->clearControlKeys();
        QCOMPARE(f.strip->currentIndex, 1);
        QList<int> selected;
        f.strip->selectedPages(&selected);
        QCOMPARE(selected, (QList<int>{0, 1}));
        // A plain press on a selected page keeps the selection for the drag.
        QTest::mousePress(f.strip, Qt::LeftButton, Qt::NoModifier, f.centre(1));
        QTest::mouseMove(f.strip, f.lowerHalf(3));
        QTest::mouseRelease(f.strip, Qt::LeftButton, Qt::NoModifier, f.lowerHalf(3));
        QCOMPARE(f.order(), (QList<int>{2, 3, 0, 1, 4}));
    }

    // Dropping the current page where it already is shows no marker.
    void dropBesideItselfMovesNothing()
    {
        Fixture f(3);
        QTest::mousePress(f.strip, Qt::LeftButton, Qt::NoModifier, f.centre(0));
        QTest::mouseMove(f.strip, QPoint(100, f.strip->items[1]->y + 30));  // upper half of page 2
        QCOMPARE(f.strip->dropIndex, -100);
        QTest::mouseRelease(f.strip, Qt::LeftButton, Qt::NoModifier, QPoint(100, f.strip->items[1]->y + 30));
        QCOMPARE(f.order(), (QList<int>{0, 1, 2}));
    }

    void noDragWhileLoading()
    {
        Fixture f(3);
        f.strip->setLoadRunning(true);
        QTest::mousePress(f.strip, Qt::LeftButton, Qt::NoModifier, f.centre(0));
        QVERIFY(!f.strip->dragging);
        QTest::mouseMove(f.strip, f.lowerHalf(2));
        QTest::mouseRelease(f.strip, Qt::LeftButton, Qt::NoModifier, f.lowerHalf(2));
        QCOMPARE(f.order(), (QList<int>{0, 1, 2}));
    }

    void shiftClickSelectsRange()
    {
        Fixture f(4);
        key(f.strip, Qt::Key_Shift);
        QTest::mousePress(f.strip, Qt::LeftButton, Qt::NoModifier, f.centre(2));
        QList<int> selected;
        f.strip->selectedPages(&selected);
        QCOMPARE(selected, (QList<int>{0, 1, 2}));
        QCOMPARE(f.strip->currentIndex, 0);
    }

    // Only loaded slots in view are rendered, each once.
    void rendersVisibleLoadedSlotsOnly()
    {
        Fixture f(4);
        f.strip->items[1]->loaded = false;
        f.strip->grab(QRect(0, 0, 200, 400));
        QVERIFY(f.strip->items[0]->rendered);
        QVERIFY(!f.strip->items[1]->rendered);
        QVERIFY(!f.strip->items[3]->rendered);
        f.strip->refreshPage(0);
        QVERIFY(!f.strip->items[0]->rendered);
    }

    void currentPageIgnoresOutOfRange()
    {
        Fixture f(3);
        for (int index : {-1, 3, 0})
            f.strip->setCurrentPage(index);
        QCOMPARE(f.strip->currentIndex, 0);
        f.strip->removeRange(1, 2);
        QCOMPARE(f.strip->itemCount, 1);
        f.strip->insertImage(0, true);
        QCOMPARE(f.strip->currentIndex, 1);
    }
};

QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
