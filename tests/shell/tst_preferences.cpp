// The Settings command of the window: the ten values and two colours the
// dialog hands back reach the window, the document and the settings store,
// and come back in the next window; Cancel changes nothing.

#include "DocPage.h"
#include "Document.h"
#include "MainOptions.h"
#include "MainWindow.h"
#include "ShellTestSupport.h"
#include "ui_MainOptionsDlg.h"
#include "ui_MainWindow.h"

#include "QtColorComboBox.h"
#include "QtFontComboBox.h"

#include <QTest>

#include <memory>

// Drives the Settings action from trigger to stored result, with a callback given to setRunDialog
// playing the user: it edits the dialog's widgets and returns the dialog code. The tests then
// compare the window, its document and an open page with what was entered. Windows are linked only
// through the settings store and the shared credentials member, so a second window shows what was
// really saved. Each test relies on init() having pointed the store at the scratch location first.
class TestPreferences : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    std::unique_ptr<MainWindow> makeWindow()
    {
        return std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
    }

private slots:
    // Qt Test calls this before every test function. One test stores a "lang" key and the other
    // expects none, so they must not see each other's settings.
    void init() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void acceptedValuesAreAppliedStoredAndReadBack()
    {
        {
            // This window lives only in the inner block, so it is destroyed before the next one is
            // built and reads the store.
            auto w = makeWindow();
            QVERIFY(w->form().actionPreferences->isEnabled());
            // A page open while the settings change takes them too.
            w->document()->addPage(200, 200, 0, 0, 200, 200);
            DocPage* open = w->document()->page(w->document()->pageCount() - 1);
            w->setRunDialog([](QDialog* dialog) {
                auto* d = qobject_cast<MainOptions*>(dialog);
                // A dialog of another type counts as cancelled, so the test fails on the
                // comparisons below and not on a null pointer.
                if (!d)
                    return int(QDialog::Rejected);
                d->ui->spinBox->setValue(321);
                d->ui->checkBox->setChecked(true);
                d->ui->checkBox_2->setChecked(true);
                d->ui->checkBox_3->setChecked(false);
                d->ui->cb_updates->setCurrentIndex(2);
                d->ui->ch_pdfa->setChecked(true);
                d->defaultFontBox->setEditText(QStringLiteral("No Such Family 42"));
                d->ui->ch_backup_file->setChecked(false);
                // The folder chooser is replaced before the browse button is clicked, as the click
                // is what asks for the path.
                d->askFolder = [](const QString&) { return QStringLiteral("/saved/here"); };
                d->ui->cb_destination->setCurrentIndex(2);
                d->ui->tb_browse->click();
                // findText gives -1 for a missing name, which would clear the selection, so the
                // colour names must match the box entries exactly.
                d->highlightColorBox->setCurrentIndex(d->highlightColorBox->findText(QStringLiteral("Dark green")));
                d->requiredColorBox->setCurrentIndex(d->requiredColorBox->findText(QStringLiteral("Blue")));
                d->ui->cb_language->setCurrentIndex(14);
                // click() runs the dialog's own OK handling before it returns, so result() reports
                // what the dialog decided, not a fixed Accepted.
                d->ui->buttonBox->button(QDialogButtonBox::Ok)->click();
                return d->result();
            });
            w->form().actionPreferences->trigger();
            QCOMPARE(w->settings().mouseMoveTime, 321);
            QCOMPARE(w->document()->mouseMoveTime(), 321);
            QVERIFY(w->document()->selectOnHover());
            QVERIFY(open->selectOnHover());
            QCOMPARE(open->mouseMoveTime(), 321);
            QVERIFY(!open->antialiasing());
            QCOMPARE(open->highlightColor(), QColor(Qt::darkGreen));
            QCOMPARE(open->defaultFontName(), QStringLiteral("No Such Family 42"));
            QVERIFY(!w->document()->antialiasing());
            QVERIFY(w->document()->model()->pdfA());
            QCOMPARE(w->document()->highlightColor(), QRgb(QColor(Qt::darkGreen).rgb()));
            // Index 14 of the language box is expected to be stored as this code, so reordering
            // that list breaks the check.
            QCOMPARE(QSettings().value(QStringLiteral("lang")).toString(), QStringLiteral("de_de"));
        }
        auto next = makeWindow();
        QCOMPARE(next->settings().mouseMoveTime, 321);
        QVERIFY(next->settings().openPdfAfterSaving);
        QVERIFY(next->settings().selectedItemHoverMouse);
        QVERIFY(!next->settings().antialiasingTextImages);
        QCOMPARE(next->settings().checkUpdates, 2);
        QVERIFY(next->settings().pdfA);
        QCOMPARE(next->settings().defaultFont, QStringLiteral("No Such Family 42"));
        QVERIFY(!next->settings().createBackupFile);
        QCOMPARE(next->settings().destinationSaveAs, 2);
        // The chooser returned "/saved/here"; the stored form ends in a slash.
        QCOMPARE(next->settings().strDestinationSaveAs, QStringLiteral("/saved/here/"));
        QCOMPARE(next->settings().highlightFormColor, QRgb(QColor(Qt::darkGreen).rgb()));
        QCOMPARE(next->settings().highlightRequiredFormColor, QRgb(QColor(Qt::blue).rgb()));
    }

    void cancelChangesNothing()
    {
        auto w = makeWindow();
        // The starting value is read, not assumed, so the test survives a changed default as long
        // as that is not 999.
        const int delay = w->settings().mouseMoveTime;
        w->setRunDialog([](QDialog* dialog) {
            if (auto* d = qobject_cast<MainOptions*>(dialog))
                d->ui->spinBox->setValue(999);
            return int(QDialog::Rejected);
        });
        w->form().actionPreferences->trigger();
        QCOMPARE(w->settings().mouseMoveTime, delay);
        QVERIFY(!QSettings().contains(QStringLiteral("lang")));
    }
};

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
