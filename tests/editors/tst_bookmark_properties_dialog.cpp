// The bookmark properties dialog: a new bookmark's first action, each
// control writes its field, Cancel hands back the record as it came, the
// page follows the last "GoTo" action, and actions edited here keep what the
// dialog cannot offer.

#include "BookmarksDialogProp.h"
#include "EditActionForm.h"
#include "QtColorComboBox.h"
#include "RecordDiff.h"
#include "ui_BookmarksDialogProp.h"
#include "ui_EditActionForm.h"

#include <QPushButton>
#include <QtTest>

#include <functional>

using Change = std::function<void(BookmarksDialogProp&)>;
// Drives BookmarksDialogProp widget by widget and compares the record it hands back with the one
// it was given. A test loads a record with setBookmark or setNewBookmark, works the controls
// through dialog.ui, and reads the outcome with bookmark(), usually after press() has clicked OK
// or Cancel. Where an action is added or edited, runActionEditor must be set first: its lambda
// fills in the EditActionForm and clicks OK there, so no nested dialog waits for a user. Change is
// registered as a metatype so that table rows can carry such steps as functions.
Q_DECLARE_METATYPE(Change)

namespace {

// The page and the only "GoTo" action agree on 3, so a page worked out again from the actions
// would not show up as a change here; the odd row below sets them apart.
pdf_bookmarks bookmark()
{
    pdf_bookmarks b;
    b.level = 2;
    b.title = QStringLiteral("Chapter");
    b.red = 0;
    b.green = 0;
    b.blue = 255;
    b.page = 3;
    b.style = 2;
    pdf_action_t go;
    // The same index a new bookmark's first action has. Tests that append hideAction(1) rely on
    // the two indexes being different.
    go.index = -1;
    go.kind = QStringLiteral("GoTo");
    go.trigger = QStringLiteral("A");
    go.page = 3;
    b.actions = {go};
    return b;
}

pdf_action_t hideAction(int index)
{
    pdf_action_t a;
    a.index = index;
    a.kind = QStringLiteral("Hide");
    a.trigger = QStringLiteral("A");
    a.hide = true;
    a.fields = {QStringLiteral("name"), QStringLiteral("agree")};
    return a;
}

void press(BookmarksDialogProp& dialog, QDialogButtonBox::StandardButton which)
{
    dialog.ui->buttonBox->button(which)->click();
}

// Adds a "GoTo" action to that page through the editor.
void addGoTo(BookmarksDialogProp& dialog, int page)
{
    // The page is captured by value because the lambda stays in the dialog after this function has
    // returned.
    dialog.runActionEditor = [page](EditActionForm& editor) {
        editor.ui->spinBox_pageNo->setValue(page);
        editor.ui->buttonBox->button(QDialogButtonBox::Ok)->click();
        return editor.result();
    };
    dialog.ui->comboBox_action->setCurrentIndex(0);
    dialog.ui->pushButton_addAction->click();
}

void selectRow(BookmarksDialogProp& dialog, QTreeWidgetItem* row)
{
    dialog.ui->treeWidget_action->setCurrentItem(row);
    // setCurrentItem does not emit itemClicked, which Qt sends only for a real click, so both are
    // needed: one moves the current row, the other lets the dialog react to the click.
    emit dialog.ui->treeWidget_action->itemClicked(row, 0);
}

} // namespace

class BookmarkPropertiesDialog : public QObject {
    Q_OBJECT
private slots:
    void newBookmark();
    void eachControlWritesItsField_data();
    void eachControlWritesItsField();
    void pageFollowsLastGoTo();
    void deletingTriggerRowDeletesItsActions();
    void editedActionKeepsItsFields();
    void tabSizes();
};

void BookmarkPropertiesDialog::newBookmark()
{
    pdf_bookmarks fresh;
    fresh.level = -1;
    fresh.title = QStringLiteral("untitled");
    fresh.page = -1;
    BookmarksDialogProp dialog;
    dialog.setNewBookmark(fresh);
    // The whole title is selected, so the first key typed replaces "untitled".
    QCOMPARE(dialog.ui->lineEdit->selectedText(), QStringLiteral("untitled"));
    QTreeWidgetItem* trigger = dialog.ui->treeWidget_action->topLevelItem(0);
    QCOMPARE(trigger->text(0), QStringLiteral("Mouse Up"));
    QCOMPARE(trigger->childCount(), 1);
    QCOMPARE(trigger->child(0)->text(0), QStringLiteral("Goto a Page View"));
    QCOMPARE(dialog.colorBox()->currentColor(), QColor(Qt::black));
    QCOMPARE(dialog.ui->comboBox->currentIndex(), 0);

    // A later action gets index 1: the first one keeps -1.
    addGoTo(dialog, 5);
    press(dialog, QDialogButtonBox::Ok);
    const pdf_bookmarks made = dialog.bookmark();
    QCOMPARE(made.actions.size(), 2);
    QCOMPARE(made.actions[0].index, -1);
    // The first action goes to page 1 although the record came with page -1. The second one, to
    // page 5, is the last "GoTo" and therefore decides made.page.
    QCOMPARE(made.actions[0].page, 1);
    QCOMPARE(made.actions[1].index, 1);
    QCOMPARE(made.page, 5);

    // Cancel: the record as it came, without the first action.
    BookmarksDialogProp cancelled;
    cancelled.setNewBookmark(fresh);
    press(cancelled, QDialogButtonBox::Cancel);
    QCOMPARE(differingFields(cancelled.bookmark(), fresh), QStringList());
}

void BookmarkPropertiesDialog::eachControlWritesItsField_data()
{
    QTest::addColumn<pdf_bookmarks>("before");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("changed");
    const pdf_bookmarks b = bookmark();
    QTest::newRow("title") << b << Change([](BookmarksDialogProp& d) {
        // Without the selection the typed text would be added to "Chapter" instead of replacing
        // it.
        d.ui->lineEdit->selectAll();
        QTest::keyClicks(d.ui->lineEdit, "Preface");
    }) << QStringList{"title"};
    QTest::newRow("style") << b << Change([](BookmarksDialogProp& d) { d.ui->comboBox->setCurrentIndex(3); })
                           << QStringList{"style"};
    QTest::newRow("colour chosen") << b << Change([](BookmarksDialogProp& d) {
        d.colorBox()->setCurrentColor(Qt::darkGreen);
        // Setting the colour from code does not emit activated, so the user's choice is signalled
        // by hand; the cast names QComboBox's own signal. Dark green is (0, 128, 0) against the
        // record's (0, 0, 255), which is why red is missing from the expected list.
        emit static_cast<QComboBox*>(d.colorBox())->activated(d.colorBox()->currentIndex());
    }) << QStringList{"green", "blue"};
    // Passing over entries of the open list, then Escape, stores nothing.
    QTest::newRow("colour hovered") << b << Change([](BookmarksDialogProp& d) {
        emit static_cast<QComboBox*>(d.colorBox())->highlighted(2);
        emit static_cast<QComboBox*>(d.colorBox())->highlighted(5);
    }) << QStringList();
    // Showing a record writes nothing into it, also where the style list or
    // the colour box cannot show its value.
    pdf_bookmarks odd = b;
    odd.style = 7;
    odd.red = 300;
    // Disagrees with the "GoTo" action's page 3. Were the page recomputed on loading or on OK, it
    // would turn into 3 and the row would fail.
    odd.page = 9;
    QTest::newRow("odd values shown") << odd << Change([](BookmarksDialogProp&) {}) << QStringList();
}

void BookmarkPropertiesDialog::eachControlWritesItsField()
{
    QFETCH(pdf_bookmarks, before);
    QFETCH(Change, change);
    QFETCH(QStringList, changed);
    {
        // The block ends this dialog before the Cancel half starts, so the second one begins from
        // the untouched record.
        BookmarksDialogProp dialog;
        dialog.setBookmark(before);
        change(dialog);
        press(dialog, QDialogButtonBox::Ok);
        QCOMPARE(differingFields(before, dialog.bookmark()), changed);
    }
    // The same change, cancelled, hands back the record as it came.
    BookmarksDialogProp dialog;
    dialog.setBookmark(before);
    change(dialog);
    press(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(differingFields(before, dialog.bookmark()), QStringList());
}

void BookmarkPropertiesDialog::pageFollowsLastGoTo()
{
    pdf_bookmarks b = bookmark();
    // With no action and page -1 at the start, any page seen later must come from the actions
    // added below.
    b.actions.clear();
    b.page = -1;
    BookmarksDialogProp dialog;
    dialog.setBookmark(b);
    addGoTo(dialog, 3);
    addGoTo(dialog, 7);
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.bookmark().page, 7);
    QTreeWidgetItem* trigger = dialog.ui->treeWidget_action->topLevelItem(0);
    QCOMPARE(trigger->childCount(), 2);
    selectRow(dialog, trigger->child(1));
    dialog.ui->pushButton_action_delete->click();
    // Deleting the action to page 7 leaves the one to page 3 as the last "GoTo", and the record
    // follows without another OK. Once that is gone too, the page falls back to -1.
    QCOMPARE(dialog.bookmark().page, 3);
    // The row is looked up again, so the test does not depend on the old items outliving the
    // delete.
    selectRow(dialog, dialog.ui->treeWidget_action->topLevelItem(0)->child(0));
    dialog.ui->pushButton_action_delete->click();
    QCOMPARE(dialog.bookmark().page, -1);
    QCOMPARE(dialog.ui->treeWidget_action->topLevelItemCount(), 0);
    QVERIFY(!dialog.ui->pushButton_action_edit->isEnabled());
}

void BookmarkPropertiesDialog::deletingTriggerRowDeletesItsActions()
{
    pdf_bookmarks b = bookmark();
    b.actions.append(hideAction(1));
    BookmarksDialogProp dialog;
    dialog.setBookmark(b);
    QTreeWidgetItem* trigger = dialog.ui->treeWidget_action->topLevelItem(0);
    selectRow(dialog, trigger->child(0));
    QVERIFY(dialog.ui->pushButton_action_delete->isEnabled());
    // Only the current row moves, as with the arrow keys; Delete stays enabled from the click on
    // the child. The button must act on the trigger row, taking both "A" actions with it.
    dialog.ui->treeWidget_action->setCurrentItem(trigger);
    dialog.ui->pushButton_action_delete->click();
    press(dialog, QDialogButtonBox::Ok);
    QVERIFY(dialog.bookmark().actions.isEmpty());
    QCOMPARE(dialog.bookmark().page, -1);
}

void BookmarkPropertiesDialog::editedActionKeepsItsFields()
{
    // The dialog offers the editor no field names; an action's own names
    // survive an edit of something else.
    pdf_bookmarks b = bookmark();
    b.actions.append(hideAction(1));
    BookmarksDialogProp dialog;
    dialog.setBookmark(b);
    dialog.runActionEditor = [](EditActionForm& editor) {
        editor.ui->radioButton_show->setChecked(true);
        editor.ui->buttonBox->button(QDialogButtonBox::Ok)->click();
        return editor.result();
    };
    selectRow(dialog, dialog.ui->treeWidget_action->topLevelItem(0)->child(1));
    dialog.ui->pushButton_action_edit->click();
    press(dialog, QDialogButtonBox::Ok);
    // value() yields a default action if the entry is absent, so a lost action fails the
    // comparison instead of reading past the end.
    const pdf_action_t edited = dialog.bookmark().actions.value(1);
    QCOMPARE(differingFields(hideAction(1), edited), QStringList{"hide"});
    QCOMPARE(edited.fields, hideAction(1).fields);
}

void BookmarkPropertiesDialog::tabSizes()
{
    BookmarksDialogProp dialog;
    QCOMPARE(dialog.size(), QSize(425, 285));
    dialog.ui->tabWidget->setCurrentIndex(1);
    QCOMPARE(dialog.size(), QSize(480, 450));
    QCOMPARE(dialog.maximumSize(), QSize(480, 450));
    dialog.ui->tabWidget->setCurrentIndex(0);
    // Going back has to shrink the dialog, so a minimum size left over from the larger tab would
    // show here.
    QCOMPARE(dialog.size(), QSize(425, 285));
}

QTEST_MAIN(BookmarkPropertiesDialog)
#include "tst_bookmark_properties_dialog.moc"
