// Copy, cut and paste on a page: the system clipboard's text and pictures,
// pasted objects with fresh ids and annotation keys as one undo step, and
// what the page refuses to paste.

#include "DocPage.h"
#include "PageEditing.h"
#include "QPDFTextWidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

// These tests fill the clipboard, or a list of objects handed over by pointer, then run copy or
// paste on a loaded page and check what reaches the model, the clipboard, the signals and the undo
// stack. The tests of the system clipboard hand pasteFromClipboard an empty list, which makes the
// page turn to the clipboard for a picture or text. Where a paste adds objects, undo has to take
// the whole paste away in a single step.
class TestDocPageClipboard : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. The clipboard outlives a
    // test, and emptyClipboardIsReported relies on finding nothing in it.
    void init() { QGuiApplication::clipboard()->clear(); }

    void copyPutsTextOrPicture_data()
    {
        QTest::addColumn<bool>("textSelected");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("image");
        // Objects: 0 a text "abc", 1 an image, 2 a path.
        QTest::newRow("selected text wins over the current image") << true << 1 << "bc" << false;
        QTest::newRow("current text") << false << 0 << "abc" << false;
        QTest::newRow("current image") << false << 1 << QString() << true;
        // Expecting "before" means the copy must leave the clipboard as it was; emptying it would
        // fail the row too.
        QTest::newRow("current path: nothing") << false << 2 << "before" << false;
        QTest::newRow("nothing current: nothing") << false << -1 << "before" << false;
    }
    void copyPutsTextOrPicture()
    {
        QFETCH(bool, textSelected);
        QFETCH(int, current);
        QFETCH(QString, text);
        QFETCH(bool, image);
        LoadedPage t;
        t.add(textLines({"abc"}, 10, {20}));
        PdfShape picture = boxShape(PdfShape::Image, QRectF(50, 50, 4, 4));
        picture.setImage(QImage(4, 4, QImage::Format_RGB32));
        picture.image.fill(Qt::green);
        t.add(picture);
        t.add(boxShape(PdfShape::Path, QRectF(100, 100, 10, 10)));
        t.page.setCurrentIndex(current);
        // The selection is set directly, text and rectangle, so the row does not depend on how a
        // mouse drag picks letters.
        if (textSelected) {
            t.page.setTextSelection(QStringLiteral("bc"), {QRect(18, 10, 16, 10)});
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        QSignalSpy copied(&t.page, &DocPage::isCopyToClipboard);
        t.page.copyToClipboard();
        // The signal comes once in each row, even where there was nothing to copy.
        QCOMPARE(copied.count(), 1);
        if (image) {
            QCOMPARE(QGuiApplication::clipboard()->image().pixelColor(0, 0), QColor(Qt::green));
        } else {
            QCOMPARE(QGuiApplication::clipboard()->text(), text);
        }
    }

    void pastedObjectsGetFreshIdsAndKeys()
    {
        LoadedPage t;
        PdfShape mine = boxShape(PdfShape::Popup, QRectF(0, 0, 10, 10));
        mine.annotKey = 6;
        t.add(mine);
        QList<PdfShape> clip;
        // The two objects with key 4 form one group and must share a new key after the paste,
        // while 9 gets another. Both new keys lie above 6, the key already on the page, and -1, no
        // group, stays -1.
        for (int key : {4, 4, 9, -1}) {
            // clip.size() grows with each round, so the boxes start at x = 0, 20, 40 and 60. The
            // third one becomes s[3] on the page, which is why x = 40 is expected there.
            PdfShape s = boxShape(PdfShape::Path, QRectF(20 * clip.size(), 50, 10, 10));
            s.annotKey = key;
            // The copies all carry the same id, so keeping it would give four objects one name.
            // The page holds "1", and the paste numbers on from 2 to 5.
            s.objectId = QStringLiteral("7");
            clip << s;
        }
        const QList<PdfShape> before = t.page.model().shapes;

        QSignalSpy undoSpy(&t.page, &DocPage::addUndo);
        t.page.pasteFromClipboard(&clip);
        QCOMPARE(objectIds(t.page), QStringList({"1", "2", "3", "4", "5"}));
        // This refers to the page's live list, so it is read only before undo changes that list.
        const QList<PdfShape>& s = t.page.model().shapes;
        QVERIFY(s[1].annotKey > 6);
        QCOMPARE(s[2].annotKey, s[1].annotKey);
        QVERIFY(s[3].annotKey > 6);
        QVERIFY(s[3].annotKey != s[1].annotKey);
        QCOMPARE(s[4].annotKey, -1);
        for (int i = 1; i <= 4; ++i)
            QVERIFY(s[i].selected);
        // The last pasted object becomes the current one, with all four selected.
        QCOMPARE(t.page.currentIndex(), 4);
        QCOMPARE(s[3].rect, QRectF(40, 50, 10, 10));
        QCOMPARE(undoSpy.count(), 1);

        t.page.undo();
        QCOMPARE(pageDifferences(t.page.model().shapes, before), QStringList());
        t.page.redo();
        QCOMPARE(objectIds(t.page), QStringList({"1", "2", "3", "4", "5"}));
    }

    void pastedPictureIsOneStep()
    {
        LoadedPage t;
        t.add(boxShape(PdfShape::Path, QRectF(0, 0, 10, 10)));
        QImage picture(30, 20, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
        // The click on an empty spot sets where the picture goes: its top left corner lands at
        // (200, 300), its size is 30 by 20.
        press(t.page, QPoint(200, 300));
        release(t.page, QPoint(200, 300));

        QSignalSpy undoSpy(&t.page, &DocPage::addUndo);
        QList<PdfShape> none;
        t.page.pasteFromClipboard(&none);
        QCOMPARE(t.page.model().shapes.size(), 2);
        QCOMPARE(t.page.model().shapes[1].type, PdfShape::Image);
        QCOMPARE(t.page.model().shapes[1].rect, QRectF(200, 300, 30, 20));
        QCOMPARE(undoSpy.count(), 1);
        t.page.undo();
        QCOMPARE(objectIds(t.page), QStringList({"1"}));
    }

    void unreadablePictureAddsNothing()
    {
        LoadedPage t;
        // Image data that is no picture at all.
        auto* data = new QMimeData;
        // hasImage() goes by the format on offer, not by whether the data converts to a picture,
        // so a string stored as image data passes it.
        data->setImageData(QVariant(QStringLiteral("not a picture")));
        QGuiApplication::clipboard()->setMimeData(data);
        // Without image data on offer the paste would take another branch, and the test would not
        // reach the failing conversion.
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());

        QSignalSpy messages(&t.page, &DocPage::ShowMessage);
        QList<PdfShape> none;
        t.page.pasteFromClipboard(&none);
        QVERIFY(t.page.model().shapes.isEmpty());
        QVERIFY(t.page.model().undoStack.isEmpty());
        QCOMPARE(messages.count(), 1);
        // The message is compared letter by letter, so a change of its wording in the page has to
        // be made here too.
        QCOMPARE(messages.first().first().toString(), QStringLiteral("The clipboard doesn't contain an data"));
    }

    void textGoesToTheTextEditorRoad_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("html");
        QTest::newRow("plain text") << false << false;
        QTest::newRow("html") << false << true;
        QTest::newRow("html while editing in place: the editor's") << true << true;
    }
    void textGoesToTheTextEditorRoad()
    {
        QFETCH(bool, editing);
        QFETCH(bool, html);
        LoadedPage t;
        auto* data = new QMimeData;
        if (html)
            data->setHtml(QStringLiteral("<b>bold</b>"));
        // With html set as well, the clipboard offers both formats, and the page must still send
        // the plain text.
        data->setText(QStringLiteral("bold"));
        // The clipboard takes ownership of the data, so the test does not delete it.
        QGuiApplication::clipboard()->setMimeData(data);
        QPDFTextWidget editor(&t.page);
        if (editing) {
            t.page.setTextEditor(&editor, 0);
        }
        QSignalSpy texts(&t.page, &DocPage::addClipboardText);
        QList<PdfShape> none;
        t.page.pasteFromClipboard(&none);
        QCOMPARE(texts.count(), editing ? 0 : 1);
        if (!editing)
            QCOMPARE(texts.first().first().toString(), QStringLiteral("bold"));
        // The editor is a local declared after the page and goes first, so the page must let go of
        // it before the function ends.
        t.page.setTextEditor(nullptr, -1);
    }

    void emptyClipboardIsReported()
    {
        LoadedPage t;
        QSignalSpy messages(&t.page, &DocPage::ShowMessage);
        QList<PdfShape> none;
        t.page.pasteFromClipboard(&none);
        QCOMPARE(messages.count(), 1);
        QVERIFY(t.page.model().shapes.isEmpty());
    }
};

// The macro supplies main() with the application object that widgets and the clipboard need.
QTEST_MAIN(TestDocPageClipboard)
#include "tst_docpage_clipboard.moc"
