// The Settings dialog: the values and colours it hands back, the Save As
// folder and its Browse button, and the interface language it writes to
// "lang" (only a code of its list, or "default").

#include "MainOptions.h"
#include "ui_MainOptionsDlg.h"

#include "QtColorComboBox.h"
#include "QtFontComboBox.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSettings>
#include <QTest>

class TestSettingsDialog : public QObject {
    Q_OBJECT

    static void ok(MainOptions& d) { d.ui->buttonBox->button(QDialogButtonBox::Ok)->click(); }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaray"));
        QCoreApplication::setApplicationName(QStringLiteral("QuillmarkDialogs"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral(QUILL_TEST_TMP "/settings"));
    }
    void init() { QSettings().clear(); }

    // The font is one of the standard labels (selected) or a name no entry
    // bears (kept as the box's edit text); both come back as typed.
    void valuesComeBack_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<bool>("listed");
        QTest::newRow("standard label") << QStringLiteral("Standart Font: Courier") << true;
        QTest::newRow("unknown family") << QStringLiteral("No Such Family 42") << false;
    }
    void valuesComeBack()
    {
        QFETCH(QString, font);
        QFETCH(bool, listed);
        MainOptions d(nullptr);
        d.setValues(250, true, true, false, 2, true, font, false, 2, QStringLiteral("/docs/"));
        QCOMPARE(d.defaultFontBox->findText(font) >= 0, listed);
        if (listed)
            QCOMPARE(d.defaultFontBox->currentIndex(), d.defaultFontBox->findText(font));
        int delay = 0, updates = 0, destination = 0;
        bool open = false, hover = false, smooth = true, pdfA = false, backup = true;
        QString fontBack, folder;
        d.getValues(&delay, &open, &hover, &smooth, &updates, &pdfA, &fontBack, &backup, &destination, &folder);
        QCOMPARE(delay, 250);
        QVERIFY(open && hover && !smooth && pdfA && !backup);
        QCOMPARE(updates, 2);
        QCOMPARE(fontBack, font);
        QCOMPARE(destination, 2);
        QCOMPARE(folder, QStringLiteral("/docs/"));
        QCOMPARE(d.ui->cb_destination->itemText(2), QStringLiteral("/docs/"));
        QVERIFY(d.ui->tb_browse->isEnabled());
    }

    void delayIsHeldToItsRange_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("back");
        QTest::newRow("too long") << 5000 << 1000;
        QTest::newRow("negative") << -3 << 0;
    }
    void delayIsHeldToItsRange()
    {
        QFETCH(int, given);
        QFETCH(int, back);
        MainOptions d(nullptr);
        d.setValues(given, false, false, true, 1, false, QString(), true, 0, QStringLiteral("/docs/"));
        int delay = 0, updates = 0, destination = 0;
        bool open, hover, smooth, pdfA, backup;
        QString font, folder;
        d.getValues(&delay, &open, &hover, &smooth, &updates, &pdfA, &font, &backup, &destination, &folder);
        QCOMPARE(delay, back);
    }

    void browseWorksOnlyForTheFolderEntry()
    {
        MainOptions d(nullptr);
        d.setValues(100, false, false, true, 1, false, QString(), true, 0, QStringLiteral("/docs/"));
        QVERIFY(!d.ui->tb_browse->isEnabled());
        d.ui->cb_destination->setCurrentIndex(2);
        QVERIFY(d.ui->tb_browse->isEnabled());
        QStringList answers{QString(), QStringLiteral("/chosen")};
        QString startedIn;
        d.askFolder = [&](const QString& start) {
            startedIn = start;
            return answers.takeFirst();
        };
        d.ui->tb_browse->click();  // cancelled
        QCOMPARE(startedIn, QStringLiteral("/docs/"));
        QCOMPARE(d.ui->cb_destination->itemText(2), QStringLiteral("/docs/"));
        d.ui->tb_browse->click();
        QCOMPARE(d.ui->cb_destination->itemText(2), QStringLiteral("/chosen/"));
        d.ui->cb_destination->setCurrentIndex(1);
        QVERIFY(!d.ui->tb_browse->isEnabled());
        int delay, updates, destination;
        bool open, hover, smooth, pdfA, backup;
        QString font, folder;
        d.getValues(&delay, &open, &hover, &smooth, &updates, &pdfA, &font, &backup, &destination, &folder);
        QCOMPARE(destination, 1);
        QCOMPARE(folder, QStringLiteral("/chosen/"));  // kept whatever entry is current
    }

    void colours_data()
    {
        QTest::addColumn<QRgb>("given");
        QTest::addColumn<QRgb>("back");
        QTest::addColumn<QString>("firstEntry");
        QTest::newRow("standard") << QRgb(qRgb(255, 0, 0)) << QRgb(qRgb(255, 0, 0)) << QStringLiteral("Black");
        QTest::newRow("own colour") << QRgb(qRgb(255, 224, 15)) << QRgb(qRgb(255, 224, 15)) << QStringLiteral("#ffe00f");
        QTest::newRow("translucent comes back opaque") << qRgba(1, 2, 3, 80) << QRgb(qRgb(1, 2, 3))
                                                        << QStringLiteral("#010203");
    }
    void colours()
    {
        QFETCH(QRgb, given);
        QFETCH(QRgb, back);
        QFETCH(QString, firstEntry);
        MainOptions d(nullptr);
        d.setColors(given, qRgb(0, 0, 255));
        QCOMPARE(d.highlightColorBox->itemText(0), firstEntry);
        QRgb a = 0, b = 0;
        d.getColors(&a, &b);
        QCOMPARE(a, back);
        QCOMPARE(b, QRgb(qRgb(0, 0, 255)));
    }

    void language_data()
    {
        QTest::addColumn<QVariant>("saved");  // invalid: no "lang" at all
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("written");
        QTest::newRow("russian, mixed case") << QVariant(QStringLiteral("ru_RU")) << 30
                                             << QStringLiteral("File name:  ru_ru.ts") << QStringLiteral("ru_ru");
        QTest::newRow("absent") << QVariant() << 0 << QString() << QStringLiteral("default");
        QTest::newRow("default") << QVariant(QStringLiteral("default")) << 0 << QString() << QStringLiteral("default");
        QTest::newRow("a path is not a code") << QVariant(QStringLiteral("../../tmp/evil")) << 0 << QString()
                                              << QStringLiteral("default");
    }
    void language()
    {
        QFETCH(QVariant, saved);
        QFETCH(int, entry);
        QFETCH(QString, label);
        QFETCH(QString, written);
        if (saved.isValid())
            QSettings().setValue(QStringLiteral("lang"), saved);
        MainOptions d(nullptr);
        QCOMPARE(d.ui->cb_language->count(), 41);
        QCOMPARE(d.ui->cb_language->currentIndex(), entry);
        QCOMPARE(d.ui->label_filename->text(), label);
        QVERIFY(d.ui->label_add_new_lang->isHidden());
        ok(d);
        QCOMPARE(QSettings().value(QStringLiteral("lang")).toString(), written);
    }

    void languageChosenThenBuiltInAgain()
    {
        MainOptions d(nullptr);
        d.ui->cb_language->setCurrentIndex(14);
        QCOMPARE(d.ui->label_filename->text(), QStringLiteral("File name:  de_de.ts"));
        d.ui->cb_language->setCurrentIndex(0);
        QVERIFY(d.ui->label_filename->text().isEmpty());
        ok(d);
        QCOMPARE(QSettings().value(QStringLiteral("lang")).toString(), QStringLiteral("default"));
    }

    void cancelWritesNothing()
    {
        QSettings().setValue(QStringLiteral("lang"), QStringLiteral("fr_fr"));
        MainOptions d(nullptr);
        d.ui->cb_language->setCurrentIndex(14);
        d.ui->buttonBox->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(QSettings().value(QStringLiteral("lang")).toString(), QStringLiteral("fr_fr"));
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"
