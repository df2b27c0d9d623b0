// The "Move Pages" dialog: its opening state, the range boxes that follow
// each other, and the destination each choice hands out.

#include "MovePagesDlg.h"
#include "ui_MovePagesDlg.h"

#include <QtTest>

// Each test opens a dialog with setPages(4, 10), page 4 of a document of 10, works its buttons and
// boxes, and reads the outcome with getValues().
class MovePagesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnCurrentPageAndPage();
    void destination_data();
    void destination();
    void rangeBoxes();
};

void MovePagesDialogTest::opensOnCurrentPageAndPage()
{
    MovePagesDlg d(nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("Move Pages"));
    d.setPages(4, 10);
    QVERIFY(d.ui->rb_current->isChecked() && d.ui->rb_page->isChecked());
    QCOMPARE(d.ui->sp_from->value(), 4);
    QCOMPARE(d.ui->sp_to->value(), 4);
    QVERIFY(!d.ui->sp_from->isEnabled() && !d.ui->sp_to->isEnabled());
    // The destination box starts at page 1, not at the current page.
    QCOMPARE(d.ui->sp_to_2->value(), 1);
    QVERIFY(d.ui->sp_to_2->isEnabled());
    for (QSpinBox* box : {d.ui->sp_from, d.ui->sp_to, d.ui->sp_to_2})
        QCOMPARE(box->maximum(), 10);
    int from = 0, to = 0, destination = 0;
    d.getValues(&from, &to, &destination);
    // For "Current Page" the range is -1 to -1, not the 4 shown in the boxes, so a caller has to
    // put in the current page itself.
    QCOMPARE(from, -1);
    QCOMPARE(to, -1);
    QCOMPARE(destination, 1);
}

void MovePagesDialogTest::destination_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("boxValue");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("boxEnabled");
    QTest::newRow("page") << "rb_page" << 6 << 6 << true;
    // The box holds 6, yet the destination is 10, the page count: the box matters only while
    // rb_page is checked.
    QTest::newRow("last, whatever the box shows") << "rb_last" << 6 << 10 << false;
    QTest::newRow("first") << "rb_first" << 6 << 1 << false;
    // The box's maximum is the page count, so 40 becomes 10 on entry.
    QTest::newRow("page past the count") << "rb_page" << 40 << 10 << true;
}

void MovePagesDialogTest::destination()
{
    QFETCH(QString, choice);
    QFETCH(int, boxValue);
    QFETCH(int, destination);
    QFETCH(bool, boxEnabled);
    MovePagesDlg d(nullptr);
    d.setPages(4, 10);
    d.ui->sp_to_2->setValue(boxValue);
    // Away and back, so that every toggle path runs.
    d.ui->rb_last->setChecked(true);
    d.ui->rb_first->setChecked(true);
    // Found by object name, so the strings in the data rows must match the names in the .ui file.
    d.findChild<QRadioButton*>(choice)->setChecked(true);
    QCOMPARE(d.ui->sp_to_2->isEnabled(), boxEnabled);
    int from = 0, to = 0, got = 0;
    d.getValues(&from, &to, &got);
    QCOMPARE(got, destination);
}

void MovePagesDialogTest::rangeBoxes()
{
    MovePagesDlg d(nullptr);
    d.setPages(4, 10);
    d.ui->rb_select->setChecked(true);
    QVERIFY(d.ui->sp_from->isEnabled() && d.ui->sp_to->isEnabled());
    // Raising the start above the end takes the end along, from 4 to 7. The Extract and Insert
    // dialogs hold the start at the end instead.
    d.ui->sp_from->setValue(7);
    QCOMPARE(d.ui->sp_to->value(), 7);
    // The same the other way: lowering the end to 2 pulls the start down from 7.
    d.ui->sp_to->setValue(2);
    QCOMPARE(d.ui->sp_from->value(), 2);
    // 5 lies above the start, so the start stays at 2.
    d.ui->sp_to->setValue(5);
    int from = 0, to = 0, destination = 0;
    d.getValues(&from, &to, &destination);
    QCOMPARE(from, 2);
    QCOMPARE(to, 5);
    // Back to "Current Page": the boxes keep their values, the range is -1.
    d.ui->rb_current->setChecked(true);
    QVERIFY(!d.ui->sp_from->isEnabled() && !d.ui->sp_to->isEnabled());
    QCOMPARE(d.ui->sp_from->value(), 2);
    d.getValues(&from, &to, &destination);
    QCOMPARE(from, -1);
    QCOMPARE(to, -1);
}

QTEST_MAIN(MovePagesDialogTest)
#include "tst_move_pages_dialog.moc"
