// A protected file keeps its protection: saved again, qpdf finds the same
// user and owner passwords and the same permissions, whether the file was
// opened with its user or its owner password. Opened with the user password
// only, Document Properties refuses to change the security until the owner
// password is given; opened with the owner password, it shows the file's
// protection and lets it be changed or taken off. The status bar says so. A file whose owner
// entry cannot be written again is not saved unprotected but refused.

#include "Document.h"
#include "FileSettingsDialog.h"
#include "LoaderThread.h"
#include "MainWindow.h"
#include "PasswordOpenDialog.h"
#include "ShellTestSupport.h"
#include "hang_bound.h"
#include "process_run.h"
#include "ui_FileSettings.h"
#include "ui_PasswordOpenDialog.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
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

    // A window whose own protection choice is off, with `name` (a fixture,
    // or a whole path) opened using `password` (a prompt that gives it
    // whenever asked) and fully loaded.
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
        w->openPdfFile(QDir::isAbsolutePath(name) ? name : fixture(name));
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
        QTest::addColumn<QString>("password");  // given at open
        QTest::addColumn<QString>("user");      // the file's user password
        QTest::newRow("revision 3, printing and forms only") << "rc4-128-print-forms.pdf" << "user" << "user";
        QTest::newRow("revision 4, printing and forms only") << "aes-128-print-forms.pdf" << "user" << "user";
        QTest::newRow("empty user password") << "rc4-128-empty-user.pdf" << "" << "";
        // Opened as owner, the file's protection is kept too, untouched
        // Document Properties or not.
        QTest::newRow("revision 3, owner password") << "rc4-128-print-forms.pdf" << "owner" << "user";
        QTest::newRow("revision 4, owner password") << "aes-128-print-forms.pdf" << "owner" << "user";
        QTest::newRow("revision 2, owner password") << "rc4-40.pdf" << "owner" << "user";
    }
    void savedWithTheSamePasswordsAndPermissions()
    {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(QString, user);
        ModalCloser closer;
        auto w = openWith(file, password);
        QCOMPARE(w->currentFile(), fixture(file));
        QVERIFY(noteShown(*w));
        const QString saved = freshFolder(QStringLiteral("same")) + QStringLiteral("/saved.pdf");
        QVERIFY(saveAs(*w, saved));
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(QLatin1Char('\n'))));

        const QStringList original = protectionSeenBy(fixture(file), QStringLiteral("owner"));
        QVERIFY(original.contains(QStringLiteral("Supplied password is owner password")));
        QCOMPARE(protectionSeenBy(saved, QStringLiteral("owner")), original);
        QCOMPARE(protectionSeenBy(saved, user), protectionSeenBy(fixture(file), user));
        QVERIFY(protectionSeenBy(saved, user).contains(QStringLiteral("Supplied password is user password")));
        // Saved again, it is still the same.
        QVERIFY(w->saveDocument());
        QCOMPARE(protectionSeenBy(saved, QStringLiteral("owner")), original);
    }

    // Opened with the owner password, the Security tab shows the file's
    // protection, unlocked: OK keeps it, "No Encryption" takes it off, and
    // new permissions are written.
    void ownerSeesAndChangesTheProtection_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("change");  // 0 none, 1 "No Encryption", 2 copying allowed too
        for (const auto& [file, method] : {std::pair{"rc4-128-print-forms.pdf", "RC4 128-bit"},
                                           std::pair{"aes-128-print-forms.pdf", "AES 128-bit"}}) {
            QTest::addRow("%s, OK", method) << file << method << 0;
            QTest::addRow("%s, no encryption", method) << file << method << 1;
            QTest::addRow("%s, copying allowed", method) << file << method << 2;
        }
    }
    void ownerSeesAndChangesTheProtection()
    {
        QFETCH(QString, file);
        QFETCH(QString, method);
        QFETCH(int, change);
        ModalCloser closer;
        auto w = openWith(file, QStringLiteral("owner"));
        QVERIFY(noteShown(*w));
        bool shown = false;
        QString note;
        w->setRunDialog([&](QDialog* dialog) {
            auto* d = qobject_cast<FileSettings*>(dialog);
            if (!d)
                return int(QDialog::Rejected);
            const auto* ui = d->ui;
            shown = ui->cb_security->isEnabled() && ui->cb_security->currentIndex() == 1
                && ui->gb_pdf_protect->isEnabled() && ui->ch_pdf_print->isChecked() && ui->ch_pdf_highprint->isChecked()
                && ui->ch_pdf_fillandsign->isChecked() && !ui->ch_pdf_copy->isChecked() && !ui->ch_pdf_edit->isChecked()
                && !ui->ch_pdf_editnotes->isChecked() && !ui->ch_pdf_assemble->isChecked()
                && d->findChild<QPushButton*>(QStringLiteral("pb_owner_password"))->isHidden();
            const auto* label = d->findChild<QLabel*>(QStringLiteral("lb_protection_kept"));
            note = label->isHidden() ? QString() : label->text();
            if (change == 1)
                ui->cb_security->setCurrentIndex(0);
            if (change == 2)
                ui->ch_pdf_copy->setChecked(true);
            ui->buttonBox->button(QDialogButtonBox::Ok)->click();
            return d->result();
        });
        w->on_actionProperties_triggered(false);
        QVERIFY(shown);
        QVERIFY2(note.contains(method), qPrintable(note));

        const QString saved = freshFolder(QStringLiteral("owner")) + QStringLiteral("/saved.pdf");
        QVERIFY(saveAs(*w, saved));
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(QLatin1Char('\n'))));
        const QStringList original = protectionSeenBy(fixture(file), QStringLiteral("owner"));
        if (change == 1) {
            QCOMPARE(protectionSeenBy(saved, QString()), QStringList{"File is not encrypted"});
            return;
        }
        QStringList expected = original;
        if (change == 2)
            expected.replaceInStrings(QStringLiteral("extract for any purpose: not allowed"),
                                      QStringLiteral("extract for any purpose: allowed"));
        QCOMPARE(protectionSeenBy(saved, QStringLiteral("owner")), expected);
        QVERIFY(protectionSeenBy(saved, QStringLiteral("user")).contains(
            QStringLiteral("Supplied password is user password")));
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

    // File > Print on a file that withholds printing: refused when it was
    // opened with the user password, offered with the owner password.
    void printingFollowsThePermissions_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("offered");
        QTest::newRow("user password") << "user" << false;
        QTest::newRow("owner password") << "owner" << true;
    }
    void printingFollowsThePermissions()
    {
        QFETCH(QString, password);
        QFETCH(bool, offered);
        const QString file = freshFolder(QStringLiteral("print")) + QStringLiteral("/no-print.pdf");
        QCOMPARE(run(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("user"),
                                              QStringLiteral("owner"), QStringLiteral("128"),
                                              QStringLiteral("--use-aes=y"), QStringLiteral("--print=none"), QStringLiteral("--"),
                                              fixture(QStringLiteral("base.pdf")), file})
                     .exitCode,
                 0);
        ModalCloser closer;
        auto w = openWith(file, password);
        QCOMPARE(w->currentFile(), file);
        bool dialogRun = false;
        w->setRunDialog([&](QDialog*) {
            dialogRun = true;
            return int(QDialog::Rejected);
        });
        w->on_actionPrint_triggered(false);
        QCOMPARE(dialogRun, offered);
        if (offered) {
            QVERIFY(closer.texts.isEmpty());
        } else {
            QCOMPARE(closer.texts.size(), 1);
            QVERIFY2(closer.texts.first().contains(QStringLiteral("not allow printing")),
                     qPrintable(closer.texts.first()));
        }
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

    // Protection belongs to the document it was set on. A document protected
    // in Document Properties and saved, then left for another (opened, new,
    // the window emptied by Close, or the first of the next run): the other
    // one saves unencrypted. Its Security tab starts at "No Encryption"; the
    // remembered passwords protect it only when the user turns protection
    // on there.
    void protectionStaysWithItsDocument_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("open another PDF") << "pdf";
        QTest::newRow("open an XPS file") << "xps";
        QTest::newRow("new document") << "new";
        QTest::newRow("close, then a new document") << "close";
        QTest::newRow("next run") << "next run";
    }
    void protectionStaysWithItsDocument()
    {
        QFETCH(QString, road);
        QSettings().clear();
        credentials.entries.clear();
        ModalCloser closer;
        const QString folder = freshFolder(QStringLiteral("stays-") + QString(road).replace(QLatin1Char(' '), QLatin1Char('-')));
        const QString first = folder + QStringLiteral("/first.pdf");
        QVERIFY(QFile::copy(QStringLiteral(QUILL_TEST_DATA "/pageops/five.pdf"), first));
        QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner);
        const auto protect = [](MainWindow& w, const QString& user, const QString& owner, bool* noneShown) {
            w.setRunDialog([=](QDialog* dialog) {
                auto* d = qobject_cast<FileSettings*>(dialog);
                if (!d)
                    return int(QDialog::Rejected);
                if (noneShown)
                    *noneShown = d->ui->cb_security->currentIndex() == 0 && d->ui->le_pdf_user_pw->text().isEmpty()
                        && d->ui->le_pdf_owner_pw->text().isEmpty();
                d->ui->cb_security->setCurrentIndex(1);
                d->ui->le_pdf_user_pw->setText(user);
                d->ui->le_pdf_owner_pw->setText(owner);
                d->ui->buttonBox->button(QDialogButtonBox::Ok)->click();
                return d->result();
            });
            w.on_actionProperties_triggered(false);
        };

        // No backup copies: the notes about them are not this test's matter.
        const auto noBackup = [](MainWindow& w) {
            ShellSettings settings = w.settings();
            settings.createBackupFile = false;
            w.setSettings(settings);
        };
        auto w = openWith(first, QString());
        noBackup(*w);
        protect(*w, QStringLiteral("first"), QStringLiteral("first-owner"), nullptr);
        QVERIFY(w->saveDocument());
        QVERIFY(protectionSeenBy(first, QStringLiteral("first")).contains(QStringLiteral("Supplied password is user password")));

        if (road == QLatin1String("pdf")) {
            w->openPdfFile(QStringLiteral(QUILL_TEST_DATA "/pageops/other.pdf"));
        } else if (road == QLatin1String("xps")) {
            w->openXPSFile(QStringLiteral(QUILL_TEST_DATA "/xps/landscape.xps"));
        } else if (road == QLatin1String("new") || road == QLatin1String("close")) {
            if (road == QLatin1String("close")) {
                // Closed, the window holds no document and no protection;
                // the next one is a new document.
                w->on_actionClose_triggered(false);
                QVERIFY(!w->fileSettings().protect);
                QVERIFY(w->fileSettings().user_pw.isEmpty() && w->fileSettings().owner_pw.isEmpty());
            }
            w->setNewDocumentPrompt([](NewDocumentValues*) { return true; });
            w->on_actionNew_triggered(false);
        } else {
            w.reset();
            w = openWith(QStringLiteral(QUILL_TEST_DATA "/pageops/other.pdf"), QString());
            noBackup(*w);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w->isLoading(), kHangMs);
        QVERIFY(!w->fileSettings().protect);
        QVERIFY(!w->keptProtection());

        const QString second = folder + QStringLiteral("/second.pdf");
        QVERIFY(saveAs(*w, second));
        QCOMPARE(protectionSeenBy(second, QString()), QStringList{"File is not encrypted"});

        // Protection turned on there with the fields left empty takes the
        // remembered passwords.
        bool noneShown = false;
        protect(*w, QString(), QString(), &noneShown);
        QVERIFY(noneShown);
        QVERIFY(w->saveDocument());
        QVERIFY(protectionSeenBy(second, QStringLiteral("first")).contains(QStringLiteral("Supplied password is user password")));
        QVERIFY(protectionSeenBy(second, QStringLiteral("first-owner")).contains(QStringLiteral("Supplied password is owner password")));
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestKeptProtection)
#include "tst_kept_protection.moc"
