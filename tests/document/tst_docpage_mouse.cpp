// The page under the mouse: arming a move, moving and resizing with one
// undo step, Ctrl+click, the rubber band, tools, links and panning in Lock
// Fields mode, and selecting text by dragging.

#include "DocPage.h"
#include "PageEditing.h"

#include "hang_bound.h"

#include <QSignalSpy>
#include <QtTest>

// The tests feed DocPage presses, moves and releases at display positions and then read its model,
// its state and its signals. Each builds a fresh page, so the order of the tests does not matter.
// Modes such as Lock Fields, Edit Text or Ctrl are set before the press, since the press decides
// what the following moves will do.
class TestDocPageMouse : public QObject {
    Q_OBJECT
private slots:
    void moveWaitsForTheMoveTime_data()
    {
        QTest::addColumn<int>("moveTime");
        QTest::newRow("armed at once (0 ms)") << 0;
        QTest::newRow("armed after 100 ms") << 100;
    }
    void moveWaitsForTheMoveTime()
    {
        QFETCH(int, moveTime);
        LoadedPage t;
        t.add(boxShape(PdfShape::Image, QRectF(100, 100, 50, 40)));
        // Set before the press, because the wait is counted from there.
        t.page.setMouseMoveTime(moveTime);

        press(t.page, QPoint(120, 120));
        moveTo(t.page, QPoint(130, 125));
        if (moveTime > 0) {
            // Before the timer fires the pointer may wander: nothing moves.
            QCOMPARE(t.page.model().shapes[0].rect, QRectF(100, 100, 50, 40));
            // This runs the event loop until the timer has armed the move, and fails after kHangMs
            // instead of hanging.
            QTRY_VERIFY_WITH_TIMEOUT(t.page.moveArmed(), kHangMs);
            // The offset counts from the press, not from where the pointer stood when the move was
            // armed: 131 - 120 = 11 and 125 - 120 = 5, so the box lands at 111,105.
            moveTo(t.page, QPoint(131, 125));
            QCOMPARE(t.page.model().shapes[0].rect, QRectF(111, 105, 50, 40));
        } else {
            // Armed at the press, the first move already counts: 10 right and 5 down.
            QCOMPARE(t.page.model().shapes[0].rect, QRectF(110, 105, 50, 40));
        }
        // Created after the moves, so it counts what the release itself reports: one step for the
        // whole drag.
        QSignalSpy undoSpy(&t.page, &DocPage::addUndo);
        release(t.page, QPoint(131, 125));
        QCOMPARE(undoSpy.count(), 1);
        t.page.undo();
        QCOMPARE(t.page.model().shapes[0].rect, QRectF(100, 100, 50, 40));
    }

    void aSecondDragOfTheCurrentObjectIsItsOwnStep()
    {
        LoadedPage t;
        t.add(boxShape(PdfShape::Image, QRectF(100, 100, 50, 40)));
        drag(t.page, QPoint(120, 120), QPoint(140, 120));
        // The second drag starts inside the box where the first one left it, x 120..170 and y
        // 100..140, so it takes hold of the same object.
        drag(t.page, QPoint(140, 120), QPoint(140, 160));
        QCOMPARE(t.page.model().shapes[0].rect, QRectF(120, 140, 50, 40));
        // Each drag is a step of its own, and the undos below take them back one at a time: first
        // the 40 down, then the 20 right.
        QCOMPARE(t.page.model().undoStack.size(), 2);
        t.page.undo();
        QCOMPARE(t.page.model().shapes[0].rect, QRectF(120, 100, 50, 40));
        t.page.undo();
        QCOMPARE(t.page.model().shapes[0].rect, QRectF(100, 100, 50, 40));
    }

    void resizeStopsAtTheMinimumSize()
    {
        LoadedPage t;
        t.add(boxShape(PdfShape::Image, QRectF(100, 100, 50, 40)));
        // The bottom-right handle (3 pixels inside the corner), dragged far
        // past the top-left corner, then out again.
        press(t.page, QPoint(147, 137));
        QVERIFY(t.page.resizing());
        moveTo(t.page, QPoint(20, 30));
        // The top-left corner stays put and each side stops at 15; the box neither flips over nor
        // moves along with the pointer.
        QCOMPARE(t.page.model().shapes[0].rect, QRectF(100, 100, 15, 15));
        // The size follows the distance from the press, not from the clamped box: 30 right and 30
        // down of 147,137 make 50x40 into 80x70.
        moveTo(t.page, QPoint(177, 167));
        QCOMPARE(t.page.model().shapes[0].rect, QRectF(100, 100, 80, 70));
        release(t.page, QPoint(177, 167));
        QVERIFY(!t.page.resizing());
        // Going in to the minimum and out again within one press is a single step.
        t.page.undo();
        QCOMPARE(t.page.model().shapes[0].rect, QRectF(100, 100, 50, 40));
    }

    void ctrlClickAddsAndRemoves()
    {
        LoadedPage t;
        t.add(boxShape(PdfShape::Image, QRectF(10, 10, 40, 40)));
        t.add(boxShape(PdfShape::Image, QRectF(100, 10, 40, 40)));
        click(t.page, QPoint(20, 20));
        // The page keeps this state until it is told otherwise, so it holds for both clicks that
        // follow.
        t.page.setCtrlHeld(true);
        click(t.page, QPoint(110, 20));
        QVERIFY(t.page.model().shapes[0].selected && t.page.model().shapes[1].selected);
        // The object clicked last is the current one.
        QCOMPARE(t.page.currentIndex(), 1);

        click(t.page, QPoint(20, 20));
        QVERIFY(!t.page.model().shapes[0].selected);
        QVERIFY(t.page.model().shapes[1].selected);
        // Taking an object out of the selection leaves no current object, even though the other
        // one is still selected.
        QCOMPARE(t.page.currentIndex(), -1);

        // Without Ctrl a click on another object drops the rest.
        t.page.setCtrlHeld(false);
        click(t.page, QPoint(20, 20));
        QVERIFY(t.page.model().shapes[0].selected && !t.page.model().shapes[1].selected);
        QCOMPARE(t.page.currentIndex(), 0);
    }

    void rubberBandSelectsWhatItEncloses_data()
    {
        QTest::addColumn<bool>("editText");
        QTest::addColumn<QList<bool>>("selected");
        // Objects: a text and an image inside the band, an image crossing it.
        QTest::newRow("edit document") << false << QList<bool> {true, true, false};
        QTest::newRow("edit text: text only") << true << QList<bool> {true, false, false};
    }
    void rubberBandSelectsWhatItEncloses()
    {
        QFETCH(bool, editText);
        QFETCH(QList<bool>, selected);
        LoadedPage t;
        t.add(textLines({"ab"}, 60, {70}));
        t.add(boxShape(PdfShape::Image, QRectF(100, 100, 30, 30)));
        // This image spans x 180..280 and the band ends at 200, so it is touched but not enclosed.
        t.add(boxShape(PdfShape::Image, QRectF(180, 100, 100, 30)));
        t.page.setEditTextMode(editText);

        // The press must hit empty page to start a band; on an object it would start a move.
        press(t.page, QPoint(200, 200));
        QVERIFY(t.page.rubberBandActive());
        moveTo(t.page, QPoint(40, 40));
        // The band was drawn up and to the left, yet its rectangle is normalised: the top-left is
        // the pointer, with a positive width and height.
        QCOMPARE(t.page.rubberBand(), QRectF(40, 40, 160, 160));
        release(t.page, QPoint(40, 40));
        QVERIFY(!t.page.rubberBandActive());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(t.page.model().shapes[i].selected, selected[i]);
        // The text is the first object enclosed and becomes current in both modes.
        QCOMPARE(t.page.currentIndex(), 0);
        // Multiple selection needs more than one object; in text mode the text alone is left.
        QCOMPARE(t.page.multiSelection(), !editText);
    }

    void rightClickCancelsThePendingTool()
    {
        LoadedPage t;
        QSignalSpy created(&t.page, &DocPage::add_new_control);
        t.page.setTool(2);
        press(t.page, QPoint(50, 50), Qt::RightButton);
        release(t.page, QPoint(50, 50), Qt::RightButton);
        QCOMPARE(t.page.tool(), 0);
        // With the tool cancelled, an ordinary left click on the same spot must create nothing.
        press(t.page, QPoint(50, 50));
        release(t.page, QPoint(50, 50));
        QCOMPARE(created.count(), 0);
        QVERIFY(t.page.model().shapes.isEmpty());

        // Without the right click the image tool acts at the press.
        t.page.setTool(2);
        press(t.page, QPoint(60, 70));
        // No release has been sent yet: the signal comes with the press, carries its position and
        // clears the tool.
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.first().at(1).toPoint(), QPoint(60, 70));
        QCOMPARE(t.page.tool(), 0);
    }

    void linksInLockFieldsMode_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("pageNo");
        // A page number of -1 goes with an address; for a page jump the address is empty instead.
        QTest::newRow("address") << QStringList {"URI"} << "https://example.org/a?b=c" << -1;
        QTest::newRow("page jump") << QStringList {"GoTo"} << QString() << 3;
        // JavaScript and Launch are passed over, and the URI wins over the GoTo behind it because
        // it comes first.
        QTest::newRow("first usable action decides")
            << QStringList {"JavaScript", "Launch", "URI", "GoTo"} << "https://example.org/a?b=c" << -1;
        // Page 0 stands in this table for "no signal expected"; the test branches on it.
        QTest::newRow("no usable action: a press only") << QStringList {"Launch", "JavaScript"} << QString() << 0;
    }
    void linksInLockFieldsMode()
    {
        QFETCH(QStringList, kinds);
        QFETCH(QString, url);
        QFETCH(int, pageNo);
        LoadedPage t;
        PdfShape link = boxShape(PdfShape::Link, QRectF(10, 10, 100, 20));
        for (const QString& kind : kinds) {
            pdf_action_t a;
            // Every action gets an address, a page and a file whatever its kind, so the result
            // shows that the kind alone decides which of them is used.
            a.kind = kind;
            a.uri = QStringLiteral("https://example.org/a?b=c");
            a.page = 3;
            a.file = QStringLiteral("/bin/sh");
            link.props->actions << a;
        }
        t.add(link);
        t.page.setLockFields(true);
        QSignalSpy actions(&t.page, &DocPage::openAction);
        press(t.page, QPoint(20, 20));
        if (pageNo == 0) {
            QCOMPARE(actions.count(), 0);
            // With no usable action the press is treated like one on empty page, here by starting
            // a band.
            QVERIFY(t.page.rubberBandActive());
        } else {
            QCOMPARE(actions.count(), 1);
            QCOMPARE(actions.first().at(0).toString(), url);
            QCOMPARE(actions.first().at(1).toInt(), pageNo);
        }
        release(t.page, QPoint(20, 20));
        // Following a link must not select it or make it current.
        QVERIFY(!t.page.model().shapes[0].selected);
        QCOMPARE(t.page.currentIndex(), -1);
    }

    void handDragPansFromThePress()
    {
        LoadedPage t;
        // With fields locked, a drag from empty page pans instead of selecting objects.
        t.page.setLockFields(true);
        QSignalSpy pans(&t.page, &DocPage::moveDoc);
        press(t.page, QPoint(100, 100));
        moveTo(t.page, QPoint(90, 130));
        moveTo(t.page, QPoint(80, 150));
        release(t.page, QPoint(80, 150));
        // One signal for each move; the press and the release send none.
        QCOMPARE(pans.count(), 2);
        // Both distances run from the press at 100,100 to 80,150. Counted from the previous move
        // they would be -10 and 20.
        QCOMPARE(pans.last().at(0).toInt(), -20);
        QCOMPARE(pans.last().at(1).toInt(), 50);
    }

    void dragSelectsWholeLinesThenUpToThePointer_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("text");
        // One rectangle per glyph: "abc", "def" and "gh" make 3 + 3 + 2 = 8.
        QTest::addColumn<int>("rects");
        // Lines "abc", "def", "ghi" at y 100-113, 120-133, 140-153; glyphs
        // 8 wide from x 100. A single space object in between never counts.
        QTest::newRow("down into the third line")
            << QPoint(100, 102) << QPoint(117, 146) << QString("abc\ndef\ngh") << 8;
        // The pointer at x 109 is just inside "b", which covers 108..116. Going down, the glyph
        // under the pointer is left out, so "a" alone is taken.
        QTest::newRow("within the first line") << QPoint(100, 102) << QPoint(109, 106) << QString("a") << 1;
        // Upwards the pointer's line is taken from the pointer on; the
        // press's own line only when its middle lies above the press.
        QTest::newRow("up into the first line")
            << QPoint(120, 146) << QPoint(110, 109) << QString("bc\ndef") << 5;
    }
    void dragSelectsWholeLinesThenUpToThePointer()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QString, text);
        QFETCH(int, rects);
        LoadedPage t;
        t.add(textLines({"abc"}, 100, {110}));
        t.add(textLines({" "}, 100, {120}));
        t.add(textLines({"def"}, 100, {130}));
        t.add(textLines({"ghi"}, 100, {150}));
        t.page.setLockFields(true);
        QSignalSpy selected(&t.page, &DocPage::isSelectedText);

        // In the upward row the press at y 146 lies just above the middle of "ghi" (140..153, so
        // 146.5), which keeps that line out. The pointer at x 110 is inside "b", and upwards that
        // glyph is taken: "bc", then the whole of "def".
        press(t.page, from);
        // The press lands on text, so with fields locked it starts a text selection and not a pan.
        QVERIFY(t.page.textSelecting());
        moveTo(t.page, to);
        release(t.page, to);
        QCOMPARE(t.page.selectedText(), text);
        QCOMPARE(t.page.selectedTextRects().size(), rects);
        // The selection is announced once for the whole drag.
        QCOMPARE(selected.count(), 1);
        // The rectangles of one line join: each starts right after the last.
        if (rects > 1 && t.page.selectedTextRects()[0].top() == t.page.selectedTextRects()[1].top())
            QCOMPARE(t.page.selectedTextRects()[1].left(), t.page.selectedTextRects()[0].right() + 1);

        // A new press drops the selection and says so once.
        QSignalSpy dropped(&t.page, &DocPage::isUnSelected);
        press(t.page, QPoint(400, 400));
        QVERIFY(t.page.selectedText().isEmpty());
        QVERIFY(t.page.selectedTextRects().isEmpty());
        QCOMPARE(dropped.count(), 1);
        // There is nothing left to drop, so asking again must not send the signal a second time.
        t.page.clearTextSelection(true);
        QCOMPARE(dropped.count(), 1);
    }

    void linesOfAnObjectJoinOnlyInsideTheSelection_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QString>("text");
        // A three-line object (y 100-153, middle 127) above a one-line
        // object "xyz" (y 190-203).
        QTest::newRow("over the three lines") << QRect(95, 80, 105, 70) << QString("abc\ndef\nghi");
        // The area starts at y 180, below the upper object's last line, so neither its text nor
        // its line breaks may show up before "xyz".
        QTest::newRow("below them: their line breaks stay out") << QRect(95, 180, 105, 40) << QString("xyz");
        QTest::newRow("over both") << QRect(100, 80, 100, 140) << QString("abc\ndef\nghi\nxyz");
    }
    void linesOfAnObjectJoinOnlyInsideTheSelection()
    {
        QFETCH(QRect, area);
        QFETCH(QString, text);
        LoadedPage t;
        t.add(textLines({"abc", "def", "ghi"}, 100, {110, 130, 150}));
        t.add(textLines({"xyz"}, 100, {200}));
        // The drag starts on empty page, where a press with fields locked would otherwise pan;
        // this mode makes it select text.
        t.page.setSelectTextMode(true);
        t.page.setLockFields(true);
        press(t.page, area.topLeft());
        // A QRect's bottomRight lies at x + width - 1 and y + height - 1: for the first row that
        // is 199,149, still below the middle of the third line at 146.5.
        moveTo(t.page, area.bottomRight());
        release(t.page, area.bottomRight());
        QCOMPARE(t.page.selectedText(), text);
    }

    void pressesBeforeTheLoadAreIgnored()
    {
        // The page is built directly and its model is not marked as loaded, which is the state
        // under test.
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        PdfShape s = boxShape(PdfShape::Image, QRectF(10, 10, 40, 40));
        page.addShape(s, false);
        // The press falls inside the object, so on a loaded page it would select it and the move
        // would shift it.
        press(page, QPoint(20, 20));
        moveTo(page, QPoint(30, 30));
        release(page, QPoint(30, 30));
        QCOMPARE(page.currentIndex(), -1);
        QCOMPARE(page.model().shapes[0].rect, QRectF(10, 10, 40, 40));
    }
};

// The moc include must follow the class here as well, because its Q_OBJECT stands in a .cpp file.
QTEST_MAIN(TestDocPageMouse)
#include "tst_docpage_mouse.moc"
