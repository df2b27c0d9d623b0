// The Page Layout dialog: what it hands back for the size and contents box
// it was given (fractions kept, the group switched on only for a real box),
// the refusal of an empty box, and the range boxes.

#include "PageLayoutDialog.h"
#include "ui_PageLayoutDialog.h"

#include <QPushButton>
#include <QTest>

class TestPageLayoutDialog : public QObject {
    Q_OBJECT

    using Box = QList<float>;

private slots:
    void handsBackWhatItWasGiven_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<Box>("box");
        QTest::addColumn<bool>("groupOn");
        QTest::addColumn<Box>("expected");
        QTest::newRow("whole page") << 612.0 << 792.0 << Box{0, 0, 612, 792} << false << Box{0, 0, 612, 792};
        QTest::newRow("inset box") << 612.0 << 792.0 << Box{18, 36, 594, 756} << true << Box{18, 36, 594, 756};
        QTest::newRow("empty box is the whole page") << 612.0 << 792.0 << Box{0, 0, 0, 0} << false
                                                     << Box{0, 0, 612, 792};
        // A4 as many files give it: OK without edits must not cut 0.3 and 0.9 away.
        QTest::newRow("fractions kept") << 595.3 << 841.9 << Box{0, 0, 595.3f, 841.9f} << false
                                        << Box{0, 0, 595.3f, 841.9f};
        QTest::newRow("more than two decimals kept") << 595.276 << 841.89 << Box{10.126f, 20, 500.5f, 800} << true
                                                     << Box{10.126f, 20, 500.5f, 800};
        QTest::newRow("larger than 10000 points") << 14400.0 << 12000.0 << Box{0, 0, 14400, 12000} << false
                                                  << Box{0, 0, 14400, 12000};
    }
    void handsBackWhatItWasGiven()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(Box, box);
        QFETCH(bool, groupOn);
        QFETCH(Box, expected);
        PageLayoutDialog d(nullptr);
        d.setLayout(width, height, box.constData(), 4);
        QCOMPARE(d.ui->groupBox_2->isChecked(), groupOn);
        QVERIFY(d.ui->dialogButtonBox->button(QDialogButtonBox::Ok)->isEnabled());
        double w = 0, h = 0;
        float out[4] = {};
        QVERIFY(d.getLayout(w, h, out));
        QCOMPARE(w, width);
        QCOMPARE(h, height);
        QCOMPARE(Box(out, out + 4), expected);
    }

    void editsAreTakenWithTheirDecimals()
    {
        PageLayoutDialog d(nullptr);
        const float box[4] = {0, 0, 595.3f, 841.9f};
        d.setLayout(595.3, 841.9, box, 1);
        d.ui->sp_width->setValue(600.25);
        d.ui->groupBox_2->setChecked(true);
        d.ui->spinBox->setValue(10.5);
        double w = 0, h = 0;
        float out[4] = {};
        d.getLayout(w, h, out);
        QCOMPARE(w, 600.25);
        QCOMPARE(h, 841.9);  // left alone
        QCOMPARE(Box(out, out + 4), (Box{10.5f, 0, 595.3f, 841.9f}));
        // Unchecking the group hands out the whole page whatever the boxes hold.
        d.ui->groupBox_2->setChecked(false);
        d.getLayout(w, h, out);
        QCOMPARE(Box(out, out + 4), (Box{0, 0, 600.25f, 841.9f}));
    }

    void emptySizesAndBoxesAreRefused()
    {
        PageLayoutDialog d(nullptr);
        const float box[4] = {18, 36, 594, 756};
        d.setLayout(612, 792, box, 1);
        d.ui->sp_width->setValue(0);
        QCOMPARE(d.ui->sp_width->value(), 1.0);
        QPushButton* ok = d.ui->dialogButtonBox->button(QDialogButtonBox::Ok);
        d.ui->spinBox_3->setValue(18);  // right edge onto the left edge
        QVERIFY(!ok->isEnabled());
        d.ui->spinBox_3->setValue(594);
        QVERIFY(ok->isEnabled());
        d.ui->spinBox_4->setValue(10);  // bottom above the top
        QVERIFY(!ok->isEnabled());
        d.ui->groupBox_2->setChecked(false);  // the box no longer counts
        QVERIFY(ok->isEnabled());
    }

    void pageRange()
    {
        PageLayoutDialog d(nullptr);
        const float box[4] = {0, 0, 612, 792};
        d.setLayout(612, 792, box, 12);
        int from = 0, to = 0;
        QVERIFY(d.getPageRange(from, to));
        QCOMPARE(from, 1);
        QCOMPARE(to, 12);
        QVERIFY(!d.ui->sp_from->isEnabled() && !d.ui->sp_to->isEnabled());

        QTest::mouseClick(d.ui->rb_select, Qt::LeftButton);
        QVERIFY(d.ui->sp_from->isEnabled() && d.ui->sp_to->isEnabled());
        d.ui->sp_to->setValue(5);
        d.ui->sp_from->setValue(7);  // the edited box gives way
        QCOMPARE(d.ui->sp_from->value(), 5);
        d.ui->sp_to->setValue(3);
        QCOMPARE(d.ui->sp_to->value(), 5);
        d.ui->sp_to->setValue(40);
        QCOMPARE(d.ui->sp_to->value(), 12);  // held to the page count
        QVERIFY(!d.getPageRange(from, to));
        QCOMPARE(from, 5);
        QCOMPARE(to, 12);

        QTest::mouseClick(d.ui->rb_all, Qt::LeftButton);
        QVERIFY(!d.getPageRange(from, to));
        QCOMPARE(from, 1);
        QCOMPARE(to, 12);
        QVERIFY(!d.ui->sp_from->isEnabled());
    }
};

QTEST_MAIN(TestPageLayoutDialog)
#include "tst_page_layout_dialog.moc"
