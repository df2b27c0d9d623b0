// The sticky-note pop-up as the page opens it: made through the window
// maker the main window registers, filled from the note, and applying what
// the user does to the note: OK in the note properties dialog is one undo
// step, as Escape there is, and the close button hands the typed
// text to the note and disposes of the pop-up.

#include "CLabel.h"
#include "DialogNotes.h"
#include "DocPage.h"
#include "StickyNoteDlg.h"
#include "ui_DialogNotes.h"
#include "ui_StickyNoteDlg.h"

#include "hang_bound.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// The last pop-up made.
QPointer<StickyNoteDlg> g_lastPopup;

NoteWindow* makeStickyNote(QWidget* parent)
{
    g_lastPopup = new StickyNoteDlg(parent);
    return g_lastPopup;
}

struct Page {
    DocPage page {nullptr, 612, 792, QString(), nullptr};
    Page()
    {
        setNoteWindowFactory(makeStickyNote);
        page.model().loaded = true;
        page.resize(612, 792);
        // Shown, so that closing a pop-up hides it (and reports it).
        page.show();
    }
    ~Page() { setNoteWindowFactory(nullptr); }
    StickyNoteDlg* popup() const
    {
        return page.noteEditorCount() == 1 ? g_lastPopup.data() : nullptr;
    }
};

} // namespace

class NoteWindowOnPageTest : public QObject {
    Q_OBJECT
private slots:
    void opensFilledFromTheNote()
    {
        Page t;
        t.page.addStickyNote(100, 100);
        StickyNoteDlg* popup = t.popup();
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->shapeName(), t.page.model().shapes[0].objectId);
        QVERIFY(popup->subjectLabel()->text().contains(QStringLiteral("Sticky Note")));
        QVERIFY(popup->authorLabel()->text().contains(t.page.model().shapes[0].props->author));
        QVERIFY(popup->styleSheet().contains(QStringLiteral("rgba(255, 255, 0, 153")));
    }

    // A new note's pop-up takes the keyboard: what is typed next is the
    // note's text.
    void newNoteTakesTheKeyboard()
    {
        Page t;
        t.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&t.page, kHangMs));
        t.page.setFocus();
        t.page.addStickyNote(100, 100);
        StickyNoteDlg* popup = t.popup();
        QVERIFY(popup);
        QCOMPARE(QApplication::focusWidget(), popup->ui->plainTextEdit);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hi"));
        QCOMPARE(popup->ui->plainTextEdit->toPlainText(), QStringLiteral("hi"));
    }

    void optionsDialogEndings_data()
    {
        QTest::addColumn<bool>("ok");   // else Escape
        QTest::newRow("OK: one step") << true;
        QTest::newRow("Escape: one step as well") << false;
    }
    void optionsDialogEndings()
    {
        QFETCH(bool, ok);
        Page t;
        t.page.addStickyNote(100, 100);
        StickyNoteDlg* popup = t.popup();
        QVERIFY(popup);
        const int steps = int(t.page.model().undoStack.size());
        bool sawDialog = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<DialogNotes*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            sawDialog = true;
            dialog->ui->text->setPlainText(QStringLiteral("from the dialog"));
            dialog->ui->Opacity->setValue(25);
            if (ok)
                QTest::mouseClick(dialog->ui->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            else
                QTest::keyClick(dialog->ui->text, Qt::Key_Escape);
        });
        QTest::mouseClick(popup->optionsLabel(), Qt::LeftButton);
        QVERIFY(sawDialog);

        const pdf_field_prop_t& r = *std::as_const(t.page.model().shapes[0]).props;
        QCOMPARE(t.page.model().undoStack.size(), steps + 1);
        QCOMPARE(r.caption, QStringLiteral("from the dialog"));
        QCOMPARE(r.opacity, 0.25);
        QVERIFY(popup->isVisible());
        // One undo takes the dialog's values back; the pop-up, which holds
        // just those values, closes first without a step of its own.
        t.page.undo();
        QCOMPARE(t.page.model().shapes[0].props->caption, QString());
        QCOMPARE(t.page.model().shapes[0].props->opacity, 0.6);
        QVERIFY((t.page.noteEditorCount() == 0));
    }

    void closeButtonHandsOverTheText()
    {
        Page t;
        t.page.addStickyNote(100, 100);
        QPointer<StickyNoteDlg> popup = t.popup();
        QVERIFY(popup);
        popup->ui->plainTextEdit->setPlainText(QStringLiteral("typed in place"));
        const int steps = int(t.page.model().undoStack.size());
        QTest::mouseClick(popup->ui->tb_close, Qt::LeftButton);
        QCOMPARE(t.page.model().shapes[0].props->caption, QStringLiteral("typed in place"));
        // Applied on the click and again as the window closes: one step.
        QCOMPARE(t.page.model().undoStack.size(), steps + 1);
        QVERIFY(!t.page.model().shapes[0].noteOpen);
        QVERIFY((t.page.noteEditorCount() == 0));
        QVERIFY(t.page.arrowShapeName().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!popup);
    }
};

QTEST_MAIN(NoteWindowOnPageTest)
#include "tst_note_window_on_page.moc"
