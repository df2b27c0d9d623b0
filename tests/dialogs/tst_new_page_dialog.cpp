// The New Page dialog: the opening values, the standard sizes in both
// orientations, custom sizes, the contents box (an empty box keeps OK
// disabled), the position, and the smallest page it hands out.

#include "NewPageDialog.h"
#include "ui_NewPageDialog.h"

#include <QPushButton>
#include <QtTest>

// The tests set the widgets directly and read the result from the boxes, from getValues() or from
// getDocumentValues(). The size list, the orientation and the two size boxes update one another,
// so the order of the set calls in a test matters.
class NewPageDialogTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnA5Portrait();
    void standardSizes_data();
    void standardSizes();
    void customSizeEmptiesTheOrientation();
    void contentsBox_data();
    void contentsBox();
    void positionAndCount();
};

void NewPageDialogTest::opensOnA5Portrait()
{
    NewPageDialog d(nullptr);
    QCOMPARE(d.ui->cb_pageSize->currentText(), QStringLiteral("A5"));
    QCOMPARE(d.ui->cb_orientation->currentIndex(), 0);
    int position = 0, width = 0, height = 0, count = 0;
    QRect contents;
    d.getValues(position, width, height, contents, count);
    QCOMPARE(position, 1);
    QCOMPARE(width, 420);
    QCOMPARE(height, 595);
    QCOMPARE(count, 1);
    // With the contents box off, the contents are the whole page. QRect counts its right edge
    // inclusively, so a width of 420 from 0 ends at 419.
    QCOMPARE(contents, QRect(0, 0, 420, 595));
    QCOMPARE(contents.right(), 419);
    d.hidePosition();
    // The dialog is not shown here, so isVisible() would be false in any case; isHidden() tells
    // that the group itself was hidden.
    QVERIFY(d.ui->groupBox_position->isHidden());
}

void NewPageDialogTest::standardSizes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("width");   // portrait
    QTest::addColumn<int>("height");
    // Portrait sizes in points, A0 to A10. The width of one size is the height of the next: A4 is
    // 595 wide and A5 is 595 high.
    const int sizes[11][2] = {{2384, 3371}, {1684, 2384}, {1191, 1684}, {842, 1191}, {595, 842}, {420, 595},
                              {298, 420},   {210, 298},   {147, 210},   {105, 147},  {74, 105}};
    // The loop index serves both as the number in the name and as the position in the size list,
    // so that list must run from A0 to A10 in order.
    for (int i = 0; i < 11; ++i)
        QTest::newRow(qPrintable(QStringLiteral("A%1").arg(i))) << i << sizes[i][0] << sizes[i][1];
}

void NewPageDialogTest::standardSizes()
{
    QFETCH(int, index);
    QFETCH(int, width);
    QFETCH(int, height);
    NewPageDialog d(nullptr);
    // Away first, so that A5 too is chosen by a change.
    d.ui->cb_pageSize->setCurrentIndex(index == 0 ? 1 : 0);
    // Selecting the index that is already current emits no signal, so without the step away the A5
    // row would only see the opening values.
    d.ui->cb_pageSize->setCurrentIndex(index);
    QCOMPARE(d.ui->cb_pageSize->currentText(), QStringLiteral("A%1").arg(index));
    QCOMPARE(d.ui->sp_width->value(), width);
    QCOMPARE(d.ui->sp_height->value(), height);
    // Index 1 is landscape: the same two numbers, swapped. For A4 the boxes go from 595 x 842 to
    // 842 x 595.
    d.ui->cb_orientation->setCurrentIndex(1);
    QCOMPARE(d.ui->sp_width->value(), height);
    QCOMPARE(d.ui->sp_height->value(), width);
    QCOMPARE(d.ui->cb_pageSize->currentIndex(), index);  // turning keeps the size chosen
}

void NewPageDialogTest::customSizeEmptiesTheOrientation()
{
    NewPageDialog d(nullptr);
    d.ui->cb_pageSize->setCurrentIndex(4);       // A4
    d.ui->cb_orientation->setCurrentIndex(1);    // landscape: 842 x 595
    // A new standard size is filled in for the orientation already chosen, so A0 comes out as 3371
    // x 2384.
    d.ui->cb_pageSize->setCurrentIndex(0);       // A0 stays landscape
    QCOMPARE(d.ui->sp_width->value(), 3371);
    QCOMPARE(d.ui->sp_height->value(), 2384);

    d.ui->sp_width->setValue(595);  // even a standard width makes it custom
    QCOMPARE(d.ui->cb_pageSize->currentText(), QStringLiteral("Custom page size"));
    // Index -1 means nothing is selected; a custom size has no orientation, and the list is
    // disabled to match.
    QCOMPARE(d.ui->cb_orientation->currentIndex(), -1);
    QVERIFY(!d.ui->cb_orientation->isEnabled());
    d.ui->sp_height->setValue(700);
    // In custom mode the boxes are independent: the new height does not touch the width.
    QCOMPARE(d.ui->sp_width->value(), 595);

    // The landscape chosen earlier is not restored, because going custom cleared it.
    d.ui->cb_pageSize->setCurrentIndex(3);  // A3: portrait again
    QVERIFY(d.ui->cb_orientation->isEnabled());
    QCOMPARE(d.ui->cb_orientation->currentIndex(), 0);
    QCOMPARE(d.ui->sp_width->value(), 842);
    QCOMPARE(d.ui->sp_height->value(), 1191);

    // No page smaller than a point.
    d.ui->sp_width->setValue(0);
    // The boxes have a minimum of 1, so both 0 and -5 end up as 1.
    d.ui->sp_height->setValue(-5);
    QCOMPARE(d.ui->sp_width->value(), 1);
    QCOMPARE(d.ui->sp_height->value(), 1);
}

void NewPageDialogTest::contentsBox_data()
{
    QTest::addColumn<QList<int>>("edges");  // left, top, right, bottom
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("box") << QList<int>{10, 20, 400, 500} << true;
    // Equal edges enclose nothing and count as empty, just like reversed ones.
    QTest::newRow("right on left") << QList<int>{100, 20, 100, 500} << false;
    QTest::newRow("right before left") << QList<int>{100, 20, 50, 500} << false;
    QTest::newRow("bottom above top") << QList<int>{10, 300, 400, 200} << false;
}

void NewPageDialogTest::contentsBox()
{
    QFETCH(QList<int>, edges);
    QFETCH(bool, okEnabled);
    NewPageDialog d(nullptr);
    QPushButton* ok = d.ui->buttonBox->button(QDialogButtonBox::Ok);
    // The edges are entered while the box is off, so even an empty one must not disable OK yet.
    d.ui->spinBox->setValue(edges[0]);
    d.ui->spinBox_2->setValue(edges[1]);
    d.ui->spinBox_3->setValue(edges[2]);
    d.ui->spinBox_4->setValue(edges[3]);
    QVERIFY(ok->isEnabled());  // the box is off: the whole page
    // Ticking the box has to trigger the check by itself, since no edge changes after this.
    d.ui->groupBox_2->setChecked(true);
    QCOMPARE(ok->isEnabled(), okEnabled);
    if (!okEnabled) {
        // Unticking must bring OK back without the edges being corrected, as the whole page
        // applies again.
        d.ui->groupBox_2->setChecked(false);
        QVERIFY(ok->isEnabled());
        return;
    }
    int width = 0, height = 0, count = 0;
    QRect contents;
    d.getDocumentValues(width, height, count, contents);
    QCOMPARE(contents, QRect(10, 20, 400, 500));
    QCOMPARE(contents.bottomRight(), QPoint(409, 519));
}

void NewPageDialogTest::positionAndCount()
{
    const QList<QPair<const char*, int>> positions = {
        {"radioButton_1", 1}, {"radioButton_2", 2}, {"radioButton_3", 3}, {"radioButton_4", 4}};
    for (const auto& [name, expected] : positions) {
        // A fresh dialog for each button, so neither the position nor the count can be left over
        // from the round before.
        NewPageDialog d(nullptr);
        d.findChild<QRadioButton*>(QString::fromLatin1(name))->setChecked(true);
        // Set to 3 because the count opens at 1, and a count that was not passed on would
        // otherwise go unnoticed.
        d.ui->sp_num_pages->setValue(3);
        int position = 0, width = 0, height = 0, count = 0;
        QRect contents;
        d.getValues(position, width, height, contents, count);
        QCOMPARE(position, expected);
        QCOMPARE(count, 3);
    }
}

QTEST_MAIN(NewPageDialogTest)
#include "tst_new_page_dialog.moc"
