// The Extract Pages dialog: the name check before it closes (".pdf"
// appended, unwritable names refused with the message, an existing file
// left as it is), the folder it remembers, Browse and the values it hands
// out.

#include "ExportPageDialog.h"
#include "ui_ExportPageDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// The "Ok" button the dialog adds beside Cancel.
static QAbstractButton* okButton(QDialogButtonBox* box)
{
    // The button is found by its role, not its text, so a change of label does not break the
    // tests.
    for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            return b;
    }
    // pressOk clicks the result without a null check, so the dialog's box must hold a button with
    // the accept role.
    return nullptr;
}

// Each test builds its own dialog and drives it through its widgets and its two replaceable hooks,
// showMessage and askFileName. What carries over from one test to the next is the settings store
// and the scratch folder: init() empties the first, and initTestCase() makes the second anew once
// per run.
class TestExtractPagesDialog : public QObject {
    Q_OBJECT

    QString folder;

    // What one press of Ok led to: the texts shown, in order, and whether the dialog emitted
    // accepted.
    struct Run {
        QStringList messages;
        bool accepted = false;
    };

    // Types name into the field and presses Ok.
    static Run pressOk(ExportPageDialog& d, const QString& name)
    {
        Run run;
        // Hook and connection must both be in place before the click, because click() runs the
        // dialog's check before it returns and run is read right after it.
        d.showMessage = [&run](const QString& text) { run.messages << text; };
        d.ui->lineEdit_fileName->setText(name);
        QObject::connect(&d, &QDialog::accepted, &d, [&run] { run.accepted = true; });
        okButton(d.ui->buttonBox)->click();
        return run;
    }

private slots:
    void initTestCase()
    {
        // A QSettings built without arguments finds its store by these two names, so they are set
        // before init() or a dialog first makes one.
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaray"));
        QCoreApplication::setApplicationName(QStringLiteral("QuillmarkDialogs"));
        // setPath affects only QSettings objects made after it. Where native settings are plain
        // files, this keeps the clear() in init() away from the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral(QUILL_TEST_TMP "/extract-settings"));
        folder = QStringLiteral(QUILL_TEST_TMP "/extract");
        // Files of an earlier run would spoil this one: a leftover readonly.pdf could not be
        // opened for writing again, and a leftover out.pdf would fail the test that the check
        // leaves no file behind.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
    }
    // Qt Test calls this before each test function and each data row, so a check that a key is
    // absent does not depend on the rows before it.
    void init() { QSettings().clear(); }

    void startsWithTheRememberedFolder()
    {
        {
            // With the settings empty the field opens on the home folder, ending in a slash so
            // that a name can be typed straight after it.
            ExportPageDialog d(nullptr);
            QCOMPARE(d.ui->lineEdit_fileName->text(), QDir::homePath() + QLatin1Char('/'));
        }
        // Written between the two dialogs: the second one must pick the folder up while it is
        // constructed, as nothing else is called on it before the checks.
        QSettings().setValue(QStringLiteral("ExportPagesPath"), folder + QLatin1Char('/'));
        ExportPageDialog d(nullptr);
        QCOMPARE(d.path, folder + QLatin1Char('/'));
        QCOMPARE(d.ui->lineEdit_fileName->text(), folder + QLatin1Char('/'));
    }

    void okChecksTheName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("fieldAfter");
        const QString f = QStringLiteral(QUILL_TEST_TMP "/extract/");
        // A name that ends in a separator names no file. It is refused as typed, without ".pdf"
        // being added to the folder.
        QTest::newRow("folder only") << f << false << f;
        QTest::newRow("backslash at the end") << f + QStringLiteral("x\\") << false << f + QStringLiteral("x\\");
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("no extension") << f + QStringLiteral("out") << true << f + QStringLiteral("out.pdf");
        // The extension is compared without regard to case, so this does not become OUT.PDF.pdf.
        QTest::newRow("capital extension") << f + QStringLiteral("OUT.PDF") << true << f + QStringLiteral("OUT.PDF");
        // The dialog does not create folders: the name already ends in ".pdf" and is refused
        // because no/such does not exist.
        QTest::newRow("missing folder") << f + QStringLiteral("no/such/out.pdf") << false
                                        << f + QStringLiteral("no/such/out.pdf");
    }
    void okChecksTheName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, fieldAfter);
        ExportPageDialog d(nullptr);
        const Run run = pressOk(d, typed);
        QCOMPARE(run.accepted, accepted);
        QCOMPARE(d.ui->lineEdit_fileName->text(), fieldAfter);
        if (accepted) {
            QVERIFY(run.messages.isEmpty());
            // Only the folder is remembered, with its slash: typing .../extract/out stores
            // .../extract/.
            QCOMPARE(QSettings().value(QStringLiteral("ExportPagesPath")).toString(), folder + QLatin1Char('/'));
            QVERIFY(!QFile::exists(fieldAfter));  // the check leaves no file behind
        } else {
            // Comparing whole lists also proves that the message came exactly once. It quotes the
            // name as the field shows it after the check.
            QCOMPARE(run.messages, QStringList{QStringLiteral("Can't save to the file:") + fieldAfter +
                                               QStringLiteral("\nThe file may be read-only or used by another application.")});
            QVERIFY(!QSettings().contains(QStringLiteral("ExportPagesPath")));
        }
    }

    void existingFileKeepsItsBytes()
    {
        const QString name = folder + QStringLiteral("/existing.pdf");
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old bytes");
        f.close();
        ExportPageDialog d(nullptr);
        // The check for a writable name must not truncate the file, since the dialog accepts names
        // that already exist.
        QVERIFY(pressOk(d, name).accepted);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old bytes"));
    }

    void readOnlyFileIsRefused()
    {
        const QString name = folder + QStringLiteral("/readonly.pdf");
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner));
        // A trial open finds out whether the permission holds at all. An administrator may write
        // regardless, and then no refusal can be provoked. Append mode keeps the trial from
        // truncating the file.
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            QSKIP("the test runs with rights that ignore file permissions");
        ExportPageDialog d(nullptr);
        const Run run = pressOk(d, name);
        QVERIFY(!run.accepted);
        QCOMPARE(run.messages.size(), 1);
    }

    void browse_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("field");
        const QString f = QStringLiteral(QUILL_TEST_TMP "/extract/");
        // An empty answer stands for a cancelled file dialog; the field keeps its "start".
        QTest::newRow("cancelled") << QString() << QStringLiteral("start");
        // An answer this short is dropped like a cancel, with no ".pdf" added to it.
        QTest::newRow("three characters") << QStringLiteral("a.p") << QStringLiteral("start");
        QTest::newRow("extension added") << f + QStringLiteral("pages") << f + QStringLiteral("pages.pdf");
        QTest::newRow("extension kept") << f + QStringLiteral("pages.Pdf") << f + QStringLiteral("pages.Pdf");
    }
    void browse()
    {
        QFETCH(QString, answer);
        QFETCH(QString, field);
        ExportPageDialog d(nullptr);
        // Set by hand to a folder that differs from the home folder, so that the check of asked
        // proves the file dialog is opened at path.
        d.path = QStringLiteral("/start/");
        d.ui->lineEdit_fileName->setText(QStringLiteral("start"));
        QString asked;
        d.askFileName = [&](const QString& start) {
            asked = start;
            return answer;
        };
        QTest::mouseClick(d.ui->pb_Browse, Qt::LeftButton);
        QCOMPARE(asked, QStringLiteral("/start/"));
        QCOMPARE(d.ui->lineEdit_fileName->text(), field);
        // path follows the folder of an accepted answer, so .../extract/pages gives .../extract/.
        // A dropped answer leaves it at /start/.
        QCOMPARE(d.path, field == QLatin1String("start") ? QStringLiteral("/start/") : folder + QLatin1Char('/'));
        QVERIFY(!QSettings().contains(QStringLiteral("ExportPagesPath")));  // written on Ok only
    }

    void values()
    {
        ExportPageDialog d(nullptr);
        d.setPageCount(8);
        d.ui->lineEdit_fileName->setText(QStringLiteral("/x/out.pdf"));
        QString name;
        // The variables start with values other than the expected ones, so a getValues that left
        // them alone would fail.
        int from = 0, to = 0;
        bool single = true;
        // The return value tells whether the whole document is meant: true here with 1 to 8, false
        // below for a chosen range.
        QVERIFY(d.getValues(&name, &from, &to, &single));
        QCOMPARE(name, QStringLiteral("/x/out.pdf"));
        QCOMPARE(from, 1);
        QCOMPARE(to, 8);
        QVERIFY(!single);

        QTest::mouseClick(d.ui->rb_select, Qt::LeftButton);
        d.ui->sp_from->setValue(2);
        d.ui->sp_to->setValue(5);
        d.ui->sp_from->setValue(6);  // past the end: held at 5
        QCOMPARE(d.ui->sp_from->value(), 5);
        d.ui->sp_from->setValue(2);
        d.ui->ch_single->setChecked(true);
        QVERIFY(!d.getValues(&name, &from, &to, &single));
        QCOMPARE(from, 2);
        QCOMPARE(to, 5);
        QVERIFY(single);

        // Despite its name this choice hands out the whole document again, 1 to 8, although the
        // boxes were last set to 2 and 5.
        QTest::mouseClick(d.ui->rb_current, Qt::LeftButton);
        QVERIFY(d.getValues(&name, &from, &to, &single));
        QCOMPARE(from, 1);
        QCOMPARE(to, 8);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestExtractPagesDialog)
#include "tst_extract_pages_dialog.moc"
