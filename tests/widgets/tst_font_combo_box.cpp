// The font chooser: standard labels, separator and system families, names
// added by the document, and selection by text.

#include "QtFontComboBox.h"

#include <QFontDatabase>
#include <QSignalSpy>
#include <QtTest>

// Each test starts from refresh(), which gives a fixed front: standard labels at 0 to 13, the
// separator at 14 and the installed families from 15. The number of families depends on the
// machine, so totals are computed and not written down.
class TestFontComboBox : public QObject {
    Q_OBJECT
private slots:
    void refreshedList()
    {
        QtFontComboBox box;
        box.refresh();
        QCOMPARE(box.itemText(0), QStringLiteral("Standart Font: Courier"));
        QCOMPARE(box.itemText(4), QStringLiteral("Standart Font: Helvetica"));
        QCOMPARE(box.itemText(13), QStringLiteral("Standart Font: ZapfDingbats"));
        // QComboBox marks a separator by storing this text under AccessibleDescriptionRole.
        QCOMPARE(box.itemData(14, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
        const QStringList families = QFontDatabase::families(QFontDatabase::Any);
        QCOMPARE(box.count(), 15 + families.size());
        if (!families.isEmpty())
            QCOMPARE(box.itemText(15), families.first());
    }

    void findOrAddFont_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("added");
        QTest::newRow("standard label") << QStringLiteral("Standart Font: Times") << false;
        QTest::newRow("new name") << QStringLiteral("ABCDEF+Quill Test Sans") << true;
        // The lookup is case-sensitive: this differs from a standard label only in case and still
        // becomes a new entry.
        QTest::newRow("label in other case") << QStringLiteral("standart font: times") << true;
    }
    void findOrAddFont()
    {
        QFETCH(QString, name);
        QFETCH(bool, added);
        QtFontComboBox box;
        box.refresh();
        const int before = box.count();
        const int index = box.findOrAddFont(name);
        QCOMPARE(box.count(), before + (added ? 1 : 0));
        // A new name is appended, so its index is the old count; the known label sits at 8.
        QCOMPARE(index, added ? before : 8);
        QCOMPARE(box.itemText(index), name);
        QCOMPARE(box.findOrAddFont(name), index);  // once only
        QCOMPARE(box.count(), before + (added ? 1 : 0));
        // A refresh drops what was added.
        box.refresh();
        QCOMPARE(box.count(), before);
    }

    void setCurrentFontByText()
    {
        QtFontComboBox box;
        box.refresh();
        // Without an edit field currentText() would return the text of the current entry and could
        // not show an unknown name.
        box.setEditable(true);
        QSignalSpy chosen(&box, &QtFontComboBox::activatedFont);
        box.setCurrentFont(QStringLiteral("Standart Font: Times Bold"));
        QCOMPARE(box.currentIndex(), 9);
        // An unknown name only shows in the edit field.
        box.setCurrentFont(QStringLiteral("No Such Family"));
        // The index keeps pointing at the last known font, so here only currentText() tells what
        // was asked for.
        QCOMPARE(box.currentIndex(), 9);
        QCOMPARE(box.currentText(), QStringLiteral("No Such Family"));
        QCOMPARE(chosen.count(), 0);
    }

    void choosingReportsTheText()
    {
        QtFontComboBox box;
        box.refresh();
        QSignalSpy chosen(&box, &QtFontComboBox::activatedFont);
        box.setCurrentIndex(4);
        // setCurrentIndex() does not emit textActivated, so the test emits it as a choice in the
        // popup would.
        emit box.textActivated(box.itemText(4));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("Standart Font: Helvetica"));
    }
};

QTEST_MAIN(TestFontComboBox)
#include "tst_font_combo_box.moc"
