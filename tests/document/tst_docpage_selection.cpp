// The page's object edits: the current object and its group, deleting,
// attachment objects, restacking, moving, turning with the page, recording
// inserted objects, and the text style of the chosen objects, each with the
// undo step it leaves.

#include "DocPage.h"
#include "PageEditing.h"
#include "PageNeighbours.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Stands in for the attachments panel and notes, in call order, the numbers the page passes to it.
// The tests read from the two lists whether the page told the panel of a change.
class FakeAttachments : public AttachmentsPanel {
public:
    QList<int> added;
    QList<int> removed;
    void addAttachment(const QString&, const QString&, const QString&, const QString&, const QByteArray&, bool,
                       int objectNumber) override
    {
        added << objectNumber;
    }
    void removeAttachment(int objectNumber) override { removed << objectNumber; }
};

// Builds an attachment object 20 pixels square. Objects with the same key form a group that is
// deleted together; the tests pass -1 for an attachment without a group.
PdfShape attachment(int number, int key, double x)
{
    PdfShape s = boxShape(PdfShape::Attach, QRectF(x, 10, 20, 20));
    // The attachment's number travels in the alignment field. It is the number
    // deleteAttachmentShape() looks for and the one the panel is given.
    s.props->alignment = number;
    s.props->fileName = QStringLiteral("notes.txt");
    s.props->fileData = QByteArray(100, 'x');
    s.annotKey = key;
    return s;
}

// Six images side by side, ids "1" to "6".
void fillSix(LoadedPage& t)
{
    // A step of 60 with a width of 50 leaves gaps of 10, so no two images overlap. The index of an
    // object is its id less one.
    for (int i = 0; i < 6; ++i)
        t.add(boxShape(PdfShape::Image, QRectF(10 + 60 * i, 10, 50, 50)));
}

} // namespace

class TestDocPageSelection : public QObject {
    Q_OBJECT
private slots:
    void currentObjectTakesItsGroupIntoTheRecord()
    {
        LoadedPage t;
        t.add(boxShape(PdfShape::Image, QRectF(0, 0, 20, 20)));
        PdfShape popup = boxShape(PdfShape::Popup, QRectF(30, 0, 20, 20));
        popup.annotKey = 5;
        t.add(popup);
        PdfShape icon = boxShape(PdfShape::Path, QRectF(60, 0, 20, 20));
        icon.annotKey = 5;
        t.add(icon);
        // Selected by hand before the call, so that the undo record has to take in an object
        // outside the group as well.
        t.page.model().shapes[0].selected = true;
        t.page.show();

        QSignalSpy changed(&t.page, &DocPage::currentShapeChanged);
        // Object 2 shares key 5 with the popup at 1, so making it current selects both. The record
        // then holds these two and the already selected object 0, in page order.
        t.page.setCurrentShape(2);
        QCOMPARE(t.page.currentIndex(), 2);
        QVERIFY(t.page.model().shapes[1].selected && t.page.model().shapes[2].selected);
        QCOMPARE(t.page.model().undoRecord.indices, QVector<int>({0, 1, 2}));
        QCOMPARE(changed.count(), 1);
        // Asking for the object that is already current emits no second signal.
        t.page.setCurrentShape(2);
        QCOMPARE(changed.count(), 1);

        t.page.unSelectShapes();
        // With the fields locked the popup cannot be made current: the index stays at -1 and the
        // object unselected.
        t.page.setLockFields(true);
        t.page.setCurrentShape(1);
        QCOMPARE(t.page.currentIndex(), -1);
        QVERIFY(!t.page.model().shapes[1].selected);
    }

    void deletingSelectedObjects_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<int>("current");
        QTest::addColumn<QVector<int>>("recorded");
        QTest::addColumn<int>("currentAfter");
        // Each recorded index is the place of the object at the moment it was removed. Once 1 is
        // gone, object 2 stands at 1, and once that is gone too, object 4 stands at 2. Undo has to
        // put them back in reverse order. The current index stays 2, which is now the former
        // object 5.
        QTest::newRow("1, 2 and 4 of six") << QList<int> {1, 2, 4} << 2 << QVector<int> {1, 1, 2} << 2;
        // With five objects left, index 5 would lie past the end, so the current index drops to 4,
        // the new last object.
        QTest::newRow("the last, current") << QList<int> {5} << 5 << QVector<int> {5} << 4;
        QTest::newRow("nothing chosen") << QList<int> {} << -1 << QVector<int> {} << -1;
    }
    void deletingSelectedObjects()
    {
        QFETCH(QList<int>, chosen);
        QFETCH(int, current);
        QFETCH(QVector<int>, recorded);
        QFETCH(int, currentAfter);
        LoadedPage t;
        fillSix(t);
        // Copied before anything is selected, so it is the state undo has to bring back.
        const QList<PdfShape> before = t.page.model().shapes;
        for (int i : chosen)
            t.page.model().shapes[i].selected = true;
        t.page.setCurrentIndex(current);

        QSignalSpy undoSpy(&t.page, &DocPage::addUndo);
        t.page.deleteAllSelectShapes();
        QCOMPARE(t.page.model().shapes.size(), 6 - chosen.size());
        QCOMPARE(t.page.currentIndex(), currentAfter);
        // One signal goes out for the whole deletion, however many objects it took, and none when
        // nothing was selected.
        QCOMPARE(undoSpy.count(), chosen.isEmpty() ? 0 : 1);
        if (chosen.isEmpty())
            return;
        QCOMPARE(t.page.model().undoStack.last().indices, recorded);

        t.page.undo();
        QCOMPARE(pageDifferences(t.page.model().shapes, before), QStringList());
        // Objects brought back by undo are not selected, although they were when they were
        // deleted.
        for (int i : chosen)
            QVERIFY(!t.page.model().shapes[i].selected);
    }

    void deletingAnAttachmentObject_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("left");
        // Objects: 1 plain image, 2 attachment 7 without a group, 3 image
        // without a group, 4 attachment 8 with group 3, 5 its icon (group 3).
        QTest::newRow("ungrouped: that object alone") << 7 << true << QStringList {"1", "3", "4", "5"};
        // Attachment 8 has key 3, and so has the icon, object 5. Both go, and objects 1 to 3 stay.
        QTest::newRow("grouped: its whole group") << 8 << true << QStringList {"1", "2", "3"};
        QTest::newRow("no such number") << 9 << false << QStringList {"1", "2", "3", "4", "5"};
    }
    void deletingAnAttachmentObject()
    {
        QFETCH(int, number);
        QFETCH(bool, found);
        QFETCH(QStringList, left);
        LoadedPage t;
        FakeAttachments panel;
        t.page.setAttachments(&panel);
        t.add(boxShape(PdfShape::Image, QRectF(100, 100, 20, 20)));
        // Objects without a group must not count as one group: when 7 is deleted, the ungrouped
        // images 1 and 3 have to stay.
        t.add(attachment(7, -1, 10));
        t.add(boxShape(PdfShape::Image, QRectF(200, 100, 20, 20)));
        t.add(attachment(8, 3, 40));
        PdfShape icon = boxShape(PdfShape::Path, QRectF(40, 10, 20, 20));
        icon.annotKey = 3;
        t.add(icon);

        QCOMPARE(t.page.deleteAttachmentShape(number), found);
        // Compares ids, not indices, because the indices behind a deleted object move down.
        QCOMPARE(objectIds(t.page), left);
        // The panel asked for this deletion: it is not told again.
        QVERIFY(panel.removed.isEmpty());
        if (!found)
            return;
        // Undo gives the file back to the panel.
        t.page.undo();
        QCOMPARE(objectIds(t.page), QStringList({"1", "2", "3", "4", "5"}));
        // One number is expected even when undo brings back a group of two: the icon is not an
        // attachment, so the panel does not hear of it.
        QCOMPARE(panel.added, QList<int>({number}));
    }

    // The opposite case to deleteAttachmentShape(): this deletion starts on the page, so the panel
    // has to be told to drop the file. Undo then hands the same number back to it.
    void deletingASelectedAttachmentTellsThePanel()
    {
        LoadedPage t;
        FakeAttachments panel;
        t.page.setAttachments(&panel);
        t.add(attachment(7, -1, 10));
        t.page.selectAllShapes();
        t.page.deleteAllSelectShapes();
        QCOMPARE(panel.removed, QList<int>({7}));
        QVERIFY(t.page.model().shapes.isEmpty());
        t.page.undo();
        QCOMPARE(panel.added, QList<int>({7}));
        QCOMPARE(t.page.model().shapes.size(), 1);
    }

    void restacking_data()
    {
        QTest::addColumn<bool>("toBack");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("order");
        // The current index 2 is the object with id "3". It moves to the start of the list, which
        // is the back, and the others keep their order.
        QTest::newRow("to the back") << true << 2 << QStringList {"3", "1", "2", "4"};
        // Index 1 is the object with id "2"; the front is the end of the list.
        QTest::newRow("to the front") << false << 1 << QStringList {"1", "3", "4", "2"};
        QTest::newRow("already at the back") << true << 0 << QStringList {"1", "2", "3", "4"};
        QTest::newRow("already in front") << false << 3 << QStringList {"1", "2", "3", "4"};
    }
    void restacking()
    {
        QFETCH(bool, toBack);
        QFETCH(int, current);
        QFETCH(QStringList, order);
        LoadedPage t;
        for (int i = 0; i < 4; ++i)
            t.add(boxShape(PdfShape::Image, QRectF(10 * i, 0, 50, 50)));
        t.page.setCurrentShape(current);
        if (toBack)
            t.page.send_to_BackCurrent();
        else
            t.page.bring_to_FrontCurrent();
        QCOMPARE(objectIds(t.page), order);
        // An object already at the wanted end stays where it is, and then no undo step may be
        // pushed, as it would undo nothing.
        const bool moved = order != QStringList({"1", "2", "3", "4"});
        QCOMPARE(t.page.model().undoStack.size(), moved ? 1 : 0);
        if (!moved)
            return;
        // The current index follows the object to its new place: 0 at the back, 3 as the last of
        // four.
        QCOMPARE(t.page.currentIndex(), toBack ? 0 : 3);
        t.page.undo();
        QCOMPARE(objectIds(t.page), QStringList({"1", "2", "3", "4"}));
    }

    void moveShapeByKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("shift");
        // The target lies 110.7 - 100 = 10.7 to the right. The glyphs move by the whole part, 10,
        // while the rectangle takes 110.7 as it is. The 90 x 90 of the target is ignored and the
        // size stays 24 x 13.
        QTest::newRow("text: glyphs by whole pixels, rect exact, size kept")
            << int(PdfShape::Text) << QRectF(110.7, 40, 90, 90) << QRectF(110.7, 40, 24, 13) << 10.0;
        QTest::newRow("path: size kept") << int(PdfShape::Path) << QRectF(110.7, 40, 90, 90)
                                         << QRectF(110.7, 40, 24, 13) << 10.0;
        // An image takes over the whole target rectangle, size included. The shift of 0 is not
        // compared for this kind.
        QTest::newRow("image: moved and resized") << int(PdfShape::Image) << QRectF(110.7, 40, 90, 90)
                                                  << QRectF(110.7, 40, 90, 90) << 0.0;
    }
    void moveShapeByKind()
    {
        QFETCH(int, type);
        QFETCH(QRectF, target);
        QFETCH(QRectF, rect);
        QFETCH(double, shift);
        LoadedPage t;
        // Every row starts from the same object, with both glyphs and a path, and just the type is
        // changed. A difference in the result therefore comes from the type alone.
        PdfShape s = textLines({"abc"}, 100, {50});
        s.type = PdfShape::Type(type);
        QPainterPath p;
        p.addRect(100, 40, 24, 13);
        s.setPath(p);
        t.add(s);
        // The object is named by its id, a string, and not by its index; the first object added
        // has id "1".
        t.page.moveShape(QStringLiteral("1"), target, false);
        const PdfShape& m = t.page.model().shapes[0];
        QCOMPARE(m.rect, rect);
        // Both rectangles have to follow the move and agree here. If one kept the old place, the
        // object would have two positions.
        QCOMPARE(m.unzoomedRect, rect);
        if (type == PdfShape::Text)
            QCOMPARE(m.glyphPositions[0].x, 100 + shift);
        if (type == PdfShape::Path)
            QCOMPARE(m.path().boundingRect().x(), 100 + shift);
        // Moving records nothing by itself.
        QVERIFY(t.page.model().undoStack.isEmpty());
    }

    void turningThePage()
    {
        LoadedPage t;
        t.page.model().marginBox = page_margin_t {10, 20, 600, 770};
        t.add(boxShape(PdfShape::Image, QRectF(10, 20, 30, 40)));
        // A quarter turn swaps the sides of the page, 612 x 792 becoming 792 x 612.
        t.page.rotateObjects(0);
        QCOMPARE(t.page.model().pageWidth, 792.0);
        QCOMPARE(t.page.model().pageHeight, 612.0);
        // The box turns with the page: the old 770 gives 792 - 770 = 22 as the new left, and the
        // old 20 gives 792 - 20 = 772 as the new right.
        QCOMPARE(t.page.model().marginBox.left, 22.0f);
        QCOMPARE(t.page.model().marginBox.right, 772.0f);
        // The old bottom edge was at 20 + 40 = 60, so the new left is 792 - 60 = 732. The old
        // left, 10, becomes the new top, and width and height change places.
        QCOMPARE(t.page.model().shapes[0].unzoomedRect, QRectF(792 - 40 - 20, 10, 40, 30));
        // Direction 2 is the reverse of direction 0: the object is back at its first place and
        // size.
        t.page.rotateObjects(2);
        QCOMPARE(t.page.model().shapes[0].unzoomedRect, QRectF(10, 20, 30, 40));

        const page_margin_t start = t.page.model().marginBox;
        // Direction 1 applied twice gives the starting box again, so it is its own reverse, as a
        // half turn is.
        t.page.rotateObjects(1);
        t.page.rotateObjects(1);
        QCOMPARE(t.page.model().marginBox.left, start.left);
        QCOMPARE(t.page.model().marginBox.bottom, start.bottom);
        QVERIFY(t.page.model().undoStack.isEmpty());
    }

    void insertedObjectsAreOneStep()
    {
        LoadedPage t;
        t.add(boxShape(PdfShape::Image, QRectF(0, 0, 20, 20)));
        // An added object counts as new until the flags are cleared. Without this call the first
        // pushInsertUndo() would record object 0 as an insertion.
        t.page.model().clearNewFlags();
        QSignalSpy undoSpy(&t.page, &DocPage::addUndo);
        t.page.pushInsertUndo();
        QCOMPARE(undoSpy.count(), 1);
        // With nothing new on the page a step is still pushed and signalled, but it is empty.
        QVERIFY(t.page.model().undoStack.last().isEmpty());

        t.add(boxShape(PdfShape::Image, QRectF(30, 0, 20, 20)));
        t.add(boxShape(PdfShape::Image, QRectF(60, 0, 20, 20)));
        t.page.pushInsertUndo();
        // The two objects added since the last call share one step, so a single undo takes both
        // away. Object 0 is not part of it.
        QCOMPARE(t.page.model().undoStack.last().indices, QVector<int>({1, 2}));
        // The inserted objects become the selection, and the object that was there before is left
        // out of it.
        QVERIFY(t.page.model().shapes[1].selected && t.page.model().shapes[2].selected && !t.page.model().shapes[0].selected);
        QVERIFY(t.page.multiSelection());
        t.page.undo();
        QCOMPARE(objectIds(t.page), QStringList({"1"}));
    }

    // ---- text style --------------------------------------------------------

    void styleChangesTheChosenObjects_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("current");
        // Which of the text and the path (both selected) change; whether a
        // step is pushed.
        QTest::addColumn<bool>("textChanges");
        QTest::addColumn<bool>("pathChanges");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("bold") << "bold" << true << true << true << true;
        // Bold and italic need a current object: a selection alone is not enough, so neither
        // object changes and no step is pushed.
        QTest::newRow("bold without a current object") << "bold" << false << false << false << false;
        QTest::newRow("italic without a current object") << "italic" << false << false << false << false;
        QTest::newRow("italic") << "italic" << true << true << true << true;
        QTest::newRow("line width") << "width" << false << true << true << true;
        QTest::newRow("colour: text only") << "colour" << false << true << false << true;
        QTest::newRow("render mode: text only") << "mode" << false << true << false << true;
        QTest::newRow("larger") << "size" << false << true << true << true;
        QTest::newRow("font: text only") << "font" << false << true << false << true;
        // A font index of -1 is refused before anything is recorded, even with objects selected
        // and one current.
        QTest::newRow("font -1: nothing at all") << "font-1" << true << false << false << false;
    }
    void styleChangesTheChosenObjects()
    {
        QFETCH(QString, change);
        QFETCH(bool, current);
        QFETCH(bool, textChanges);
        QFETCH(bool, pathChanges);
        QFETCH(bool, pushed);
        LoadedPage t;
        PdfShape text = textLines({"abc"}, 100, {50});
        // The text starts out bold so that the render mode row has something to clear:
        // setTextMode(1) has to switch it off.
        text.bold = true;
        text.fontIndex = 0;
        text.textMatrix.a = text.textMatrix.d = 12;
        t.add(text);
        t.add(boxShape(PdfShape::Path, QRectF(0, 0, 40, 40)));
        t.add(boxShape(PdfShape::Image, QRectF(200, 200, 40, 40))); // not chosen
        t.page.model().shapes[0].selected = t.page.model().shapes[1].selected = true;
        // The path is made current, not the text. In the bold and italic rows the text has to
        // change all the same, because it is selected.
        if (current)
            t.page.setCurrentIndex(1);
        // Taken after selecting, so the comparisons below see just what the style call did.
        const QList<PdfShape> before = t.page.model().shapes;

        QSignalSpy undoSpy(&t.page, &DocPage::addUndo);
        if (change == "bold")
            t.page.setBold(true);
        else if (change == "italic")
            t.page.setItalic(true);
        else if (change == "width")
            t.page.setLineWidth(2.5);
        else if (change == "colour")
            t.page.setTextColor(Qt::red, Qt::blue);
        else if (change == "mode")
            t.page.setTextMode(1);
        else if (change == "size")
            t.page.changeFontSize(1);
        else if (change == "font")
            t.page.setFont(nullptr, 3);
        else
            t.page.setFont(nullptr, -1);

        // An empty list of differences means the object is unchanged, so each side is true when
        // the object changed.
        QCOMPARE(!shapeDifferences(t.page.model().shapes[0], before[0]).isEmpty(), textChanges);
        QCOMPARE(!shapeDifferences(t.page.model().shapes[1], before[1]).isEmpty(), pathChanges);
        QCOMPARE(shapeDifferences(t.page.model().shapes[2], before[2]), QStringList());
        QCOMPARE(undoSpy.count(), pushed ? 1 : 0);
        if (change == "mode")
            QVERIFY(!t.page.model().shapes[0].bold);
        if (!pushed)
            return;
        t.page.undo();
        QCOMPARE(pageDifferences(t.page.model().shapes, before), QStringList());
    }

    void styleStepsLeaveOutWhatTheyDoNotChange()
    {
        LoadedPage t;
        PdfShape a = textLines({"abc"}, 100, {50});
        a.fontIndex = 2;
        PdfShape b = textLines({"def"}, 100, {80});
        b.fontIndex = 1;
        t.add(a);
        t.add(b);
        t.page.selectAllShapes();
        t.page.setFont(nullptr, 2);
        // Object 0 already has font 2, so the step holds object 1 alone, which goes from font 1 to
        // 2.
        QCOMPARE(t.page.model().undoStack.last().indices, QVector<int>({1}));

        // Nothing chosen: an empty step, undone without effect.
        t.page.unSelectShapes();
        const QList<PdfShape> before = t.page.model().shapes;
        t.page.setFont(nullptr, 5);
        // A valid font with nothing chosen still pushes a step, unlike a font of -1, which pushes
        // none.
        QVERIFY(t.page.model().undoStack.last().isEmpty());
        t.page.undo();
        QCOMPARE(pageDifferences(t.page.model().shapes, before), QStringList());
        // Undoing an empty step leaves nothing to redo, so it does not appear on the redo stack.
        QVERIFY(t.page.model().redoStack.isEmpty());
    }

    void eachEditStartsFromAnEmptyRecord()
    {
        // A drag of A, then B made current (its move record prepared) and
        // restyled: undoing the restyle must leave A where it was dragged.
        LoadedPage t;
        t.add(boxShape(PdfShape::Image, QRectF(10, 10, 40, 40)));
        t.add(boxShape(PdfShape::Image, QRectF(100, 10, 40, 40)));
        drag(t.page, QPoint(20, 20), QPoint(30, 60));
        // The drag runs by (10, 40), which takes the corner from (10, 10) to (20, 50).
        QCOMPARE(t.page.model().shapes[0].rect, QRectF(20, 50, 40, 40));
        click(t.page, QPoint(110, 20));
        // The click prepares a record for B alone. If A's entry from the drag were still in it,
        // the size would be 2, and undoing the restyle would move A as well.
        QCOMPARE(t.page.model().undoRecord.size(), 1);
        t.page.setLineWidth(4);
        t.page.undo();
        QCOMPARE(t.page.model().shapes[0].rect, QRectF(20, 50, 40, 40));
        // The first undo takes back the line width, from 4 to the 0.3 the object had before, and
        // leaves the drag alone.
        QCOMPARE(t.page.model().shapes[1].lineWidth, 0.3);
        // The drag is a step of its own below the restyle, so it takes this second undo to bring A
        // back.
        t.page.undo();
        QCOMPARE(t.page.model().shapes[0].rect, QRectF(10, 10, 40, 40));
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included below
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestDocPageSelection)
#include "tst_docpage_selection.moc"
