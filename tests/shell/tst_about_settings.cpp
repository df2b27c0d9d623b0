// The About box, and the settings written at exit and read at the next
// start (in a settings folder of the test's own).

#include "AboutDialog.h"
#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "ShellTestSupport.h"
#include "ui_AboutDialog.h"
#include "ui_MainWindow.h"

#include "hang_bound.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Checks the About box, and the way settings travel from one main window to the next. The settings
// tests plant values through QSettings or change a live window, let the window's destruction write
// its state, then read the store or build a second window to see what comes back. Scope is
// therefore part of these tests: a window or QSettings object inside braces has to be gone before
// the lines after them run. init() empties the scratch settings before each test and data row, so
// no setting carries over, while the credential store is one member that the windows share.
class TestAboutSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> makeWindow()
    {
        // Each window gets a plain pointer to the member store. The windows are locals of the
        // tests, so the store outlives them, and two windows made in one test see the same
        // entries.
        return std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(),
                                            &credentials);
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows that
    // store different values start from empty settings.
    void init() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void aboutOpensAndCloses()
    {
        auto w = makeWindow();
        // Has to exist before the trigger, which blocks while the box is open: the closer's 20 ms
        // timer fires inside the box's own event loop and closes it.
        ModalCloser closer;
        w->form().actionAbout_Quillmark->trigger();  // returns once the box is closed
        QCOMPARE(closer.seen, QStringList({QStringLiteral("AboutDialog")}));
        QCOMPARE(closer.visibleWhenClosed, QList<bool>({true}));
        // The closed box must not stay behind as a child of the window, or each opening would add
        // another one.
        QVERIFY(w->findChildren<AboutDialog*>().isEmpty());
    }

    void aboutContents()
    {
        AboutDialog box(nullptr);
        QCOMPARE(box.size(), QSize(512, 220));
        // Minimum and maximum equal to the size mean that the user cannot resize the box.
        QCOMPARE(box.minimumSize(), QSize(512, 220));
        QCOMPARE(box.maximumSize(), QSize(512, 220));
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        auto* picture = box.findChild<QLabel*>(QStringLiteral("label"));
        QVERIFY(picture);
        QVERIFY(!picture->pixmap().isNull());  // the compiled-in picture was found
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("label_3"))->text(), QStringLiteral("Quillmark 1.9"));
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("label_4"))->text(), QStringLiteral("Build 1.9.25"));
        QVERIFY(box.findChild<QLabel*>(QStringLiteral("label_5"))->openExternalLinks());
        auto* ok = box.findChild<QPushButton*>(QStringLiteral("pushButton"));
        QCOMPARE(ok->text(), QStringLiteral("Ok"));
        // Opened with show(), which returns at once, so the test itself can click the button and
        // see the box go; a blocking call would never reach the click.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box, kHangMs));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!box.isVisible());
        // Centred with integer division on a 1024 x 768 screen at the origin.
        QCOMPARE(AboutDialog::centredPosition(QSize(512, 220), 1023, 767), QPoint(255, 273));
    }

    void firstStartDefaults()
    {
        auto w = makeWindow();
        // The folder settings end in a slash, so the expected path needs one added;
        // writableLocation() returns none.
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/";
        QCOMPARE(w->settings().openPath, docs);
        QCOMPARE(w->settings().savePath, docs);
        QCOMPARE(w->settings().exportImagePath, docs);
        QCOMPARE(w->settings().jpegLevel, 80);
        // The JPEG quality is held in both the shell's settings and the document's file settings;
        // the two have to start out equal.
        QCOMPARE(w->fileSettings().jpeg_quality, 80);
        QCOMPARE(w->fileSettings().color_images, 0);
        QCOMPARE(w->fileSettings().monochrome_images, 3);
        QCOMPARE(w->settings().checkUpdates, 1);
        QCOMPARE(w->settings().mouseMoveTime, 100);
        // The value must also have been handed to the document, not just read into the settings.
        QCOMPARE(w->document()->mouseMoveTime(), 100);
        QVERIFY(w->settings().antialiasingTextImages);
        QCOMPARE(w->settings().defaultFont, QStringLiteral("Standart Font: Helvetica"));
        QVERIFY(w->form().actionMain_Tool_Bar->isChecked());
        QVERIFY(w->settings().createBackupFile);
        // Saving and protection.
        QCOMPARE(w->settings().openImagePath, docs);
        QCOMPARE(w->settings().strDestinationSaveAs, docs);
        QCOMPARE(w->settings().destinationSaveAs, 0);
        QVERIFY(!w->settings().openPdfAfterSaving);
        QVERIFY(!w->settings().pdfA);
        QCOMPARE(w->settings().tiffFormat, 0);
        QVERIFY(w->settings().imageFormat.isEmpty());
        const file_settings_t& f = w->fileSettings();
        QVERIFY(!f.protect);
        // The permissions start as refused one by one, apart from the protect flag checked above.
        for (bool allowed : {f.print, f.edit, f.copy, f.editnotes, f.fillandsign,
                             f.accessible, f.assemble, f.highprint})
            QVERIFY(!allowed);
        QVERIFY(f.user_pw.isEmpty() && f.owner_pw.isEmpty());
        QVERIFY(!f.jp2_lossless);
        QCOMPARE(f.page_mode, QStringLiteral("UseNone"));
        QVERIFY(w->recentFilesMenu()->actions().isEmpty());
    }

    void storedCodesAreBroughtIntoRange_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("mono");
        QTest::addColumn<int>("colourCode");
        QTest::addColumn<int>("monoCode");
        QTest::newRow("jpeg, zip") << 0 << 2 << 0 << 2;
        QTest::newRow("jpeg2000, jbig2") << 1 << 3 << 1 << 3;
        // A code out of range does not fall back to the first-start value in every case: a colour
        // code of 7 or -1 becomes 2, though a missing key gives 0. For monochrome, 5 and 0 both
        // become 3, which is also what a missing key gives.
        QTest::newRow("out of range") << 7 << 5 << 2 << 3;
        QTest::newRow("negative, zero") << -1 << 0 << 2 << 3;
    }
    void storedCodesAreBroughtIntoRange()
    {
        QFETCH(int, colour);
        QFETCH(int, mono);
        {
            // The inner scope destroys this object, which writes its pending changes, before the
            // window reads them.
            QSettings s;
            s.setValue(QStringLiteral("color_images"), colour);
            s.setValue(QStringLiteral("monochrome_images"), mono);
        }
        auto w = makeWindow();
        // QTEST compares with the named column of the current row, so the expected codes need no
        // QFETCH.
        QTEST(w->fileSettings().color_images, "colourCode");
        QTEST(w->fileSettings().monochrome_images, "monoCode");
    }

    // The editing mode of one run comes back in the next: select text only
    // together with the hand tool.
    void editingModeKept_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<bool>("selectText");
        QTest::addColumn<bool>("selectTextAfter");
        QTest::newRow("edit document") << false << false << false;
        QTest::newRow("hand tool") << true << false << false;
        QTest::newRow("select text") << true << true << true;
        // The one row whose stored value changes: select text is dropped because the lock is off.
        QTest::newRow("select text without hand tool") << false << true << false;
    }
    void editingModeKept()
    {
        QFETCH(bool, lock);
        QFETCH(bool, selectText);
        {
            QSettings s;
            s.setValue(QStringLiteral("Lock_Fields"), lock);
            s.setValue(QStringLiteral("text_sesion"), selectText);
        }
        // The window is built and destroyed at once, never shown or closed, so reading at start
        // and writing back must both happen without any user action.
        makeWindow().reset();
        QSettings s;
        QCOMPARE(s.value(QStringLiteral("Lock_Fields")).toBool(), lock);
        QTEST(s.value(QStringLiteral("text_sesion")).toBool(), "selectTextAfter");
    }

    // The stored mode is switched on at start as its action does (Edit
    // Document when the store holds no other); the mode at exit is stored
    // and comes back at the next start (Edit Text as Edit Document).
    void editingModeRestoredAndStored_data()
    {
        QTest::addColumn<QVariant>("lock");
        QTest::addColumn<QVariant>("selectText");
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("nextStart");
        // An invalid QVariant stands for a key that is not stored at all, which is a different
        // case from a stored false.
        const QVariant none;
        QTest::newRow("nothing stored, hand tool chosen")
            << none << none << "actionEdit_Document" << "actionLock_Fields" << "actionLock_Fields";
        QTest::newRow("hand tool, select text chosen")
            << QVariant(true) << QVariant(false) << "actionLock_Fields" << "actionSelect_Text" << "actionSelect_Text";
        QTest::newRow("select text, edit document chosen")
            << QVariant(true) << QVariant(true) << "actionSelect_Text" << "actionEdit_Document"
            << "actionEdit_Document";
        QTest::newRow("select text without hand tool, edit text chosen")
            << QVariant(false) << QVariant(true) << "actionEdit_Document" << "actionEdit_Text"
            << "actionEdit_Document";
        // The empty name means that no action is triggered, so the mode found at start must itself
        // survive the exit.
        QTest::newRow("hand tool kept") << QVariant(true) << QVariant(false) << "actionLock_Fields" << QString()
                                        << "actionLock_Fields";
    }
    void editingModeRestoredAndStored()
    {
        QFETCH(QVariant, lock);
        QFETCH(QVariant, selectText);
        QFETCH(QString, atStart);
        QFETCH(QString, chosen);
        QFETCH(QString, nextStart);
        {
            QSettings s;
            if (lock.isValid())
                s.setValue(QStringLiteral("Lock_Fields"), lock);
            if (selectText.isValid())
                s.setValue(QStringLiteral("text_sesion"), selectText);
        }
        // The document's flags for each mode action: lock, select text.
        const QHash<QString, QPair<bool, bool>> flags = {
            {QStringLiteral("actionEdit_Document"), {false, false}},
            {QStringLiteral("actionEdit_Text"), {false, false}},
            {QStringLiteral("actionLock_Fields"), {true, false}},
            {QStringLiteral("actionSelect_Text"), {true, true}}};
        // Exactly one of the four actions may be checked. Edit Document and Edit Text have the
        // same two flags, so only the checked action tells them apart; the flags are all that gets
        // stored, which is why Edit Text returns as Edit Document.
        const auto verifyMode = [&](MainWindow& w, const QString& mode) {
            for (const QString& name : flags.keys())
                QVERIFY2(w.findChild<QAction*>(name)->isChecked() == (name == mode), qPrintable(name));
            QCOMPARE(w.document()->lockFields(), flags.value(mode).first);
            QCOMPARE(w.document()->selectTextMode(), flags.value(mode).second);
            // The page answers for the lock itself, so it is checked as well as the document.
            QCOMPARE(w.document()->page(0)->lockFields(), flags.value(mode).first);
        };
        {
            auto w = makeWindow();
            verifyMode(*w, atStart);
            if (!chosen.isEmpty())
                w->findChild<QAction*>(chosen)->trigger();
        }
        // With Edit Text chosen after a start in Edit Document, this is Edit Text: both flags are
        // stored as false, and the next start shows Edit Document.
        const QString stored = chosen.isEmpty() ? atStart : chosen;
        {
            QSettings s;
            QCOMPARE(s.value(QStringLiteral("Lock_Fields")).toBool(), flags.value(stored).first);
            QCOMPARE(s.value(QStringLiteral("text_sesion")).toBool(), flags.value(stored).second);
        }
        auto next = makeWindow();
        verifyMode(*next, nextStart);
    }

    // What one run holds at exit, the next run reads at start.
    void writtenAtExitReadAtNextStart()
    {
        {
            auto w = makeWindow();
            {
                // Copied, changed and handed back whole, so fields not named here keep their
                // values. The new values differ from the first-start ones (55 against 80, 250
                // against 100), so a default cannot pass for a value that was kept.
                ShellSettings settings = w->settings();
                settings.openPath = QStringLiteral("/data/in/");
                settings.savePath = QStringLiteral("/data/out/");
                settings.jpegLevel = 55;
                settings.mouseMoveTime = 250;
                settings.defaultFont = QStringLiteral("Standart Font: Times");
                settings.antialiasingTextImages = false;
                settings.checkUpdates = 2;
                w->setSettings(settings);
            }
            {
                // Only copy is granted among the permissions, so that the next run can show it
                // returning without the others.
                file_settings_t file = w->fileSettings();
                file.protect = true;
                file.copy = true;
                file.color_images = 1;
                file.user_pw = QStringLiteral("open sesame");
                w->setFileSettings(file);
            }
            // Two bars are switched off and the main tool bar is left on, so the later checks
            // cover both states.
            w->form().actionStatusbar->setChecked(false);
            w->form().actionFonts_Tool_Bar->setChecked(false);
            // The size is compared as normalGeometry() later, so the window is put in its normal
            // state before it is resized.
            w->showNormal();
            w->resize(700, 480);
            QVERIFY(QTest::qWaitForWindowExposed(w.get(), kHangMs));
            // Planted while the window is alive and has already read its settings, so it is the
            // exit that has to remove the key.
            QSettings().setValue(QStringLiteral("image_file_name"), QStringLiteral("left over"));
        }
        QSettings s;
        QVERIFY(!s.contains(QStringLiteral("image_file_name")));
        // Rules out the password's own text in the settings. A missing key passes too, since it
        // reads as an empty string.
        QVERIFY(!s.value(QStringLiteral("pdf_user_pw")).toString().contains(QStringLiteral("sesame")));

        auto w = makeWindow();
        QCOMPARE(w->settings().openPath, QStringLiteral("/data/in/"));
        QCOMPARE(w->settings().savePath, QStringLiteral("/data/out/"));
        QCOMPARE(w->settings().jpegLevel, 55);
        QCOMPARE(w->settings().mouseMoveTime, 250);
        QCOMPARE(w->document()->mouseMoveTime(), 250);
        QCOMPARE(w->settings().defaultFont, QStringLiteral("Standart Font: Times"));
        QCOMPARE(w->document()->defaultFontName(), QStringLiteral("Standart Font: Times"));
        QVERIFY(!w->settings().antialiasingTextImages);
        QCOMPARE(w->settings().checkUpdates, 2);
        // Protection is no default: the next run's document starts without
        // it; the password comes back only as an offer (tst_kept_protection).
        QVERIFY(!w->fileSettings().protect);
        QVERIFY(w->fileSettings().user_pw.isEmpty());
        QVERIFY(!QSettings().contains(QStringLiteral("pdf_protect")));
        // The permissions do come back, unlike the protect flag: copy is on as set, and print is
        // still off.
        QVERIFY(w->fileSettings().copy);
        QVERIFY(!w->fileSettings().print);
        QCOMPARE(w->fileSettings().color_images, 1);
        QVERIFY(!w->form().actionStatusbar->isChecked());
        QVERIFY(!w->form().actionFonts_Tool_Bar->isChecked());
        QVERIFY(w->form().actionMain_Tool_Bar->isChecked());
        // The second window is never shown, so the size must have been restored while it was being
        // built.
        QCOMPARE(w->normalGeometry().size(), QSize(700, 480));
    }

private:
    // init() empties the settings but not this store, so entries written in one test are still
    // there in the next.
    MemoryCredentials credentials;
};

QTEST_MAIN(TestAboutSettings)
#include "tst_about_settings.moc"
