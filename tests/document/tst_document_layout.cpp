// The Document's page column: adding and inserting pages, the layout
// arithmetic, navigation, zoom and the current page picked while scrolling;
// and a document of many pages built through the builders, laid out and
// scrolled inside the scroll area.

#include "DocPage.h"
#include "Document.h"
#include "builder_calls.h"
#include "ScrollArea.h"

#include "hang_bound.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A document on a screen of a chosen physical resolution.
class ScreenDocument : public Document {
public:
    // dpi is set after the base constructor has run, and a virtual call made there would reach
    // Document::metric(), so the chosen resolution counts from the end of construction.
    explicit ScreenDocument(int dpi)
        : Document(nullptr, 600, 800, QStringLiteral("/opt/quill"))
        , dpi(dpi)
    {
    }
    // The physical horizontal resolution to report. Against a model resolution of 72, a value of
    // 96 puts actual size at zoom 96 / 72 = 1.3333.
    int dpi;

protected:
    // Replaces the horizontal physical resolution alone, so that zoom results do not depend on the
    // screen running the test; other metrics come from the real widget.
    int metric(PaintDeviceMetric m) const override
    {
        if (m == PdmPhysicalDpiX)
            return dpi;
        return Document::metric(m);
    }
};

// A document whose test marks a re-layout in progress itself.
class RelayoutDocument : public Document {
public:
    using Document::Document;
    using Document::setRezooming;
};

} // namespace

// The tests share one piece of arithmetic: a page takes its rounded, zoomed height plus three
// rows, and the first page starts at row 2. Widget positions are negative scroll offsets, so y()
// == -105 means that row 105 is at the top of the view.
class TestDocumentLayout : public QObject {
    Q_OBJECT
private slots:
    void construction()
    {
        Document doc(nullptr, 600, 800, QStringLiteral("/opt/quill"));
        QCOMPARE(doc.geometry(), QRect(0, 0, 600, 800));
        QCOMPARE(doc.documentWidth(), 600.0);
        // Without pages there is no current page: the index is -1 and the page sizes below read as
        // 0.
        QCOMPARE(doc.currentPageIndex(), -1);
        QCOMPARE(doc.zoom(), 1.0);
        QCOMPARE(doc.mouseMoveTime(), 150);
        QCOMPARE(doc.currentPageWidth(), 0.0);
        QCOMPARE(doc.currentPageHeight(), 0.0);
    }

    void layout_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<QList<QRect>>("geometries");
        QTest::addColumn<QSize>("documentSize");
        // QRect built from two points includes both corners, so this page is 421 pixels wide and
        // 596 high, one more than its size. The column ends at 595 + 3 = 598.
        QTest::newRow("one 420 x 595 page")
            << QList<QSizeF>{{420, 595}} << QList<QRect>{QRect(QPoint(1, 2), QPoint(421, 597))}
            << QSize(421, 598);
        // The second page starts at 2 + 100 + 3 = 105. The column is as wide as its widest page,
        // 80 + 1, and as high as 103 + 203 = 306.
        QTest::newRow("pages of 100 and 200")
            << QList<QSizeF>{{50, 100}, {80, 200}}
            << QList<QRect>{QRect(QPoint(1, 2), QPoint(51, 102)), QRect(QPoint(1, 105), QPoint(81, 305))}
            << QSize(81, 306);
        QTest::newRow("no pages") << QList<QSizeF>{} << QList<QRect>{} << QSize(31, 0);
        // 100.5 becomes 101 and 10.5 becomes 11. Added to the origin (1, 2) they give the corner
        // (102, 13), and the height is 11 + 3 = 14.
        QTest::newRow("half sizes round up")
            << QList<QSizeF>{{100.5, 10.5}} << QList<QRect>{QRect(QPoint(1, 2), QPoint(102, 13))}
            << QSize(102, 14);
    }
    void layout()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(QList<QRect>, geometries);
        QFETCH(QSize, documentSize);
        Document doc(nullptr, 600, 800, QString());
        for (const QSizeF& s : sizes)
            doc.addPage(s.width(), s.height(), 0, 0, float(s.width()), float(s.height()));
        // New pages stay hidden until they are laid out, since they have no place in the column
        // before that.
        for (DocPage* p : doc.pages())
            QVERIFY(!p->shown() && p->isHidden());
        // With false the pages are placed and shown but not loaded; the second call below, with
        // true, loads them as well.
        doc.layoutPages(false);
        for (int i = 0; i < doc.pageCount(); ++i) {
            QCOMPARE(doc.page(i)->geometry(), geometries[i]);
            QVERIFY(doc.page(i)->shown() && !doc.page(i)->isHidden());
            QCOMPARE(doc.page(i)->pageIndex(), i);
            QVERIFY(!doc.page(i)->model().loaded);
        }
        QCOMPARE(doc.size(), documentSize);
        doc.layoutPages(true);
        for (DocPage* p : doc.pages())
            QVERIFY(p->model().loaded);
    }

    void pagesReceiveSettings()
    {
        Document doc(nullptr, 600, 800, QStringLiteral("/opt/quill"));
        doc.setLockFields(true);
        doc.setMouseMoveTime(100);
        doc.setHighlightColors(qRgb(1, 2, 3), doc.requiredHighlightColor());
        doc.setDefaultFontName(QStringLiteral("Standart Font: Helvetica"));
        // The settings are made before any page exists, so what the pages report below was passed
        // on when they were created.
        doc.setZoom(2.0);
        doc.addPage(100, 200, 1, 2, 99, 198);
        // Inserting at index 0 moves the page added first to index 1. Ids follow creation and not
        // position, so the page in front has id 1.
        doc.insertPage(300, 400, 3, 4, 297, 396, 0);
        DocPage* added = doc.page(1);
        DocPage* inserted = doc.page(0);
        QCOMPARE(added->model().pageWidth, 100.0);
        QCOMPARE(added->model().zoom, 1.0);          // added pages wait for the next rezoom
        QCOMPARE(inserted->model().zoom, 2.0);       // inserted pages take the document zoom
        QCOMPARE(added->model().pageId, 0);
        QCOMPARE(inserted->model().pageId, 1);
        QCOMPARE(inserted->pageIndex(), 0);
        QCOMPARE(added->mouseMoveTime(), 100);
        QVERIFY(added->lockFields());
        QCOMPARE(added->highlightColor(), QColor(1, 2, 3));
        QCOMPARE(added->programDir(), QStringLiteral("/opt/quill"));
        QCOMPARE(added->fontList(), doc.fontList());
        QCOMPARE(inserted->model().marginBox.left, 3.0f);
        QCOMPARE(inserted->model().marginBox.bottom, 396.0f);
        QCOMPARE(doc.currentPageIndex(), 0);  // addPage made page 0 current; insertPage kept the index
        // An index beyond the end appends the page.
        doc.insertPage(10, 10, 0, 0, 10, 10, 99);
        QCOMPARE(doc.pageCount(), 3);
        QCOMPARE(doc.page(2)->model().pageWidth, 10.0);

        double w = 0, h = 0;
        float margins[4] = {};
        doc.currentPageLayout(&w, &h, margins);
        QCOMPARE(w, 300.0);
        // The margins come as left, top, right, bottom, so index 1 is the top margin of the
        // inserted page, which is the current one.
        QCOMPARE(margins[1], 4.0f);
        doc.setPageLayout(50, 60, 1, 1, 49, 59, true, 0);
        QCOMPARE(doc.page(0)->model().pageWidth, 50.0);
        doc.setPageLayout(70, 80, 0, 0, 0, 0, false, 7);  // out of range: nothing
        doc.setPageLayout(70, 80, 0, 0, 0, 0, false, -1);
        QCOMPARE(doc.currentPageWidth(), 50.0);

        doc.clear();
        QCOMPARE(doc.pageCount(), 0);
        QCOMPARE(doc.currentPageIndex(), -1);
        QCOMPARE(doc.zoom(), 1.0);
        // Ids 0, 1 and 2 went to the pages removed by clear(), which resets the zoom and the
        // current index but not the id counter.
        doc.addPage(10, 10, 0, 0, 10, 10);
        QCOMPARE(doc.page(0)->model().pageId, 3);  // ids are never reused
    }

    void navigation()
    {
        Document doc(nullptr, 600, 800, QString());
        // The three pages start at rows 2, 105 and 208.
        for (int i = 0; i < 3; ++i)
            doc.addPage(100, 100, 0, 0, 100, 100);
        doc.layoutPages(false);
        QSignalSpy changes(&doc, &Document::pageChange);

        QCOMPARE(doc.lastPage(), 2);
        QCOMPARE(doc.y(), -doc.page(2)->y());
        QCOMPARE(doc.nextPage(), 2);  // already last: unchanged, still announced
        QCOMPARE(changes.count(), 2);
        QCOMPARE(doc.firstPage(), 0);
        // The first page scrolls to row 0 and not to its own top at row 2, so the free rows above
        // it stay visible.
        QCOMPARE(doc.y(), 0);
        QCOMPARE(doc.previousPage(), 0);  // already first
        QCOMPARE(changes.count(), 4);
        QCOMPARE(doc.nextPage(), 1);
        QCOMPARE(doc.y(), -105);

        changes.clear();
        // gotoPage() is silent for the current page, whereas nextPage() and previousPage()
        // announce even when they cannot move.
        doc.gotoPage(1);  // the current page: nothing at all
        QCOMPARE(changes.count(), 0);
        doc.gotoPage(7);  // out of range: announced, page kept
        QCOMPARE(changes.count(), 1);
        QCOMPARE(doc.currentPageIndex(), 1);
        doc.gotoPage(2);
        QCOMPARE(doc.currentPageIndex(), 2);
        QCOMPARE(changes.count(), 2);

        // activatePage() sets the current index directly and checks it against the pages that
        // exist.
        doc.activatePage(0);
        QCOMPARE(doc.currentPageIndex(), 0);
        doc.activatePage(9);  // a page that does not exist is ignored
        QCOMPARE(doc.currentPageIndex(), 0);

        Document empty(nullptr, 600, 800, QString());
        QCOMPARE(empty.lastPage(), -1);
        QCOMPARE(empty.firstPage(), -1);
        QCOMPARE(empty.nextPage(), -1);
    }

    // Explicit moves keep the page they move to, even one shorter than the
    // probe distance; a move that is not navigation still picks the page.
    void navigationOntoAShortPage()
    {
        QWidget view;
        view.resize(600, 800);
        // The document lives on the stack but has a parent. It is declared after the view so that
        // it is destroyed first; otherwise the view would delete it as a child.
        Document doc(&view, 600, 800, QString());
        // The tops are 2, 1005, 2008 and 2111. With the short page at the top of the view, a probe
        // more than 103 rows down lands on the page after it.
        for (double h : {1000.0, 1000.0, 100.0, 1000.0})
            doc.addPage(500, h, 0, 0, 500, h);
        doc.layoutPages(false);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, kHangMs));
        QCOMPARE(doc.firstPage(), 0);
        QCOMPARE(doc.nextPage(), 1);
        QCOMPARE(doc.nextPage(), 2);
        QCOMPARE(doc.currentPageIndex(), 2);
        QCOMPARE(doc.nextPage(), 3);
        doc.gotoPage(2);
        QCOMPARE(doc.currentPageIndex(), 2);
        // previousPage() steps from the current index, so it would return 2 had the jump before it
        // slipped on to page 3.
        QCOMPARE(doc.previousPage(), 1);

        // The spy starts after the navigation, so it counts the plain move alone.
        QSignalSpy picked(&doc, &Document::needReloadDoc);
        doc.move(0, -(doc.page(0)->y() + 10));
        QCOMPARE(doc.currentPageIndex(), 0);
        QCOMPARE(picked.count(), 1);
    }

    // Page rows are summed in 64 bits; a column taller than a widget can be
    // is held in part, and navigation brings every page into that part.
    void tallColumns_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("zoomStep");
        // Three pages of 1e9 + 3 rows make 3000000009, more than a 32-bit int can hold.
        QTest::newRow("three pages of 1e9 points") << 3 << 1e9 << 0;
        // At zoom 8 a page takes 842 x 8 + 3 = 6739 rows, and 3000 of them make 20217000. That
        // fits an int but not a widget.
        QTest::newRow("3000 A4 pages, highest zoom") << 3000 << 842.0 << 24;
    }
    void tallColumns()
    {
        QFETCH(int, pages);
        QFETCH(double, height);
        QFETCH(int, zoomStep);
        QWidget view;
        view.resize(600, 800);
        ScreenDocument doc(96);
        doc.setParent(&view);
        // At 72 a point is one row at zoom 1. With the screen at 96, zoom 8 is six times actual
        // size.
        doc.model()->setResolution(72);
        for (int i = 0; i < pages; ++i)
            doc.addPage(595, height, 0, 0, 595, float(height));
        doc.layoutPages(false);
        if (zoomStep > 0) {
            doc.setZoomStep(zoomStep);
            QCOMPARE(doc.zoom(), 8.0);
        }
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, kHangMs));

        // Rounding happens per page before the three extra rows are added, and in 64 bits, because
        // the products below outgrow an int.
        const qint64 pageRows = qRound64(doc.zoom() * height) + 3;
        QCOMPARE(doc.columnHeight(), pages * pageRows);
        QCOMPARE(doc.pageTop(pages - 1), 2 + (pages - 1) * pageRows);
        QVERIFY(doc.columnHeight() > Document::kMaxColumnHeight);
        QCOMPARE(qint64(doc.height()), Document::kMaxColumnHeight);

        // The targets jump forward, to the end, back to the start and to the end again, so the
        // held part of the column has to shift both ways.
        for (int target : {pages / 2, pages - 1, 0, pages - 1}) {
            doc.gotoPage(target);
            QCOMPARE(doc.currentPageIndex(), target);
            DocPage* p = doc.page(target);
            QVERIFY(p->shown() && !p->isHidden());
            QCOMPARE(doc.y(), -p->y());
            // windowTop() is the column row at the widget's row 0. Adding the page's position in
            // the widget must give its row in the whole column, wherever the held part is.
            QCOMPARE(doc.windowTop() + p->y(), doc.pageTop(target));
            QVERIFY(p->y() >= 0 && p->y() < doc.height());
        }
        QCOMPARE(doc.lastPage(), pages - 1);
        QCOMPARE(doc.firstPage(), 0);
        QCOMPARE(doc.windowTop(), 0);
        QCOMPARE(doc.y(), 0);
    }

    void zoom()
    {
        ScreenDocument doc(96);
        doc.model()->setResolution(72);
        for (int i = 0; i < 4; ++i)
            doc.addPage(300, 400, 0, 0, 300, 400);
        doc.layoutPages(false);
        doc.move(0, -200);
        // Step 4 is 100 % of actual size. The result is the new scroll row: 198 x 4/3 = 264, plus
        // the 2 fixed rows, gives 266.
        const int scroll = doc.setZoomStep(4);
        QVERIFY(qAbs(doc.zoom() - 4.0 / 3.0) < 1e-9);
        QCOMPARE(QString::number(doc.zoom(), 'f', 4), QStringLiteral("1.3333"));
        // Row 200 is 198 rows into the first page (which starts at row 2,
        // below rows that do not grow): the same place at the new zoom.
        QCOMPARE(scroll, 2 + qRound(198 * doc.zoom() / 1.0));
        for (DocPage* p : doc.pages())
            QCOMPARE(p->model().zoom, doc.zoom());
        QCOMPARE(doc.page(0)->width(), 401);  // 300 x 4/3 + 1

        const int quarter = doc.setZoomStep(1);  // 25 % of actual size
        // The sum starts from 198 again because setZoomStep() returns the new row without moving
        // the document, which is still at y -200.
        QCOMPARE(quarter, 2 + qRound(198 * doc.zoom() / (4.0 / 3.0)));
        QCOMPARE(QString::number(doc.zoom(), 'f', 4), QStringLiteral("0.3333"));
        const int here = -doc.y();
        QCOMPARE(doc.setZoomStep(0), here);  // below the smallest zoom: nothing
        QCOMPARE(QString::number(doc.zoom(), 'f', 4), QStringLiteral("0.3333"));

        doc.actualSize();
        QVERIFY(qAbs(doc.zoom() - 4.0 / 3.0) < 1e-9);
        const QRect before = doc.page(3)->geometry();
        const int y = -doc.y();
        // When nothing changes, the return value is the present scroll row, so a caller can apply
        // it in either case.
        QCOMPARE(doc.actualSize(), y);  // already actual size: no relayout
        QCOMPARE(doc.page(3)->geometry(), before);
    }

    void renderingPages()
    {
        Document doc(nullptr, 600, 800, QString());
        doc.addPage(200, 100, 0, 0, 200, 100);
        QPainterPath square;
        square.addRect(20, 20, 40, 40);
        doc.model()->addPathShape(nullptr, 1, -1, square, QPainterPath(), QBrush(Qt::red), QPen(Qt::red), 0);
        QImage thumb;
        doc.paintPage(&thumb, 350, 3);  // no such page
        QVERIFY(thumb.isNull());
        // The height follows from the width asked for: 350 x 100 / 200 = 175.
        doc.paintPage(&thumb, 350, 0);
        QCOMPARE(thumb.size(), QSize(350, 175));
        QImage big;
        doc.renderPageAtZoom(&big, 2.0, -1);
        QVERIFY(big.isNull());
        doc.renderPageAtZoom(&big, 2.0, 0);
        QCOMPARE(big.size(), QSize(400, 200));
        // At zoom 2, pixel (80, 80) is page point (40, 40), the middle of the square from 20 to
        // 60.
        QCOMPARE(QColor(big.pixel(80, 80)), QColor(Qt::red));
        QCOMPARE(doc.page(0)->model().zoom, 1.0);  // the page's own zoom comes back
    }

    void scrollingPicksCurrentPage()
    {
        QWidget view;  // moves reach a widget only while it is shown
        view.resize(200, 200);
        // This document is made on the heap because its parent, the view, deletes it.
        RelayoutDocument& doc = *new RelayoutDocument(&view, 600, 800, QString());
        view.show();
        doc.addPage(100, 100, 0, 0, 100, 100);  // rows 2..102
        doc.addPage(100, 100, 0, 0, 100, 100);  // rows 105..205
        doc.layoutPages(false);                 // height 206: probe = -y + 51
        // Page 0 is made current before the spy exists, so the counts below begin with the first
        // move.
        doc.activatePage(0);
        QSignalSpy reloads(&doc, &Document::needReloadDoc);
        doc.move(0, -60);  // probe 111: page 1
        QCOMPARE(doc.currentPageIndex(), 1);
        QCOMPARE(reloads.count(), 1);
        // The signal's first argument is the index of the page that was picked.
        QCOMPARE(reloads.last().at(0).toInt(), 1);
        doc.move(0, -52);  // probe 103: the gap, nothing changes
        QCOMPARE(doc.currentPageIndex(), 1);
        QCOMPARE(reloads.count(), 1);
        doc.move(0, 0);    // probe 51: page 0
        QCOMPARE(doc.currentPageIndex(), 0);
        QCOMPARE(reloads.count(), 2);
        // A re-layout moves the widget as well. While it is marked as running, the probe at row
        // 111 must not pick page 1.
        doc.setRezooming(true);
        doc.move(0, -60);
        QCOMPARE(doc.currentPageIndex(), 0);  // ignored while re-laying pages
    }

    // Many pages filled through the builders, laid out inside the scroll area
    // and scrolled from top to bottom: the current page follows the view.
    void manyPagesScroll()
    {
        ScrollArea area;
        area.resize(700, 900);
        auto* doc = new Document(nullptr, 600, 800, QString());
        area.setWidget(doc);
        const int count = 300;
        for (int i = 0; i < count; ++i)
            doc->insertPage(420, 595, 0, 0, 420, 595, -1);
        QPainterPath square;
        square.addRect(10, 10, 50, 50);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        for (int i = 0; i < count; ++i) {
            doc->model()->addPathShape(nullptr, 1.0, -1, square, QPainterPath(), QBrush(Qt::red), QPen(Qt::black), i);
            addPDFImageData(doc->model(), QPainterPath(), QRectF(100, 100, 8, 8), image, i, 8, 0, 0, 8, 100, 100,
                                 false, Qt::black);
            addTextShape(doc->model(), QPainterPath(), 0.3, 12, 0, 0, 12, 0, 0, 10, 10, 30, 30,
                              QStringLiteral("x"), Qt::black, Qt::black, -1, 1, {glyph_pos_t{}}, {1}, 1.0,
                              i, 0);
        }
        doc->layoutPages(true);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area, kHangMs));
        QCOMPARE(doc->height(), count * 598);  // 596-row pages, two free rows above each
        // One path, one image and one text shape per page.
        for (int i = 0; i < count; ++i)
            QCOMPARE(doc->page(i)->model().shapes.size(), 3);

        QScrollBar* bar = area.verticalScrollBar();
        // The last scroll position puts the document's bottom edge at the bottom of the viewport.
        QCOMPARE(bar->maximum(), doc->height() - area.viewport()->height());
        QSignalSpy reloads(doc, &Document::needReloadDoc);
        int last = -1;
        // A step of 500 is shorter than the 598 rows of a page, so the scroll does not jump over a
        // whole page, and the index may stay or grow but not fall.
        for (int v = 0; v <= bar->maximum(); v += 500) {
            bar->setValue(v);
            QCOMPARE(doc->y(), -v);
            QVERIFY(doc->currentPageIndex() >= last);
            last = doc->currentPageIndex();
        }
        // The last step can stop up to 499 rows before the end, and the view shows more than one
        // page, so the final index need not be the very last.
        QVERIFY(last >= count - 3);
        QVERIFY(reloads.count() >= count / 2);
        doc->gotoPage(count - 1);
        area.scrollToWidgetTop();
        // The last page is lower than the viewport, so its top may lie beyond the bar's range; the
        // bar then stops at its maximum.
        QCOMPARE(bar->value(), qMin(bar->maximum(), doc->page(count - 1)->y()));
        doc->clear();
        QCOMPARE(doc->pageCount(), 0);
    }
};

// The application object that QTEST_MAIN creates must exist before any of the widgets in these
// tests.
QTEST_MAIN(TestDocumentLayout)
#include "tst_document_layout.moc"
