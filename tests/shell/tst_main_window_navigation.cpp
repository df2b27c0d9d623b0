// Page navigation and zoom of the main window: the page actions at either
// end, the page box, thumbnail clicks, the zoom box steps, Zoom In and Out
// at their ends, Ctrl + wheel, and zooming a long document keeping the page
// at the top of the view and the place in it.

#include "Document.h"
#include "MainWindow.h"
#include "QThumbnailsList.h"
#include "ShellTestSupport.h"
#include "ui_MainWindow.h"

#include "hang_bound.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <memory>

class TestMainWindowNavigation : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    std::unique_ptr<MainWindow> makeWindow(int pages)
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        w->setNewDocumentPrompt([pages](NewDocumentValues* v) {
            *v = NewDocumentValues();
            v->count = pages;
            return true;
        });
        w->on_actionNew_triggered(false);
        return w;
    }

private slots:
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void pageActionsFollowThePage_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("forward");
        QTest::newRow("first page") << 3 << "actionFirst_Page" << 0 << false << true;
        QTest::newRow("last page") << 3 << "actionLast_Page" << 2 << true << false;
        QTest::newRow("middle page") << 3 << "actionNext_Page" << 1 << true << true;
        QTest::newRow("one page") << 1 << "actionFirst_Page" << 0 << false << false;
    }
    void pageActionsFollowThePage()
    {
        QFETCH(int, pages);
        QFETCH(QString, action);
        QFETCH(int, current);
        QFETCH(bool, backward);
        QFETCH(bool, forward);
        auto w = makeWindow(pages);
        w->document()->firstPage();
        w->findChild<QAction*>(action)->trigger();
        QCOMPARE(w->document()->currentPageIndex(), current);
        QCOMPARE(w->thumbnails()->currentIndex, current);
        QCOMPARE(w->findChild<QSpinBox*>(QStringLiteral("pageSpin"))->value(), current + 1);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("pageCountLabel"))->text(), QStringLiteral(" / %1").arg(pages));
        QCOMPARE(w->form().actionFirst_Page->isEnabled(), backward);
        QCOMPARE(w->form().actionPrevious_Page->isEnabled(), backward);
        QCOMPARE(w->form().actionNext_Page->isEnabled(), forward);
        QCOMPARE(w->form().actionLast_Page->isEnabled(), forward);
    }

    void pageBoxGoesToTypedPage()
    {
        auto w = makeWindow(4);
        w->document()->firstPage();
        w->findChild<QSpinBox*>(QStringLiteral("pageSpin"))->setValue(3);
        QCOMPARE(w->document()->currentPageIndex(), 2);
        QCOMPARE(w->thumbnails()->currentIndex, 2);
        QCOMPARE(w->findChild<QSpinBox*>(QStringLiteral("pageSpin"))->maximum(), 4);
    }

    // A click on a thumbnail shows that page: the page box, the document
    // and the strip agree, also near the end, where the view cannot bring
    // the page's top to its top.
    void thumbnailClickShowsItsPage_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("clicked");
        QTest::newRow("first") << 40 << 0;
        QTest::newRow("middle") << 40 << 20;
        QTest::newRow("third from the end") << 40 << 37;
        QTest::newRow("second from the end") << 40 << 38;
        QTest::newRow("last") << 40 << 39;
        QTest::newRow("514 of 516") << 516 << 513;
    }
    void thumbnailClickShowsItsPage()
    {
        QFETCH(int, pages);
        QFETCH(int, clicked);
        auto w = makeWindow(pages);
        w->resize(1000, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kHangMs));
        w->document()->firstPage();
        QThumbnailsList* strip = w->thumbnails();
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->imageRect(clicked).center());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(strip->currentIndex, clicked);
        QCOMPARE(w->document()->currentPageIndex(), clicked);
        QCOMPARE(w->findChild<QSpinBox*>(QStringLiteral("pageSpin"))->value(), clicked + 1);
    }

    // Item i stands for i + 1 quarters of the actual size.
    void zoomSteps_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<double>("factor");
        QTest::newRow("25%") << 0 << 0.25;
        QTest::newRow("200%") << 7 << 2.0;
        QTest::newRow("600%") << 23 << 6.0;
    }
    void zoomSteps()
    {
        QFETCH(int, item);
        QFETCH(double, factor);
        auto w = makeWindow(2);
        w->form().actionActual_Size->trigger();
        const double actual = w->document()->zoom();
        QVERIFY(actual > 0);
        QVERIFY(!w->form().actionActual_Size->isEnabled());
        w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->setCurrentIndex(item);
        QVERIFY(qAbs(w->document()->zoom() - actual * factor) < 1e-9);
        QVERIFY(w->form().actionActual_Size->isEnabled());
        w->form().actionActual_Size->trigger();
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->currentIndex(), 3);
        QVERIFY(qAbs(w->document()->zoom() - actual) < 1e-9);
    }

    void zoomActionsStopAtTheEnds()
    {
        auto w = makeWindow(1);
        w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->setCurrentIndex(23);
        w->form().actionZoom_In->trigger();
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->currentIndex(), 23);
        w->form().actionZoom_Out->trigger();
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->currentIndex(), 22);
        w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->setCurrentIndex(0);
        w->form().actionZoom_Out->trigger();
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->currentIndex(), 0);
    }

    // With Ctrl held the wheel steps through the zoom box, within its ends.
    void ctrlWheelZooms_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        QTest::newRow("notch up") << 3 << 120 << 4;
        QTest::newRow("notch down") << 3 << -120 << 2;
        QTest::newRow("zero zooms out") << 3 << 0 << 2;
        QTest::newRow("top end") << 23 << 120 << 23;
        QTest::newRow("bottom end") << 0 << -120 << 0;
    }
    void ctrlWheelZooms()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, expected);
        auto w = makeWindow(1);
        w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->setCurrentIndex(start);
        w->setDocumentModes(true);
        w->scrollMouse(delta);
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->currentIndex(), expected);
        QVERIFY(!w->isZoomFromWheel());
        // Without Ctrl the wheel does not zoom.
        w->setDocumentModes(false);
        w->scrollMouse(delta);
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->currentIndex(), expected);
    }

    // Zooming keeps the document point at the top of the view: the same
    // page there, and the same place in it scaled with the zoom, however
    // many pages (and the rows between them, which do not grow) lie above.
    // Each step is one road: "box N" selects zoom box item N, "in" and
    // "out" the Zoom In and Out actions, "wheel+" and "wheel-" Ctrl + a
    // wheel notch, "actual" Actual Size.
    void zoomKeepsThePlaceAtTheTop_data()
    {
        QTest::addColumn<int>("page");    // from 0
        QTest::addColumn<int>("offset");  // rows into the page at 100 %
        QTest::addColumn<QStringList>("steps");
        const QStringList doubling{"box 7", "box 15", "actual"};
        QTest::newRow("top of page 700") << 699 << 0 << doubling;
        QTest::newRow("inside page 700") << 699 << 301 << QStringList{"box 7", "box 15", "box 3"};
        QTest::newRow("top of the last page") << 1320 << 0 << doubling;
        QTest::newRow("inside the last page") << 1320 << 60 << doubling;
        QTest::newRow("zoom actions and Ctrl + wheel")
            << 699 << 120 << QStringList{"in", "wheel+", "out", "wheel-", "wheel+", "actual"};
    }
    void zoomKeepsThePlaceAtTheTop()
    {
        QFETCH(int, page);
        QFETCH(int, offset);
        QFETCH(QStringList, steps);
        auto w = makeWindow(1321);
        w->resize(900, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        Document* doc = w->document();
        auto* area = qobject_cast<QAbstractScrollArea*>(doc->parentWidget()->parentWidget());
        QVERIFY(area);
        auto* box = w->findChild<QComboBox*>(QStringLiteral("zoomCombo"));
        w->form().actionActual_Size->trigger();
        QCOMPARE(box->currentIndex(), 3);

        w->findChild<QSpinBox*>(QStringLiteral("pageSpin"))->setValue(page + 1);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + offset);
        // The column row at the top of the view, and the page holding it.
        auto topRow = [&] { return doc->windowTop() - doc->y(); };
        auto pageAt = [&](qint64 row) {
            int i = 0;
            while (i + 1 < doc->pageCount() && doc->pageTop(i + 1) <= row)
                ++i;
            return i;
        };
        QCOMPARE(pageAt(topRow()), page);
        QCOMPARE(topRow() - doc->pageTop(page), qint64(offset));
        const double startZoom = doc->zoom();

        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("box ")))
                box->setCurrentIndex(step.mid(4).toInt());
            else if (step == QLatin1String("in"))
                w->form().actionZoom_In->trigger();
            else if (step == QLatin1String("out"))
                w->form().actionZoom_Out->trigger();
            else if (step == QLatin1String("actual"))
                w->form().actionActual_Size->trigger();
            else {
                w->setDocumentModes(true);
                w->scrollMouse(step == QLatin1String("wheel+") ? 120 : -120);
                w->setDocumentModes(false);
            }
            const qint64 row = topRow();
            const qint64 expected = qRound64(offset * doc->zoom() / startZoom);
            QVERIFY2(pageAt(row) == page && qAbs(row - doc->pageTop(page) - expected) <= 1,
                     qPrintable(QStringLiteral("after %1 (zoom %2): page %3, %4 rows in, expected page %5, %6 rows in")
                                    .arg(step).arg(doc->zoom()).arg(pageAt(row) + 1).arg(row - doc->pageTop(pageAt(row)))
                                    .arg(page + 1).arg(expected)));
        }
    }
};

QTEST_MAIN(TestMainWindowNavigation)
#include "tst_main_window_navigation.moc"
