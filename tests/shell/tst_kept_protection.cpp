// A protected file opened with its user password only keeps its protection:
// saved again, qpdf finds the same user and owner passwords and the same
// permissions; Document Properties refuses to change the security until
// the owner password is given; the status bar says so. A file whose owner
// entry cannot be written again is not saved unprotected but refused.

#include "Document.h"
#include "FileSettingsDialog.h"
#include "LoaderThread.h"
#include "MainWindow.h"
#include "PasswordOpenDialog.h"
#include "ShellTestSupport.h"
#include "process_run.h"
#include "ui_FileSettings.h"
#include "ui_PasswordOpenDialog.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/security/") + name;
}

QString freshFolder(const QString& name)
{
    const QString folder = QStringLiteral(QUILL_TEST_TMP "/kept-protection-") + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// qpdf's account of a file's protection opened with `password`: which
// password it was, the user password, and every permission line.
QStringList protectionSeenBy(const QString& pdf, const QString& password)
{
    const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--password=") + password,
                                               QStringLiteral("--show-encryption"), pdf});
    QStringList lines;
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Supplied password")) || line.startsWith(QLatin1String("User password"))
            || line.endsWith(QLatin1String(": allowed")) || line.endsWith(QLatin1String(": not allowed"))
            || line.startsWith(QLatin1String("File is not encrypted")))
            lines << line;
    }
    return lines;
}

} // namespace

class TestKeptProtection : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    // A window whose own protection choice is off, with `name` opened using
    // `password` (a prompt that gives it whenever asked) and fully loaded.
    std::unique_ptr<MainWindow> openWith(const QString& name, const QString& password)
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        file_settings_t own = w->fileSettings();
        own.protect = false;
        own.user_pw.clear();
        own.owner_pw.clear();
        w->setFileSettings(own);
        w->setPasswordPrompt([password](PasswordOpenDialog* d) {
            d->ui->lineEdit->setText(password);
            d->pushButton_OK();
            return d->result();
        });
        w->openPdfFile(fixture(name));
        w->loaderThread()->wait();
        QCoreApplication::sendPostedEvents();
        return w;
    }

    static bool saveAs(MainWindow& w, const QString& path)
    {
        w.setSaveAsPrompt([path](const QString&, const QString&, QString* filter) {
            *filter = QStringLiteral("PDF Files (*.pdf)");
            return path;
        });
        return w.saveDocumentAs();
    }

    static bool noteShown(const MainWindow& w)
    {
        return w.findChild<QLabel*>(QStringLiteral("protectionNote"))->isVisibleTo(&w);
    }

private slots:
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void savedWithTheSamePasswordsAndPermissions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("kept");
        QTest::newRow("revision 3, printing and forms only") << "rc4-128-print-forms.pdf" << "user" << true;
        QTest::newRow("revision 4, printing and forms only") << "aes-128-print-forms.pdf" << "user" << true;
        QTest::newRow("empty user password") << "rc4-128-empty-user.pdf" << "" << true;
        // Opened as owner, the window's own choice (no protection) applies.
        QTest::newRow("opened with the owner password") << "rc4-128-print-forms.pdf" << "owner" << false;
    }
    void savedWithTheSamePasswordsAndPermissions()
    {
        QFETCH(QString, file);
        QFETCH(QString, user);
        QFETCH(bool, kept);
        ModalCloser closer;
        auto w = openWith(file, user);
        QCOMPARE(w->currentFile(), fixture(file));
        QCOMPARE(noteShown(*w), kept);
        const QString saved = freshFolder(QStringLiteral("same")) + QStringLiteral("/saved.pdf");
        QVERIFY(saveAs(*w, saved));
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(QLatin1Char('\n'))));

        if (!kept) {
            QCOMPARE(protectionSeenBy(saved, QString()), QStringList{"File is not encrypted"});
            return;
        }
        const QStringList original = protectionSeenBy(fixture(file), QStringLiteral("owner"));
        QVERIFY(original.contains(QStringLiteral("Supplied password is owner password")));
        QCOMPARE(protectionSeenBy(saved, QStringLiteral("owner")), original);
        QCOMPARE(protectionSeenBy(saved, user), protectionSeenBy(fixture(file), user));
        // Saved again, it is still the same.
        QVERIFY(w->saveDocument());
        QCOMPARE(protectionSeenBy(saved, QStringLiteral("owner")), original);
    }

    // Document Properties on a kept protection: a change is refused until the
    // owner password is given; with it, the protection can be taken off.
    void changingTheSecurityNeedsTheOwnerPassword_data()
    {
        QTest::addColumn<QString>("answer");       // to "Owner Password..."; empty: cancelled
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("protectedAfter");
        const QString refused = QStringLiteral("The security settings can be changed only after the owner password "
                                               "is given.");
        const QString wrong = QStringLiteral("The owner password was not accepted: the security settings stay as "
                                             "they are.");
        QTest::newRow("no owner password") << QString() << QStringList{refused, refused} << true;
        QTest::newRow("wrong owner password") << "user" << QStringList{refused, wrong, refused} << true;
        QTest::newRow("owner password") << "owner" << QStringList{refused} << false;
    }
    void changingTheSecurityNeedsTheOwnerPassword()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, protectedAfter);
        ModalCloser closer;
        auto w = openWith(QStringLiteral("rc4-128-print-forms.pdf"), QStringLiteral("user"));
        QStringList shown;
        bool lockedAtFirst = false;
        w->setRunDialog([&](QDialog* dialog) {
            auto* d = qobject_cast<FileSettings*>(dialog);
            if (!d)
                return int(QDialog::Rejected);
            d->showMessage = [&](const QString& text) { shown << text; };
            d->askOwnerPassword = [answer] { return answer; };
            lockedAtFirst = !d->ui->cb_security->isEnabled() && d->ui->cb_security->currentIndex() == 1;
            d->ui->cb_security->setCurrentIndex(0);  // "No Encryption" before the owner password
            d->findChild<QPushButton*>(QStringLiteral("pb_owner_password"))->click();
            d->ui->cb_security->setCurrentIndex(0);
            d->ui->buttonBox->button(QDialogButtonBox::Ok)->click();
            return d->result();
        });
        w->on_actionProperties_triggered(false);
        QVERIFY(lockedAtFirst);
        QCOMPARE(shown, messages);
        QCOMPARE(noteShown(*w), protectedAfter);

        const QString saved = freshFolder(QStringLiteral("change")) + QStringLiteral("/saved.pdf");
        QVERIFY(saveAs(*w, saved));
        if (protectedAfter)
            QCOMPARE(protectionSeenBy(saved, QStringLiteral("owner")),
                     protectionSeenBy(fixture(QStringLiteral("rc4-128-print-forms.pdf")), QStringLiteral("owner")));
        else
            QCOMPARE(protectionSeenBy(saved, QString()), QStringList{"File is not encrypted"});
    }

    // A 40-bit file's owner entry cannot be written into the writer's 128-bit
    // file: the save is refused rather than written without the protection.
    void protectionThatCannotBeWrittenIsNotDropped()
    {
        ModalCloser closer;
        auto w = openWith(QStringLiteral("rc4-40.pdf"), QStringLiteral("user"));
        QVERIFY(noteShown(*w));
        const QString saved = freshFolder(QStringLiteral("refused")) + QStringLiteral("/saved.pdf");
        QVERIFY(!saveAs(*w, saved));
        QVERIFY(!QFile::exists(saved));
        QCOMPARE(closer.texts.size(), 1);
        QVERIFY2(closer.texts.first().contains(QStringLiteral("without the owner password")),
                 qPrintable(closer.texts.first()));
    }
};

QTEST_MAIN(TestKeptProtection)
#include "tst_kept_protection.moc"
