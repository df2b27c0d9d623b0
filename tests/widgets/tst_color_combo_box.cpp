// The colour chooser: its list with the "More..." entry, selection by
// colour, the colour signals, and what a cancelled colour dialog leaves.

#include "QtColorComboBox.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A swatch-only box as the tool bar builds it.
void fillLikeToolBar(QtColorComboBox& box)
{
    // Gives the layout the tests index into: the 17 colours at 0 to 16 and, once the dialog is
    // enabled, "More..." at 17.
    box.setStandardColors();
    box.setColorDialogEnabled(true);
}

}  // namespace

// Each slot builds its own box, so the tests share no state. A choice is played by emitting the
// QComboBox signal by hand, qualified with the base class because QtColorComboBox overloads the
// same names with a colour argument.
class TestColorComboBox : public QObject {
    Q_OBJECT
private slots:
    void standardListWithMoreEntry()
    {
        QtColorComboBox box(nullptr, nullptr, false);
        fillLikeToolBar(box);
        // count() takes in "More..." and colorCount() leaves it out, so they differ by one while
        // the dialog is enabled.
        QCOMPARE(box.count(), 18);
        QCOMPARE(box.colorCount(), 17);
        for (int i = 0; i < 17; ++i)
            QVERIFY2(box.itemText(i).isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(box.itemText(17), QStringLiteral("More..."));
        QCOMPARE(box.color(2), QColor(Qt::red));
        QCOMPARE(box.color(16), QColor(Qt::lightGray));
        // Index 17 is a real entry without a colour and 99 lies past the end; both give an invalid
        // QColor.
        QVERIFY(!box.color(17).isValid());
        QVERIFY(!box.color(99).isValid());
        box.setCurrentIndex(17);
        QVERIFY(!box.currentColor().isValid());

        // The entry is added once and removed again.
        box.setColorDialogEnabled(true);
        QCOMPARE(box.count(), 18);
        box.setColorDialogEnabled(false);
        QCOMPARE(box.count(), 17);
        QCOMPARE(box.colorCount(), box.count());
    }

    void namesShownWhenAsked()
    {
        QtColorComboBox box(nullptr, nullptr, true);
        fillLikeToolBar(box);
        QCOMPARE(box.itemText(0), QStringLiteral("Black"));
        QCOMPARE(box.itemText(16), QStringLiteral("Light gray"));
        // Appending lands before "More...", a later index is pulled in
        // front of the last colour.
        box.insertColor(box.colorCount(), QColor(Qt::transparent), QStringLiteral("Transparent"));
        QCOMPARE(box.itemText(17), QStringLiteral("Transparent"));
        QCOMPARE(box.color(17), QColor(Qt::transparent));
        QCOMPARE(box.itemText(18), QStringLiteral("More..."));
        // count() is 19 here: 18 colours and "More...". The index is cut back to 17, so "late"
        // lands there, "Transparent" moves to 18 and "More..." to 19.
        box.insertColor(box.count(), QColor(1, 1, 1), QStringLiteral("late"));
        QCOMPARE(box.itemText(17), QStringLiteral("late"));
        QCOMPARE(box.itemText(19), QStringLiteral("More..."));
        // The transparent entry shows a white square.
        const QImage swatch = box.itemIcon(18).pixmap(12, 12).toImage();
        // The middle pixel keeps clear of the edges. A QColor made from a QRgb drops the alpha, so
        // an unpainted, fully transparent pixel would read as black and fail.
        QCOMPARE(QColor(swatch.pixel(6, 6)), QColor(Qt::white));
    }

    void setCurrentColorSelectsOrInsertsSilently()
    {
        QtColorComboBox box(nullptr, nullptr, false);
        fillLikeToolBar(box);
        QSignalSpy colours(&box, qOverload<const QColor&>(&QtColorComboBox::activated));
        QSignalSpy indexes(&box, qOverload<int>(&QComboBox::activated));

        // Equal to Qt::red, which the list already holds at 2, so it is selected and nothing is
        // inserted.
        box.setCurrentColor(QColor(255, 0, 0));
        QCOMPARE(box.currentIndex(), 2);

        box.setCurrentColor(QColor(1, 2, 3));
        // An unknown colour goes in at the front, not before "More...", and becomes current; 18
        // entries become 19.
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(box.currentColor(), QColor(1, 2, 3));
        QCOMPARE(box.count(), 19);
        QCOMPARE(box.color(1), QColor(Qt::black));  // the others moved down
        QVERIFY(box.itemText(0).isEmpty());

        // Setting a colour from code stays silent; a listener would otherwise take it for the
        // user's choice.
        QCOMPARE(colours.count(), 0);
        QCOMPARE(indexes.count(), 0);
    }

    void choosingEmitsColours()
    {
        QtColorComboBox box(nullptr, nullptr, false);
        fillLikeToolBar(box);
        QSignalSpy chosen(&box, qOverload<const QColor&>(&QtColorComboBox::activated));
        QSignalSpy shown(&box, qOverload<const QColor&>(&QtColorComboBox::highlighted));
        emit box.QComboBox::activated(6);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).value<QColor>(), QColor(Qt::blue));
        emit box.QComboBox::highlighted(6);
        emit box.QComboBox::highlighted(17);  // "More..." is never reported
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).value<QColor>(), QColor(Qt::blue));
    }

    void moreAddsNumberedUserColours()
    {
        QtColorComboBox box(nullptr, nullptr, true);
        fillLikeToolBar(box);
        // The two answers are equal, so the second round shows that a repeated pick gets its own
        // entry instead of selecting the first.
        QList<QColor> answers{QColor(10, 20, 30), QColor(10, 20, 30)};
        box.pickColor = [&answers] { return answers.takeFirst(); };
        QSignalSpy chosen(&box, qOverload<const QColor&>(&QtColorComboBox::activated));
        for (int round = 1; round <= 2; ++round) {
            // colorCount() is the index of "More...": 17 in round one, 18 in round two. The picked
            // colour takes that index and "More..." moves one down, so the current index stays the
            // same across the choice.
            const int more = box.colorCount();
            box.setCurrentIndex(more);  // as the popup does before activated
            emit box.QComboBox::activated(more);
            QCOMPARE(box.currentIndex(), more);
            QCOMPARE(box.itemText(more), QStringLiteral("User color %1").arg(round));
            QCOMPARE(box.itemText(box.count() - 1), QStringLiteral("More..."));
        }
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(1).at(0).value<QColor>(), QColor(10, 20, 30));
    }

    // Cancelling the colour dialog must neither add an entry nor report a
    // colour: the box goes back to what it showed.
    void cancelledMoreRestoresPreviousChoice_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("untouched box") << 0;
        QTest::newRow("after choosing blue") << 6;
    }
    void cancelledMoreRestoresPreviousChoice()
    {
        QFETCH(int, before);
        QtColorComboBox box(nullptr, nullptr, false);
        fillLikeToolBar(box);
        box.setCurrentIndex(before);
        // QColorDialog::getColor() returns an invalid QColor on cancel, so this plays a cancelled
        // dialog.
        box.pickColor = [] { return QColor(); };
        QSignalSpy chosen(&box, qOverload<const QColor&>(&QtColorComboBox::activated));
        // "More..." is already current when activated arrives, so currentIndex() no longer tells
        // the earlier choice; the box has to remember it, here 0 or 6.
        box.setCurrentIndex(17);
        emit box.QComboBox::activated(17);
        QCOMPARE(box.count(), 18);
        QCOMPARE(box.currentIndex(), before);
        QCOMPARE(box.currentColor(), box.color(before));
        QCOMPARE(chosen.count(), 0);
    }
};

QTEST_MAIN(TestColorComboBox)
#include "tst_color_combo_box.moc"
