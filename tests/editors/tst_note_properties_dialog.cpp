// The note "Options" dialog: values in and out, the opacity percentage,
// the colour box's entries, and the fade-in.

#include "DialogNotes.h"
#include "QtColorComboBox.h"
#include "ui_DialogNotes.h"

#include "hang_bound.h"

#include <QPropertyAnimation>
#include <QtTest>

#include <limits>

// Checks a note's properties dialog by filling it through setValues, acting on its widgets and
// reading it back through getValues. Two data tables drive the round trip and the conversion of an
// opacity fraction to the whole percentage in the Opacity field, where anything finer than one
// percent is rounded away. The remaining tests pin the order of the colour box's entries and the
// fade that runs once the dialog is shown. Every test method builds its own dialog, so no state
// passes between them.
class NotePropertiesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void valuesInAndOut_data();
    void valuesInAndOut();
    void opacityPercent_data();
    void opacityPercent();
    void colourBoxEntries();
    void fadesInWhenShown();
};

void NotePropertiesDialogTest::valuesInAndOut_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("colourEditable");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<double>("opacityBack");

    QTest::newRow("standard colour") << QColor(Qt::yellow) << true << 0.6 << false << 0.6;
    QTest::newRow("own colour, locked") << QColor(0x12, 0x34, 0x56) << true << 0.37 << true << 0.37;
    QTest::newRow("colour fixed") << QColor(0x80, 0x10, 0x10) << false << 1.0 << false << 1.0;
    // An opacity of 0.004 is 0.4 percent, which the field rounds to 0, so 0.0 comes back; this is
    // why opacityBack is a column of its own. The colour's alpha of 0 must survive the trip as
    // well.
    QTest::newRow("transparent") << QColor(0, 0, 0, 0) << true << 0.004 << false << 0.0;
}

void NotePropertiesDialogTest::valuesInAndOut()
{
    QFETCH(QColor, colour);
    QFETCH(bool, colourEditable);
    QFETCH(double, opacity);
    QFETCH(bool, locked);
    QFETCH(double, opacityBack);

    DialogNotes d;
    const QString text = QStringLiteral("first line\nsecond line");
    d.setValues(colour, text, QStringLiteral("Ann"), QStringLiteral("Sticky Note"), opacity, locked, colourEditable);
    QCOMPARE(d.colorBox->isEnabled(), colourEditable);

    QColor c;
    QString t, author, subject;
    // Both start at values the dialog must not return, so a getValues that left them unwritten
    // would fail the comparisons.
    double o = -1;
    bool l = !locked;
    d.getValues(c, t, author, subject, o, l);
    QCOMPARE(c, colour);
    QCOMPARE(c.alpha(), colour.alpha());
    QCOMPARE(t, text);
    QCOMPARE(author, QStringLiteral("Ann"));
    QCOMPARE(subject, QStringLiteral("Sticky Note"));
    QCOMPARE(o, opacityBack);
    QCOMPARE(l, locked);

    // Edits made in the dialog come back.
    d.ui->Opacity->setValue(37);
    d.ui->Author->setText(QStringLiteral("Bo"));
    d.ui->text->setPlainText(QStringLiteral("changed"));
    d.ui->checkBox->setChecked(!locked);
    d.getValues(c, t, author, subject, o, l);
    QCOMPARE(o, 0.37);
    QCOMPARE(author, QStringLiteral("Bo"));
    QCOMPARE(t, QStringLiteral("changed"));
    QCOMPARE(l, !locked);
}

void NotePropertiesDialogTest::opacityPercent_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("percent");
    QTest::newRow("half") << 0.5 << 50;
    QTest::newRow("quarter") << 0.25 << 25;
    QTest::newRow("just under half a percent") << 0.004 << 0;
    QTest::newRow("just over half a percent") << 0.006 << 1;
    QTest::newRow("half a percent rounds up") << 0.005 << 1;
    // In binary floating point 0.29 * 100 comes out slightly below 29, so cutting off the fraction
    // would give 28.
    QTest::newRow("0.29 is not 28") << 0.29 << 29;
    QTest::newRow("opaque") << 1.0 << 100;
    QTest::newRow("above the range") << 1.2 << 100;
    QTest::newRow("below the range") << -0.3 << 0;
    // Converting NaN or 1e300 straight to int is undefined in C++, so both rows need the value
    // checked or clamped before the conversion.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("huge") << 1e300 << 100;
}

void NotePropertiesDialogTest::opacityPercent()
{
    QFETCH(double, opacity);
    QFETCH(int, percent);
    DialogNotes d;
    d.setValues(Qt::yellow, QString(), QString(), QString(), opacity, false, true);
    QCOMPARE(d.ui->Opacity->value(), percent);
}

void NotePropertiesDialogTest::colourBoxEntries()
{
    DialogNotes d;
    // 17 standard colours, then "Transparent", then "More...".
    QCOMPARE(d.colorBox->colorCount(), 18);
    QCOMPARE(d.colorBox->itemText(17), QStringLiteral("Transparent"));
    QCOMPARE(d.colorBox->color(17).alpha(), 0);
    QCOMPARE(d.colorBox->count(), 19);

    // A colour without an entry is put first, named by its hex name.
    d.setValues(QColor(0x12, 0x34, 0x56), QString(), QString(), QString(), 1.0, false, true);
    QCOMPARE(d.colorBox->currentIndex(), 0);
    QCOMPARE(d.colorBox->itemText(0), QStringLiteral("#123456"));
    QCOMPARE(d.ui->tabWidget->currentIndex(), 0);
}

void NotePropertiesDialogTest::fadesInWhenShown()
{
    DialogNotes d;
    d.show();
    // The animation cannot advance until the event loop runs, so the dialog is still fully
    // transparent right after show().
    QCOMPARE(d.windowOpacity(), 0.0);
    auto* fade = d.findChild<QPropertyAnimation*>();
    QVERIFY(fade);
    QCOMPARE(fade->propertyName(), QByteArray("windowOpacity"));
    QCOMPARE(fade->duration(), 400);
    QCOMPARE(fade->endValue().toDouble(), 1.0);
    // The spy is attached before the event loop runs again, so the end of the fade cannot slip by
    // unseen; kHangMs bounds the wait.
    QSignalSpy finished(fade, &QAbstractAnimation::finished);
    QVERIFY(finished.wait(kHangMs));
    QCOMPARE(d.windowOpacity(), 1.0);
}

QTEST_MAIN(NotePropertiesDialogTest)
#include "tst_note_properties_dialog.moc"
