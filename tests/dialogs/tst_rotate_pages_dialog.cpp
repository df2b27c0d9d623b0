// The "Rotate Pages" dialog: opening state, the range boxes, and the
// direction index each entry hands out.

#include "DialogRotatePage.h"
#include "ui_DialogRotatePage.h"

#include <QtTest>

class RotatePagesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnClockwiseCurrentPage();
    void direction_data();
    void direction();
    void rangeBoxes();
};

void RotatePagesDialogTest::opensOnClockwiseCurrentPage()
{
    DialogRotatePage d(nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("Rotate Pages"));
    d.setPages(3, 10);
    int from = 0, to = 0;
    QCOMPARE(d.getValues(from, to), 0);
    QCOMPARE(from, -1);
    QCOMPARE(to, -1);
    QVERIFY(!d.ui->sp_from->isEnabled() && !d.ui->sp_to->isEnabled());
    QCOMPARE(d.ui->sp_from->value(), 1);
    QCOMPARE(d.ui->sp_to->value(), 10);

    DialogRotatePage one(nullptr);
    one.setPages(1, 1);
    QCOMPARE(one.ui->sp_from->maximum(), 1);
    QCOMPARE(one.ui->sp_to->maximum(), 1);
}

void RotatePagesDialogTest::direction_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("clockwise") << 0 << "Clockwise 90 degrees";
    QTest::newRow("half turn") << 1 << "180 degrees";
    QTest::newRow("counterclockwise") << 2 << "Counterclockwise 90 degrees";
}

void RotatePagesDialogTest::direction()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    DialogRotatePage d(nullptr);
    d.setPages(1, 10);
    d.ui->rb_select->setChecked(true);
    d.ui->comboBox->setCurrentIndex(index);
    QCOMPARE(d.ui->comboBox->currentText(), text);
    int from = 0, to = 0;
    QCOMPARE(d.getValues(from, to), index);
    QCOMPARE(from, 1);
    QCOMPARE(to, 10);
}

void RotatePagesDialogTest::rangeBoxes()
{
    DialogRotatePage d(nullptr);
    d.setPages(1, 10);
    d.ui->rb_select->setChecked(true);
    QVERIFY(d.ui->sp_from->isEnabled() && d.ui->sp_to->isEnabled());
    d.ui->sp_from->setValue(2);
    d.ui->sp_to->setValue(5);
    d.ui->sp_from->setValue(7);
    QCOMPARE(d.ui->sp_to->value(), 7);
    d.ui->sp_to->setValue(1);
    QCOMPARE(d.ui->sp_from->value(), 1);
    d.ui->rb_current->setChecked(true);
    QVERIFY(!d.ui->sp_from->isEnabled() && !d.ui->sp_to->isEnabled());
    int from = 0, to = 0;
    d.getValues(from, to);
    QCOMPARE(from, -1);
    QCOMPARE(to, -1);
    QCOMPARE(d.ui->sp_to->value(), 1);  // values kept
}

QTEST_MAIN(RotatePagesDialogTest)
#include "tst_rotate_pages_dialog.moc"
