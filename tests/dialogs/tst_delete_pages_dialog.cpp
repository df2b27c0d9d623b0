// The "Delete Page(s)" dialog: which choice it opens on, the range boxes
// that follow each other and are enabled only for "Pages from", and the
// values it hands out for each choice.

#include "DialogDeletePages.h"
#include "ui_DialogDeletePages.h"

#include <QtTest>

class DeletePagesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheRightChoice_data();
    void opensOnTheRightChoice();
    void rangeBoxesFollowEachOther();
    void rangeBoxesOnlyForPagesFrom();
};

void DeletePagesDialogTest::opensOnTheRightChoice_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("selectedText");
    QTest::addColumn<int>("handedOut");  // from and to when accepted at once
    QTest::newRow("current page only") << 1 << 5 << QList<int>{0} << "Selected pages" << -1;
    QTest::newRow("nothing marked") << 3 << 5 << QList<int>{} << "Selected pages" << -1;
    QTest::newRow("pages 1 and 3") << 1 << 5 << QList<int>{0, 2} << "Selected pages( 1, 3 )" << -2;
    QTest::newRow("pages 2, 5, 9") << 5 << 10 << QList<int>{1, 4, 8} << "Selected pages( 2, 5, 9 )" << -2;
}

void DeletePagesDialogTest::opensOnTheRightChoice()
{
    QFETCH(int, current);
    QFETCH(int, count);
    QFETCH(QList<int>, selected);
    QFETCH(QString, selectedText);
    QFETCH(int, handedOut);
    DialogDeletePages d(nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("Delete Page(s)"));
    d.setPages(current, count, selected);
    QCOMPARE(d.ui->rb_select_2->text(), selectedText);
    QCOMPARE(d.ui->rb_current->isChecked(), handedOut == -1);
    QCOMPARE(d.ui->sp_from->value(), current);
    QCOMPARE(d.ui->sp_to->value(), current);
    QCOMPARE(d.ui->sp_from->maximum(), count);
    QCOMPARE(d.ui->sp_to->maximum(), count);
    int from = 0, to = 0;
    d.getPageRange(&from, &to);
    QCOMPARE(from, handedOut);
    QCOMPARE(to, handedOut);

    // "Selected pages" chosen afterwards hands out -2 whatever it opened on.
    d.ui->rb_select_2->setChecked(true);
    d.getPageRange(&from, &to);
    QCOMPARE(from, -2);
    QCOMPARE(to, -2);
}

void DeletePagesDialogTest::rangeBoxesFollowEachOther()
{
    DialogDeletePages d(nullptr);
    d.setPages(4, 10, {3});
    d.ui->rb_select->setChecked(true);
    d.ui->sp_from->setValue(7);  // past the last page of the range
    QCOMPARE(d.ui->sp_to->value(), 7);
    d.ui->sp_to->setValue(2);    // before the first
    QCOMPARE(d.ui->sp_from->value(), 2);
    d.ui->sp_to->setValue(9);    // widening moves nothing else
    QCOMPARE(d.ui->sp_from->value(), 2);
    int from = 0, to = 0;
    d.getPageRange(&from, &to);
    QCOMPARE(from, 2);
    QCOMPARE(to, 9);
    // The boxes hold only pages of the document.
    d.ui->sp_to->setValue(50);
    QCOMPARE(d.ui->sp_to->value(), 10);

    DialogDeletePages one(nullptr);
    one.setPages(1, 1, {0});
    QCOMPARE(one.ui->sp_from->maximum(), 1);
    QCOMPARE(one.ui->sp_to->maximum(), 1);
}

void DeletePagesDialogTest::rangeBoxesOnlyForPagesFrom()
{
    DialogDeletePages d(nullptr);
    d.setPages(4, 10, {3});
    QVERIFY(!d.ui->sp_from->isEnabled() && !d.ui->sp_to->isEnabled());
    d.ui->rb_select->setChecked(true);
    QVERIFY(d.ui->sp_from->isEnabled() && d.ui->sp_to->isEnabled());
    d.ui->sp_to->setValue(6);
    for (QRadioButton* other : {d.ui->rb_current, d.ui->rb_select_2}) {
        d.ui->rb_select->setChecked(true);
        other->setChecked(true);
        QVERIFY(!d.ui->sp_from->isEnabled() && !d.ui->sp_to->isEnabled());
        QCOMPARE(d.ui->sp_from->value(), 4);  // values kept
        QCOMPARE(d.ui->sp_to->value(), 6);
    }
}

QTEST_MAIN(DeletePagesDialogTest)
#include "tst_delete_pages_dialog.moc"
