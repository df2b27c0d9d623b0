// Object ids and the page's undo and redo records.

#include "DocPage.h"
#include "PageNeighbours.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Every object is 10 x 10, so callers that step x by 20 get objects that do not overlap.
PdfShape box(double x, double y = 0)
{
    return PdfShape(PdfShape::Path, Qt::black, QString(), QRectF(x, y, 10, 10));
}

// The ids come in list order, so comparing two results checks the stacking order as well as which
// objects are present.
QStringList ids(const DocPage& page)
{
    QStringList out;
    for (const PdfShape& s : page.model().shapes)
        out << s.objectId;
    return out;
}

// Deletes the objects at the given positions (taken at the moment of each
// removal) and pushes the step.
void deleteAt(DocPage& page, const QList<int>& positions)
{
    // One record takes all the removals, so a single undo has to bring every object back.
    page_undo_t record;
    for (int p : positions) {
        // The object must be recorded before it is removed: afterwards position p belongs to the
        // next object, or to none.
        record.append(p, page.model().shapes[p], false);
        page.model().shapes.removeAt(p);
    }
    page.pushUndoRecord(record);
}

// Notes the size text and object number of each registration, so a test can see what the page
// passed on and how often.
class FakeAttachments : public AttachmentsPanel {
public:
    QStringList sizes;
    QList<int> numbers;
    void addAttachment(const QString&, const QString&, const QString&, const QString& sizeText,
                       const QByteArray&, bool, int objectNumber) override
    {
        sizes << sizeText;
        numbers << objectNumber;
    }
    void removeAttachment(int) override {}
};

} // namespace

// Each test builds its own page without a view. Edits follow one pattern: append to a record,
// change the list, push the record. For a change or deletion the append comes first, because it
// has to hold the old state; for an insertion it comes after, once the object exists.
class TestDocPageRecords : public QObject {
    Q_OBJECT
private slots:
    void idsCountUpAndAreNeverReused()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        PdfShape a = box(0), b = box(20);
        QCOMPARE(page.addShape(a, false), QStringLiteral("1"));
        QCOMPARE(page.addShape(b, true), QStringLiteral("2"));
        QCOMPARE(page.currentIndex(), 1);
        // Empties the list behind the page's back: the next id is still 3, so it cannot be derived
        // from the objects present.
        page.model().shapes.clear();
        PdfShape c = box(40);
        QCOMPARE(page.addShape(c, false), QStringLiteral("3"));
        page.clearPage();
        PdfShape d = box(60);
        QCOMPARE(page.addShape(d, false), QStringLiteral("4"));
        QCOMPARE(page.model().findShapeById(QStringLiteral("4")), 0);
        QCOMPARE(page.model().findShapeById(QStringLiteral("1")), -1);
    }

    void uniqueNamesAndGroupKeys()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        QCOMPARE(page.model().uniqueObjectName(QStringLiteral("Text")), QStringLiteral("Text"));
        QCOMPARE(page.nextListKey(), 1);
        PdfShape t = box(0), t1 = box(10);
        t.objectId = QStringLiteral("Text");
        t1.objectId = QStringLiteral("Text1");
        t1.annotKey = 7;
        // Appended straight to the list, bypassing addShape and its numbering, so the ids are the
        // ones set above.
        page.model().shapes << t << t1;
        QCOMPARE(page.model().uniqueObjectName(QStringLiteral("Text")), QStringLiteral("Text2"));
        // One above the 7 that t1 carries, not a count of the two objects.
        QCOMPARE(page.nextListKey(), 8);
    }

    void undoDeletion_data()
    {
        QTest::addColumn<QList<int>>("positions");
        // Positions are taken at each removal: {1, 1, 2} removes the objects
        // first at 1, 2 and 4.
        QTest::newRow("at 1") << QList<int> {1};
        QTest::newRow("at 2") << QList<int> {2};
        QTest::newRow("at 4") << QList<int> {4};
        // With ids 1 to 6 this removes 2, 3 and 5 and leaves 1, 4, 6. Undo has to reinsert in
        // reverse, 5 at 2, 3 at 1, then 2 at 1; going forwards would put 3 before 2.
        QTest::newRow("at 1, 2 and 4") << QList<int> {1, 1, 2};
    }
    void undoDeletion()
    {
        QFETCH(QList<int>, positions);
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        page.model().pageId = 9;
        for (int i = 0; i < 6; ++i) {
            PdfShape s = box(i * 20);
            page.addShape(s, false);
        }
        const QStringList before = ids(page);
        // Everything is selected before the deletion, so after the undo the unselected objects are
        // exactly the restored ones: three for the last row.
        for (PdfShape& s : page.model().shapes)
            s.selected = true;

        // The spies start after the page is filled, so they count only what the deletion and its
        // undo emit.
        QSignalSpy undoSpy(&page, &DocPage::addUndo);
        QSignalSpy redoSpy(&page, &DocPage::addRedo);
        deleteAt(page, positions);
        QCOMPARE(undoSpy.count(), 1);
        // The signal carries the page id, set to 9 above.
        QCOMPARE(undoSpy.first().first().toInt(), 9);
        QCOMPARE(page.model().shapes.size(), 6 - positions.size());
        const QStringList afterDelete = ids(page);

        page.undo();
        QCOMPARE(ids(page), before);
        int unselected = 0;
        for (const PdfShape& s : page.model().shapes)
            unselected += s.selected ? 0 : 1;
        QCOMPARE(unselected, positions.size());
        // The undone deletion can be redone: redo deletes the same objects again.
        QCOMPARE(page.model().redoStack.size(), 1);
        QCOMPARE(redoSpy.count(), 1);
        page.redo();
        QCOMPARE(ids(page), afterDelete);
    }

    void undoAndRedoOfAnInsertion()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        for (int i = 0; i < 3; ++i) {
            PdfShape s = box(i * 20);
            page.addShape(s, false);
        }
        PdfShape added = box(100);
        page.addShape(added, false);
        page_undo_t record;
        // True marks an insertion: undo takes the object out, where a false entry puts the
        // recorded state back.
        record.append(3, page.model().shapes[3], true);
        page.pushUndoRecord(record);

        page.undo();
        QCOMPARE(ids(page), QStringList({"1", "2", "3"}));
        QCOMPARE(page.model().redoStack.size(), 1);
        page.redo();
        QCOMPARE(ids(page), QStringList({"1", "2", "3", "4"}));
        // A second undo works only if redo has put the step back on the undo stack.
        page.undo();
        QCOMPARE(ids(page), QStringList({"1", "2", "3"}));
    }

    void newEditDropsRedoSteps()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        PdfShape s = box(0);
        page.addShape(s, false);

        // Move the object, undo the move: one redo step exists.
        page_undo_t move;
        // The object stays on the page here, so undoing this false entry returns its old state
        // instead of inserting a second copy.
        move.append(0, page.model().shapes[0], false);
        page.model().shapes[0].setRect(QRectF(50, 50, 10, 10));
        page.pushUndoRecord(move);
        page.undo();
        QCOMPARE(page.model().redoStack.size(), 1);

        // A new edit on the restored object: the old redo step would put
        // the first move back over it.
        QSignalSpy dropped(&page, &DocPage::redoDropped);
        page_undo_t recolour;
        recolour.append(0, page.model().shapes[0], false);
        page.model().shapes[0].setRect(QRectF(5, 5, 30, 30));
        page.pushUndoRecord(recolour);
        QVERIFY(page.model().redoStack.isEmpty());
        QCOMPARE(dropped.count(), 1);
        // With the redo stack empty this must leave the new rectangle alone.
        page.redo();
        QCOMPARE(page.model().shapes[0].rect, QRectF(5, 5, 30, 30));
    }

    void undoRestoresAtTheCurrentZoomAndOldStackingPlace()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        for (int i = 0; i < 3; ++i) {
            PdfShape s = box(i * 20, 10);
            page.addShape(s, false);
        }
        page_undo_t record;
        // Recorded at zoom 1, position 0, with the rectangle (0, 10, 10, 10).
        record.append(0, page.model().shapes[0], false);
        page.pushUndoRecord(record);
        // Restack the recorded object to the top and zoom the page.
        page.model().shapes.move(0, 2);
        page.setZoom(2.0, false);

        page.undo();
        QCOMPARE(ids(page), QStringList({"1", "2", "3"}));
        // Rectangles in the model are in zoomed units, so the recorded one comes back doubled: y
        // 10 becomes 20 and each side 20.
        QCOMPARE(page.model().shapes[0].rect, QRectF(0, 20, 20, 20));
    }

    void undoOfAnEmptyStepOrStackDoesNothing()
    {
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        QSignalSpy reload(&page, &DocPage::reloadDoc);
        page.undo();
        QCOMPARE(reload.count(), 0);
        page.pushUndoRecord(page_undo_t());
        page.undo();
        // The empty step is still taken off the stack and reloads the document once, but leaves no
        // redo step; an empty stack does not even reload.
        QCOMPARE(reload.count(), 1);
        QVERIFY(page.model().redoStack.isEmpty());
    }

    void undoOfADeletedAttachmentRegistersItAgain_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("sizeText");
        QTest::newRow("empty") << 0 << "0 KB";
        QTest::newRow("100 bytes") << 100 << "1 KB";
        // Sizes are whole units of 1024 bytes, rounded down: 3000 / 1024 is 2.9, shown as 2. The
        // 100-byte row shows that a file with content never reads 0 KB.
        QTest::newRow("3000 bytes") << 3000 << "2 KB";
    }
    void undoOfADeletedAttachmentRegistersItAgain()
    {
        QFETCH(int, bytes);
        QFETCH(QString, sizeText);
        // Declared before the page, so it is destroyed after the page that was given its address.
        FakeAttachments panel;
        DocPage page(nullptr, 612, 792, QString(), nullptr);
        page.setAttachments(&panel);
        PdfShape attach(PdfShape::Attach, Qt::black, QString(), QRectF(0, 0, 20, 20));
        attach.props->fileData = QByteArray(bytes, 'x');
        attach.props->alignment = 5;
        page.addShape(attach, false);
        deleteAt(page, {0});
        page.undo();
        // Exactly one entry: adding the object registered nothing, only the undo did.
        QCOMPARE(panel.sizes, QStringList({sizeText}));
        // The object number handed to the panel is the value stored in alignment.
        QCOMPARE(panel.numbers, QList<int>({5}));
    }
};

QTEST_MAIN(TestDocPageRecords)
#include "tst_docpage_records.moc"
