// The Document while the user edits: page operations, undo and redo across
// pages by page id, the object clipboard between pages, document search,
// links, modes handed to pages, and what waits for the loader.

#include "DocPage.h"
#include "Document.h"
#include "PageEditing.h"

#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

namespace {

// A document of n loaded pages; page i (from 0) holds one image object
// whose width is 10 * (i + 1), so that pages can be told apart.
struct Doc {
    // The page argument of most calls counts from 0, while the P numbers in order() count from 1,
    // so P1 starts as page(0).
    Document doc {nullptr, 800, 600, QString()};
    explicit Doc(int n)
    {
        for (int i = 0; i < n; ++i) {
            doc.addPage(612, 792, 0, 0, 612, 792);
            PdfShape s = boxShape(PdfShape::Image, QRectF(10, 10, 10 * (i + 1), 10));
            doc.page(i)->addShape(s, false);
            // Page operations are refused as long as one page is not loaded, so each page has to
            // be marked here.
            doc.page(i)->model().loaded = true;
        }
        doc.layoutPages(false);
        // Adding pages leaves the last one current; the tests start from the first.
        doc.activatePage(0);
    }
    // "P1 P2 ..." by each page's original number.
    QString order() const
    {
        // The width of the first object carries the number, 30 giving P3. This holds only while
        // that image stays first on its page, at zoom 1 and unturned, because a quarter turn swaps
        // width and height.
        QStringList out;
        for (const DocPage* p : doc.pages())
            out << QStringLiteral("P%1").arg(int(p->model().shapes.first().rect.width() / 10));
        return out.join(QLatin1Char(' '));
    }
};

void addText(DocPage* p, const QString& text)
{
    // The position grows by 20 for each object already on the page, so texts do not land on each
    // other: the first one after the image gets 50 + 20 = 70.
    p->model().shapes << textLines({text}, 100, {double(50 + 20 * p->model().shapes.size())});
    // The list is appended to directly and not through addShape(), so the id has to be drawn from
    // the page's counter here to stay unique.
    p->model().shapes.last().objectId = QString::number(++p->model().objectCounter);
}

} // namespace

// The tests drive the Document and read the result from the pages. The undo and redo orders they
// look at are lists of page ids, one per step, while each page keeps the steps themselves; both
// sides have to stay in agreement.
class TestDocumentEditing : public QObject {
    Q_OBJECT
private slots:
    // ---- page operations ------------------------------------------------------

    void movePageRange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("dest");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("order");
        // All three numbers count from 1. Moving toward the end, the last page of the range lands
        // on the destination: P2 becomes the fourth page.
        QTest::newRow("1-2 to 4") << 1 << 2 << 4 << 0 << "P3 P4 P1 P2 P5";
        // Moving toward the front, it is the first page of the range that lands on the
        // destination: P4 becomes the second page.
        QTest::newRow("4-5 to 2") << 4 << 5 << 2 << 0 << "P1 P4 P5 P2 P3";
        QTest::newRow("onto itself") << 3 << 3 << 3 << -1 << "P1 P2 P3 P4 P5";
        // A range that reaches past the last page is refused as a whole and not cut short, and the
        // order stays as it was.
        QTest::newRow("past the end") << 4 << 7 << 1 << -1 << "P1 P2 P3 P4 P5";
    }
    void movePageRange()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, dest);
        QFETCH(int, result);
        QFETCH(QString, order);
        Doc d(5);
        QCOMPARE(d.doc.movePageRange(from, to, dest), result);
        QCOMPARE(d.order(), order);
    }

    void movePagesByIndexes_data()
    {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<int>("dest");
        QTest::addColumn<QString>("order");
        // Unlike in movePageRange, these numbers count from 0. Taking out P1 and P4 leaves P2 P3
        // P5, and putting the pair in at 1 gives P2 P1 P4 P3 P5.
        QTest::newRow("0 and 3 to 1") << QList<int> {0, 3} << 1 << "P2 P1 P4 P3 P5";
        QTest::newRow("3 and 4 to 0") << QList<int> {3, 4} << 0 << "P4 P5 P1 P2 P3";
        // Only three pages remain once the pair is taken out, so destination 4 lies past them and
        // the pair goes to the end.
        QTest::newRow("0 and 1 to 4") << QList<int> {0, 1} << 4 << "P3 P4 P5 P1 P2";
    }
    void movePagesByIndexes()
    {
        QFETCH(QList<int>, indexes);
        QFETCH(int, dest);
        QFETCH(QString, order);
        Doc d(5);
        d.doc.movePages(indexes, dest);
        QCOMPARE(d.order(), order);
    }

    void deletingPages_data()
    {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<int>("rangeFrom");
        QTest::addColumn<int>("rangeTo");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("current");
        // The indexes refer to the order before the call, so P2, P3 and P6 go. Deleting one by one
        // from the front without correcting for the shift would hit other pages. The current page
        // is among them, and the last remaining page takes over.
        QTest::newRow("indexes 1, 2, 5") << QList<int> {1, 2, 5} << -1 << -1 << "P1 P4 P5" << 2;
        // The range counts from 0 and includes both ends: P3, P4 and P5 go. The current page P6
        // survives and stays current at its new index 2.
        QTest::newRow("range 2 to 4") << QList<int> {} << 2 << 4 << "P1 P2 P6" << 2;
        QTest::newRow("index past the end skipped") << QList<int> {0, 9} << -1 << -1 << "P2 P3 P4 P5 P6" << 4;
    }
    void deletingPages()
    {
        QFETCH(QList<int>, indexes);
        QFETCH(int, rangeFrom);
        QFETCH(int, rangeTo);
        QFETCH(QString, order);
        QFETCH(int, current);
        Doc d(6);
        d.doc.activatePage(5);
        QSignalSpy changed(&d.doc, &Document::pageChange);
        if (rangeFrom >= 0)
            d.doc.deletePageRange(rangeFrom, rangeTo);
        else
            d.doc.deletePages(indexes);
        QCOMPARE(d.order(), order);
        QCOMPARE(d.doc.currentPageIndex(), current);
        // However many pages go, the change is announced once.
        QCOMPARE(changed.count(), 1);
        // The remaining pages must be renumbered without gaps, since each page keeps its own
        // index.
        for (int i = 0; i < d.doc.pageCount(); ++i)
            QCOMPARE(d.doc.page(i)->pageIndex(), i);
    }

    void rotatingPagesTurnsTheirObjects()
    {
        Doc d(3);
        // The end 5 lies past the last page and is cut to it, so pages 1 and 2 are turned;
        // movePageRange refuses such a range instead.
        d.doc.rotatePages(1, 5, 0);
        QCOMPARE(d.doc.page(0)->model().pageWidth, 612.0);
        QCOMPARE(d.doc.page(1)->model().pageWidth, 792.0);
        QCOMPARE(d.doc.page(2)->model().pageWidth, 792.0);
        // A clockwise quarter turn of the box 10, 10, 20, 10 on a page 792 high: the new x is 792
        // - 10 - 10 = 772, the new y the old x, and width and height change places.
        QCOMPARE(d.doc.page(1)->model().shapes[0].unzoomedRect, QRectF(792 - 10 - 10, 10, 10, 20));
        // Turning pages records no undo step.
        QVERIFY(d.doc.undoOrder().isEmpty());
    }

    void pageOperationsWaitForTheLoader_data()
    {
        QTest::addColumn<bool>("pageUnloaded");
        QTest::newRow("a page not handed over yet") << true;
        QTest::newRow("a loader at work") << false;
    }
    void pageOperationsWaitForTheLoader()
    {
        QFETCH(bool, pageUnloaded);
        Doc d(4);
        // Only the last page is unloaded, and several calls below do not name it. They must still
        // be refused, because one missing page blocks operations on the whole document.
        if (pageUnloaded)
            d.doc.page(3)->model().loaded = false;
        else
            d.doc.setLoaderActive(true);
        d.doc.deletePages({0});
        d.doc.deletePageRange(0, 1);
        QCOMPARE(d.doc.movePageRange(1, 2, 4), -1);
        d.doc.movePages({0}, 2);
        d.doc.rotatePages(0, 3, 1);
        QCOMPARE(d.order(), QStringLiteral("P1 P2 P3 P4"));
        QCOMPARE(d.doc.page(0)->model().shapes[0].unzoomedRect, QRectF(10, 10, 10, 10));
        // Search leaves a page that is not handed over alone.
        if (pageUnloaded) {
            // The page is made current and given the word, so a search that looked at it would
            // certainly succeed.
            d.doc.activatePage(3);
            addText(d.doc.page(3), QStringLiteral("needle"));
            QVERIFY(!d.doc.findNext(QStringLiteral("needle")));
        }
    }

    // ---- undo and redo across pages ---------------------------------------------

    void undoAndRedoFollowThePagesById()
    {
        Doc d(3);
        DocPage* a = d.doc.page(0);
        DocPage* b = d.doc.page(2);
        addText(a, QStringLiteral("alpha"));
        addText(b, QStringLiteral("beta"));
        // Copies of the object lists are taken before and after each edit. a0, a1, a2 and b0, b1
        // are the states that undo and redo must come back to.
        const QList<PdfShape> a0 = a->model().shapes, b0 = b->model().shapes;

        // Page A: a new line width; page B: bold; page A: a paste.
        d.doc.activatePage(0);
        a->selectAllShapes();
        d.doc.setLineWidth(3);
        const QList<PdfShape> a1 = a->model().shapes;
        d.doc.activatePage(2);
        b->setCurrentShape(1);
        d.doc.setBold(true);
        const QList<PdfShape> b1 = b->model().shapes;
        // Makes sure that bold changed something. Otherwise the comparisons after undo and redo
        // would pass without proving anything.
        QVERIFY(!pageDifferences(b1, b0).isEmpty());
        QList<PdfShape> clip {boxShape(PdfShape::Image, QRectF(300, 300, 20, 20))};
        d.doc.setClipboard(clip);
        d.doc.activatePage(0);
        d.doc.isPasteFromClipboard();
        const QList<PdfShape> a2 = a->model().shapes;
        // One id per edit, oldest first. The page's index would not do, because the move below
        // changes it.
        QCOMPARE(d.doc.undoOrder(), QVector<int>({a->model().pageId, b->model().pageId, a->model().pageId}));

        // Page order changes; the ids still find the pages.
        QCOMPARE(d.doc.movePageRange(3, 3, 1), 0);
        QCOMPARE(d.doc.page(0), b);

        // Steps come back newest first: the paste on A, then bold on B, then the line width on A.
        // Page A stays current throughout, so the step on B is found by its id alone.
        d.doc.undo();
        QCOMPARE(pageDifferences(a->model().shapes, a1), QStringList());
        d.doc.undo();
        QCOMPARE(pageDifferences(b->model().shapes, b0), QStringList());
        d.doc.undo();
        QCOMPARE(pageDifferences(a->model().shapes, a0), QStringList());
        QVERIFY(!d.doc.canUndo());

        // Redo runs the other way, in the order the edits were made.
        d.doc.redo();
        QCOMPARE(pageDifferences(a->model().shapes, a1), QStringList());
        d.doc.redo();
        QCOMPARE(pageDifferences(b->model().shapes, b1), QStringList());
        d.doc.redo();
        QCOMPARE(pageDifferences(a->model().shapes, a2), QStringList());
        QVERIFY(!d.doc.canRedo());
    }

    void aNewEditEndsTheRedoRoad()
    {
        Doc d(2);
        DocPage* a = d.doc.page(0);
        a->setCurrentShape(0);
        d.doc.setLineWidth(3);
        d.doc.undo();
        QVERIFY(d.doc.canRedo());
        // A new edit on the restored state: the old redo step would put a
        // stale copy over it.
        a->setCurrentShape(0);
        d.doc.setLineWidth(7);
        QVERIFY(!d.doc.canRedo());
        // With nothing to redo this must do nothing; the width stays 7 and does not go back to 3.
        d.doc.redo();
        QCOMPARE(a->model().shapes[0].lineWidth, 7.0);
    }

    void deletingAPageDropsItsIds()
    {
        Doc d(3);
        // Page 1 is edited three times and the others once each, with its ids scattered between
        // theirs, so removing only the first or last match would leave some behind.
        for (int i : {1, 0, 1, 2, 1}) {
            d.doc.activatePage(i);
            d.doc.page(i)->setCurrentShape(0);
            d.doc.setLineWidth(2);
        }
        // Undo is called on the page and not on the document, and the document's orders must
        // follow. Two of the page's three ids move to the redo order and one stays in the undo
        // order.
        d.doc.page(1)->undo();
        d.doc.page(1)->undo();
        const int gone = d.doc.page(1)->model().pageId;
        QCOMPARE(d.doc.redoOrder().count(gone), 2);
        d.doc.deletePages({1});
        QVERIFY(!d.doc.undoOrder().contains(gone));
        QVERIFY(!d.doc.redoOrder().contains(gone));
        // What remains is the one step each of the two surviving pages.
        QCOMPARE(d.doc.undoOrder().size(), 2);
    }

    // ---- clipboard and commands -----------------------------------------------------

    void copyAndPasteBetweenPages()
    {
        Doc d(2);
        d.doc.page(0)->setCurrentShape(0);
        d.doc.CopyToClipboard();
        QCOMPARE(d.doc.clipboard().size(), 1);
        d.doc.activatePage(1);
        d.doc.isPasteFromClipboard();
        QCOMPARE(d.doc.page(1)->model().shapes.size(), 2);
        // The width 10 shows that the object came from page 0; the image page 1 had from the start
        // is 20 wide.
        QCOMPARE(d.doc.page(1)->model().shapes[1].rect.width(), 10.0);

        // Cut with nothing chosen: the clipboard is emptied, nothing deleted.
        d.doc.page(1)->unSelectShapes();
        d.doc.CutToClipboard();
        QVERIFY(d.doc.clipboard().isEmpty());
        QCOMPARE(d.doc.page(1)->model().shapes.size(), 2);
    }

    void textSelectionState()
    {
        Doc d(1);
        DocPage* p = d.doc.page(0);
        QCOMPARE(d.doc.textSelectionState(), 0);
        p->setCurrentShape(0);
        QCOMPARE(d.doc.textSelectionState(), 1);
        addText(p, QStringLiteral("t"));
        // The image is still current at this point, and adding a selected text object is enough to
        // raise the state from 1 to 2.
        p->model().shapes[1].selected = true;
        QCOMPARE(d.doc.textSelectionState(), 2);
        p->unSelectShapes();
        // No widget is passed, only an index of 0 or more. That alone counts as text being edited,
        // with nothing selected; -1 ends it.
        p->setTextEditor(nullptr, 0);
        QCOMPARE(d.doc.textSelectionState(), 2);
        p->setTextEditor(nullptr, -1);
    }

    // ---- search --------------------------------------------------------------------

    void findNextWrapsOnce()
    {
        Doc d(3);
        addText(d.doc.page(0), QStringLiteral("first pear"));
        addText(d.doc.page(2), QStringLiteral("last pear"));
        // The search starts on the one page without the word. It finds page 2 first, then wraps to
        // page 0, and a third call passes page 1 again to reach page 2.
        d.doc.activatePage(1);
        QVERIFY(d.doc.findNext(QStringLiteral("pear")));
        QCOMPARE(d.doc.currentPageIndex(), 2);
        QVERIFY(d.doc.findNext(QStringLiteral("pear")));
        QCOMPARE(d.doc.currentPageIndex(), 0);
        QCOMPARE(d.doc.page(0)->selectedTextRects().size(), 1);
        QVERIFY(d.doc.findNext(QStringLiteral("pear")));
        QCOMPARE(d.doc.currentPageIndex(), 2);

        // A search without a hit has to clear the search state of each page, so that the next one
        // does not start from a stale position.
        QVERIFY(!d.doc.findNext(QStringLiteral("plum")));
        for (const DocPage* p : d.doc.pages()) {
            QVERIFY(p->searchText().isEmpty());
            QCOMPARE(p->searchPos(), 0);
        }
    }

    void searchAllSignalsPagesWithHits()
    {
        // The spy stores signal arguments as QVariant, which needs the list type to be registered.
        qRegisterMetaType<QList<search_st_t>>();
        Doc d(3);
        addText(d.doc.page(0), QStringLiteral("pear"));
        addText(d.doc.page(2), QStringLiteral("pear pear"));
        addText(d.doc.page(2), QStringLiteral("a pear"));
        QSignalSpy results(&d.doc, &Document::searchRes);
        d.doc.searchAll(QStringLiteral("PEAR"), false);
        // One signal for each page with a hit; page 1 has none and stays silent.
        QCOMPARE(results.count(), 2);
        const auto last = results.last().first().value<QList<search_st_t>>();
        // Every place the word stands: twice in the first object, once in the second.
        QCOMPARE(last.size(), 3);
        QCOMPARE(last.first().page, 2);
        // With true the case must match. "PEAR" then finds nothing, no signal is sent, and the
        // count stays at 2.
        d.doc.searchAll(QStringLiteral("PEAR"), true);
        QCOMPARE(results.count(), 2);
    }

    // ---- links and modes ---------------------------------------------------------------

    void linksAskBeforeOpening_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https, yes") << "https://example.org/x" << true << true << true;
        QTest::newRow("mailto, yes") << "mailto:someone@example.org" << true << true << true;
        QTest::newRow("http, no") << "http://example.org/" << false << true << false;
        // In the refused rows the answer is set to true, so that the refusal can only come from
        // the kind of address and not from the user's reply.
        QTest::newRow("a file: never") << "file:///etc/passwd" << true << false << false;
        QTest::newRow("a script: never") << "javascript:alert(1)" << true << false << false;
        QTest::newRow("a program: never") << "/usr/bin/xterm" << true << false << false;
    }
    void linksAskBeforeOpening()
    {
        QFETCH(QString, url);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, opened);
        Doc d(2);
        QStringList questions;
        QList<QUrl> opens;
        // Both steps are replaced by recorders, so the test neither shows a dialog nor starts a
        // browser.
        d.doc.setUrlHandlers(
            [&](const QString& u) {
                questions << u;
                return answer;
            },
            [&](const QUrl& u) { opens << u; });
        QSignalSpy messages(&d.doc, &Document::ShowMessage);
        // The page's signal reaches the document.
        emit d.doc.page(0)->openAction(url, -1);
        QCOMPARE(questions, asked ? QStringList {url} : QStringList {});
        QCOMPARE(opens.size(), opened ? 1 : 0);
        // The message belongs to addresses refused outright. When the user is asked and says no,
        // nothing more is shown.
        QCOMPARE(messages.count(), asked ? 0 : 1);
    }

    void linksToPages()
    {
        Doc d(2);
        bool asked = false;
        // The handler assigns and returns in one expression, so it notes that it was called and
        // also agrees.
        d.doc.setUrlHandlers([&](const QString&) { return asked = true; }, [](const QUrl&) {});
        // With an empty address the number is a page counted from 1, so 2 leads to index 1. Page 3
        // does not exist here, and the view stays where it is.
        d.doc.openAction(QString(), 2);
        QCOMPARE(d.doc.currentPageIndex(), 1);
        d.doc.openAction(QString(), 3);
        QCOMPARE(d.doc.currentPageIndex(), 1);
        QVERIFY(!asked);
    }

    void modesReachEveryPageAndLaterOnes()
    {
        Doc d(2);
        d.doc.setLockFields(true);
        d.doc.setMouseMoveTime(40);
        d.doc.setCtrlHeld(true);
        // Page 0 is current, yet the tool is read from page 1 below: it is handed to the other
        // pages as well.
        d.doc.setTool(12);
        d.doc.addPage(612, 792, 0, 0, 612, 792);
        for (const DocPage* p : d.doc.pages()) {
            QVERIFY(p->lockFields());
            QCOMPARE(p->mouseMoveTime(), 40);
        }
        QVERIFY(d.doc.page(1)->ctrlHeld());
        QCOMPARE(d.doc.page(1)->tool(), 12);
        // A page added later takes over the field lock and the mouse time but starts with tool 0.
        QCOMPARE(d.doc.page(2)->tool(), 0);
    }

    void moveNewShapesMovesOnlyNewOnes()
    {
        Doc d(1);
        DocPage* p = d.doc.page(0);
        // The page's first image was added through addShape() too, so its flag must be cleared or
        // it would move along.
        p->model().clearNewFlags();
        PdfShape inserted = boxShape(PdfShape::Image, QRectF(100, 100, 20, 20));
        p->addShape(inserted, false);
        d.doc.moveNewShapesBy(QPoint(5, -7));
        QCOMPARE(p->model().shapes[0].rect, QRectF(10, 10, 10, 10));
        QCOMPARE(p->model().shapes[1].rect, QRectF(105, 93, 20, 20));
        // The move becomes no undo step of its own, and neither did adding the shape.
        QVERIFY(p->model().undoStack.isEmpty());
    }
};

QTEST_MAIN(TestDocumentEditing)
#include "tst_document_editing.moc"
