// Saving and closing through the main window: Save As names and writes the
// file, a second save keeps the first as the backup, failed saves leave the
// original and the window's state alone, the close question closes only
// after a save that happened, a save during a load waits for every page,
// and the Recent Files menu.

#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "ShellTestSupport.h"
#include "process_run.h"
#include "render_compare.h"
#include "ui_MainWindow.h"

#include "../loader/ManyPagePdf.h"

#include "hang_bound.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <stroke_style.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Relies on QUILL_TEST_TMP being a string literal, since it is joined to "/" at compile time. The
// result is only a path; nothing is created here.
QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

// A file that can't be opened and an empty file both come back as an empty array. A test that
// compares two results should therefore first show that one has content, as the startsWith checks
// on saved files do.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh empty folder in the scratch area.
QString freshFolder(const QString& name)
{
    // Whatever an earlier run or data row left is deleted first, because several tests compare the
    // folder's complete listing or expect a file to be absent. Neither call's result is checked,
    // so a folder that could not be removed would show up only in those later checks.
    QDir(scratch(name)).removeRecursively();
    QDir().mkpath(scratch(name));
    return scratch(name);
}

// One filled square on the first page, as an edit would leave it.
void drawSquare(MainWindow& w, const QColor& colour)
{
    // The shape goes straight into the model rather than through an editing tool, and the modified
    // flag is then set by hand, so the tests don't depend on the model call to set it. The window
    // must have a document. Different colours let successive saves produce different bytes.
    QPainterPath square;
    square.addRect(40, 40, 100, 100);
    StrokeStyle stroke;
    w.document()->model()->addPathShape(&stroke, 1.0, -1, square, QPainterPath(), QBrush(colour), QPen(Qt::NoPen), 0);
    w.setModified(true);
}

// The button of the modified-document question whose text is `text`.
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
{
    // The match is exact, so a mnemonic ampersand or a translated label would give nullptr. The
    // button still belongs to the box.
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// Each test builds its own window, replaces the dialogs with callbacks, triggers a save, close or
// menu entry, and then checks both the disk and the window's state. ModalCloser gathers the texts
// of message boxes in `texts`, so an empty list means nothing was reported. It is declared before
// the window in these tests and is therefore destroyed after it. The settings store outlives
// single tests, which is why makeWindow sets a baseline and the recent-file tests clear the store.
class TestSaveClose : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    // Gives every test the same start: backups on, protection off and both passwords empty. Tests
    // that need something else change it afterwards in the same way, by copying the settings,
    // editing the copy and setting it back, which keeps the other fields. The window receives a
    // pointer to the credentials member, which outlives the windows the tests hold.
    std::unique_ptr<MainWindow> makeWindow()
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        // The settings of an earlier window may hold protection defaults.
        {
            ShellSettings settings = w->settings();
            settings.createBackupFile = true;
            w->setSettings(settings);
        }
        {
            file_settings_t file = w->fileSettings();
            file.protect = false;
            file.user_pw.clear();
            file.owner_pw.clear();
            w->setFileSettings(file);
        }
        return w;
    }

    // Stands in for the Save As dialog. The path is captured by value, so the caller's string may
    // be a temporary. The chosen format travels back through `filter`, apart from the returned
    // name, so a name without an ending can be given: "/x" is expected to be written as "/x.pdf".
    static void answerSaveAs(MainWindow& w, const QString& path)
    {
        w.setSaveAsPrompt([path](const QString&, const QString&, QString* filter) {
            *filter = QStringLiteral("PDF Files (*.pdf)");
            return path;
        });
    }

private slots:
    // Qt Test runs this once before the other tests. It has to come first because the recent-file
    // tests wipe the whole default settings store.
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void saveAsThenSaveKeepsTheFirstAsBackup()
    {
        const QString folder = freshFolder(QStringLiteral("backup"));
        ModalCloser closer;
        auto w = makeWindow();
        QVERIFY(w->form().actionSave->isEnabled());
        drawSquare(*w, Qt::blue);
        // The name has no ending on purpose: the checks below expect ".pdf" to be added to the
        // file, the current name and the title.
        answerSaveAs(*w, folder + QStringLiteral("/x"));
        QVERIFY(w->saveDocumentAs());
        const QString path = folder + QStringLiteral("/x.pdf");
        const QByteArray first = bytesOf(path);
        QVERIFY(first.startsWith("%PDF-1.6\n%QLK-"));
        QCOMPARE(w->currentFile(), path);
        QCOMPARE(w->windowTitle(), QStringLiteral("Quillmark- ") + path);
        QCOMPARE(w->settings().savePath, folder + QLatin1Char('/'));
        QVERIFY(!w->isModified());
        QVERIFY(!QFile::exists(MainWindow::backupName(path)));  // nothing was there before

        drawSquare(*w, Qt::red);
        QVERIFY(w->saveDocument());
        // The backup must equal the first save byte for byte, which shows it holds the earlier
        // file and not a fresh rendering of the document.
        QCOMPARE(bytesOf(folder + QStringLiteral("/x_backup.pdf")), first);
        const QByteArray second = bytesOf(path);
        QVERIFY(second.startsWith("%PDF-1.6\n") && second != first);

        // A third save keeps the oldest backup and replaces the file.
        drawSquare(*w, Qt::green);
        QVERIFY(w->saveDocument());
        // The backup still holds the first save, not the second: once x_backup.pdf exists, later
        // saves leave it alone.
        QCOMPARE(bytesOf(folder + QStringLiteral("/x_backup.pdf")), first);
        QVERIFY(bytesOf(path) != second);
        // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
        // would also fail this comparison.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"x.pdf", "x_backup.pdf"}));
        QVERIFY(closer.texts.isEmpty());
    }

    void backupNameCutsAtTheLastDot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("backup");
        // The first two rows belong together. Cutting at the first dot would turn both a.v1.pdf
        // and a.v2.pdf into a_backup.pdf, so one document's backup would stand in for the other's.
        QTest::newRow("two dots") << "/d/a.v1.pdf" << "/d/a.v1_backup.pdf";
        QTest::newRow("other version") << "/d/a.v2.pdf" << "/d/a.v2_backup.pdf";
        QTest::newRow("plain") << "/d/report.pdf" << "/d/report_backup.pdf";
    }
    void backupNameCutsAtTheLastDot()
    {
        QFETCH(QString, path);
        QFETCH(QString, backup);
        QCOMPARE(MainWindow::backupName(path), backup);
    }

    // The first save creates the file, its mode is then narrowed to owner read and write, and the
    // second save has to carry that mode over even though it replaces the content.
    void saveKeepsTheOriginalsPermissions()
    {
        const QString folder = freshFolder(QStringLiteral("private"));
        const QString path = folder + QStringLiteral("/private.pdf");
        ModalCloser closer;
        auto w = makeWindow();
        {
            ShellSettings settings = w->settings();
            settings.createBackupFile = false;
            w->setSettings(settings);
        }
        drawSquare(*w, Qt::blue);
        answerSaveAs(*w, path);
        QVERIFY(w->saveDocumentAs());
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        drawSquare(*w, Qt::red);
        QVERIFY(w->saveDocument());
        // On Unix, Qt reports the rights of the current user next to those of the owner. The
        // test's user owns the file, so the User flags appear although only the Owner flags were
        // set.
        QCOMPARE(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // A new file takes the mode the file-creation mask gives (not the
    // private mode of the temporary file it was written as).
    void newFileFollowsTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("022") << 022;
        QTest::newRow("077") << 077;
    }
    void newFileFollowsTheUmask()
    {
        QFETCH(int, mask);
        const QString folder = freshFolder(QStringLiteral("umask"));
        const QString path = folder + QStringLiteral("/new.pdf");
        ModalCloser closer;
        auto w = makeWindow();
        {
            ShellSettings settings = w->settings();
            settings.createBackupFile = false;
            w->setSettings(settings);
        }
        drawSquare(*w, Qt::blue);
        answerSaveAs(*w, path);
        // The mask belongs to the whole process, so it is changed only around the save. The result
        // is kept in a variable and checked after the old mask is back, because a failing QVERIFY
        // returns at once and would leave the mask set for later tests.
        const mode_t old = ::umask(mode_t(mask));
        const bool saved = w->saveDocumentAs();
        ::umask(old);
        QVERIFY(saved);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // A plain new file starts from 0666 and loses the bits in the mask: 022 gives 0644 and 077
        // gives 0600.
        QCOMPARE(int(st.st_mode & 0777), 0666 & ~mask);
    }

    // Each way a save can fail: "Save failed" is shown, the document stays
    // modified, the name, title and save folder stay, nothing new is left
    // in the folder and an existing original keeps its bytes.
    void saveAsXpsThenSaveWritesXps()
    {
        const QString folder = freshFolder(QStringLiteral("xps"));
        ModalCloser closer;
        auto w = makeWindow();
        drawSquare(*w, Qt::blue);
        QString offered;
        w->setSaveAsPrompt([&](const QString&, const QString& filters, QString* filter) {
            // The filter list is recorded to check its order, while the filter written back
            // decides the format. Here "/doc" with the XPS filter is expected to become doc.xps.
            offered = filters;
            *filter = QStringLiteral("XPS Files (*.xps)");
            return folder + QStringLiteral("/doc");
        });
        QVERIFY(w->saveDocumentAs());
        QCOMPARE(offered, QStringLiteral("PDF Files (*.pdf);;XPS Files (*.xps)"));
        const QString path = folder + QStringLiteral("/doc.xps");
        const QByteArray first = bytesOf(path);
        // An XPS document is a ZIP package, and these four bytes are the signature of a ZIP file's
        // first entry.
        QVERIFY(first.startsWith("PK\x03\x04"));
        QCOMPARE(w->currentFile(), path);
        QVERIFY(w->isXpsFile() && !w->isModified());

        // Save keeps the format of a document last saved as XPS, and Save As
        // offers XPS first.
        drawSquare(*w, Qt::red);
        QVERIFY(w->saveDocument());
        QCOMPARE(bytesOf(folder + QStringLiteral("/doc_backup.xps")), first);
        const QByteArray second = bytesOf(path);
        QVERIFY(second.startsWith("PK\x03\x04") && second != first);
        // An empty name means the dialog was cancelled, so saveDocumentAs returns false below. The
        // call is made only to see the order of the filters once the document is an XPS file.
        w->setSaveAsPrompt([&](const QString&, const QString& filters, QString*) {
            offered = filters;
            return QString();
        });
        QVERIFY(!w->saveDocumentAs());
        QCOMPARE(offered, QStringLiteral("XPS Files (*.xps);;PDF Files (*.pdf)"));
        QVERIFY(closer.texts.isEmpty());
    }

    void exportRoadsWriteAndReport_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("ending");
        QTest::newRow("docx") << "on_actionSave_as_Docx_triggered" << ".docx";
        QTest::newRow("html") << "on_actionHTML_triggered" << ".html";
    }
    void exportRoadsWriteAndReport()
    {
        QFETCH(QString, slot);
        QFETCH(QString, ending);
        const QString folder = freshFolder(QStringLiteral("export"));
        ModalCloser closer;
        auto w = makeWindow();
        drawSquare(*w, Qt::blue);
        // The prompt captures this variable by reference, so giving it a new value further down
        // changes the next answer without installing another prompt.
        QString answer = folder + QStringLiteral("/report");
        w->setSaveAsPrompt([&](const QString&, const QString&, QString*) { return answer; });
        // The slot is called by name, and invokeMethod returns false when no slot matches, so a
        // renamed slot fails here. Window and test share a thread, so the call is direct and the
        // export has finished when it returns.
        QVERIFY(QMetaObject::invokeMethod(w.get(), slot.toLatin1().constData(), Q_ARG(bool, false)));
        QVERIFY(QFile::exists(folder + QStringLiteral("/report") + ending));
        QVERIFY(closer.texts.isEmpty());
        // An export is not a save: the document stays modified and gets no file name.
        QVERIFY(w->isModified());
        QVERIFY(w->currentFile().isEmpty());

        // A folder that is a file: the export fails and says so.
        {
            QFile blocker(folder + QStringLiteral("/blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // The path runs through a regular file, so no file can be created below it, whatever
        // rights the user has. The message must name the full target including the ending, such as
        // "/blocker/report.docx".
        answer = folder + QStringLiteral("/blocker/report");
        QVERIFY(QMetaObject::invokeMethod(w.get(), slot.toLatin1().constData(), Q_ARG(bool, false)));
        QCOMPARE(closer.texts.size(), 1);
        QVERIFY(closer.texts[0].startsWith(QStringLiteral("Can't save to the file:") + answer + ending));
        QVERIFY(w->isModified());
    }

    // The rows cover a target that can't be created, a folder that can't be written, and a writer
    // that gives up over the password, with and without an original to preserve.
    void failedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("target");       // relative to the row's folder
        QTest::addColumn<bool>("original");        // an original file is there
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<QString>("userPassword"); // protection with this password
        QTest::newRow("missing folder") << "missing/out" << false << false << QString();
        QTest::newRow("read-only folder") << "out" << true << true << QString();
        QTest::newRow("writer refuses, original there") << "out" << true << false << QStringLiteral("\u4e2d");
        QTest::newRow("writer refuses, new file") << "out" << false << false << QStringLiteral("\u4e2d");
    }
    void failedSaveChangesNothing()
    {
        QFETCH(QString, target);
        QFETCH(bool, original);
        QFETCH(bool, readOnlyFolder);
        QFETCH(QString, userPassword);
        // The superuser can write to a folder whatever its mode, so the save would succeed and the
        // row would prove nothing.
        if (readOnlyFolder && geteuid() == 0)
            QSKIP("folder permissions do not stop the superuser");
        const QString folder = freshFolder(QStringLiteral("failed"));
        const QString path = folder + QLatin1Char('/') + target + QStringLiteral(".pdf");
        const QByteArray kOriginal("%PDF-1.4 original bytes");
        if (original) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kOriginal);
        }
        // Taken after the original is written and before the save, so that the same listing
        // afterwards shows that no partial or temporary file stayed behind.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (readOnlyFolder)
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

        ModalCloser closer;
        auto w = makeWindow();
        {
            ShellSettings settings = w->settings();
            // A recognisable value that no row's target folder matches, so a failed save that
            // still updated the save folder would be noticed.
            settings.savePath = QStringLiteral("/start/");
            w->setSettings(settings);
        }
        {
            file_settings_t file = w->fileSettings();
            file.protect = !userPassword.isEmpty();
            file.user_pw = userPassword;
            w->setFileSettings(file);
        }
        drawSquare(*w, Qt::blue);
        // Takes ".pdf" off again, so the prompt answers ".../out" while the error message is
        // expected to name ".../out.pdf".
        answerSaveAs(*w, path.chopped(4));
        const bool saved = w->saveDocumentAs();
        // Write permission comes back before any check, since a failing check returns at once.
        // Left read-only, the folder could not be emptied by freshFolder for the next row.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!saved);
        QVERIFY(w->isModified());
        QVERIFY(w->currentFile().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Quillmark"));
        QCOMPARE(w->settings().savePath, QStringLiteral("/start/"));
        QCOMPARE(closer.texts.size(), 1);
        QVERIFY(closer.texts[0].startsWith(QStringLiteral("Can't save to the file:") + path));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        if (original)
            QCOMPARE(bytesOf(path), kOriginal);
    }

    // The question before closing, with what Save As answers.
    void closeQuestion_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("saveAsAnswer");  // empty: the dialog is cancelled
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("named");  // the document was saved as doc.pdf before
        QTest::newRow("save, dialog cancelled") << "Save" << QString() << false << false << false;
        QTest::newRow("save, save fails") << "Save" << "missing/doc" << false << false << false;
        QTest::newRow("save") << "Save" << "doc" << true << true << false;
        // With a named file the empty Save As answer must not matter. If the dialog were asked, it
        // would count as cancelled and the window would stay open.
        QTest::newRow("save, named file: in place") << "Save" << QString() << true << true << true;
        QTest::newRow("close without saving") << "Close Without Saving" << QString() << true << false << false;
        QTest::newRow("cancel") << "Cancel" << QString() << false << false << false;
    }
    void closeQuestion()
    {
        QFETCH(QString, button);
        QFETCH(QString, saveAsAnswer);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        QFETCH(bool, named);
        const QString folder = freshFolder(QStringLiteral("close"));
        const QString doc = folder + QStringLiteral("/doc.pdf");
        ModalCloser closer;
        auto w = makeWindow();
        {
            ShellSettings settings = w->settings();
            settings.createBackupFile = false;
            w->setSettings(settings);
        }
        // The window has to be shown first, because visibility is later compared with whether it
        // closed. A window never shown would look closed in every row.
        w->show();
        drawSquare(*w, Qt::blue);
        QByteArray before;
        if (named) {
            answerSaveAs(*w, doc);
            QVERIFY(w->saveDocumentAs());
            // In the named row doc.pdf exists before the question is asked, so its existence
            // proves nothing there. These bytes are kept to show that closing really rewrote it.
            before = bytesOf(doc);
            drawSquare(*w, Qt::red);
        }
        QString asked;
        w->setModifiedPrompt([&](QMessageBox* box) {
            asked = box->text();
            return buttonNamed(box, button);
        });
        int saveAsAsked = 0;
        // An empty answer must stay empty to mean a cancelled dialog. Putting the folder in front
        // would turn it into a path.
        const QString answer = saveAsAnswer.isEmpty() ? QString() : folder + QLatin1Char('/') + saveAsAnswer;
        w->setSaveAsPrompt([&](const QString&, const QString&, QString* filter) {
            ++saveAsAsked;
            *filter = QStringLiteral("PDF Files (*.pdf)");
            return answer;
        });
        const QString name = w->documentName();
        QCOMPARE(w->close(), closes);
        QVERIFY(asked.contains(name));
        QCOMPARE(w->isVisible(), !closes);
        // Closing without saving also clears the flag, so the flag follows whether the window
        // closed and not whether a file was written.
        QCOMPARE(w->isModified(), !closes);
        QCOMPARE(QFile::exists(doc), written);
        // A file with a name is saved where it is, without the Save As dialog.
        if (named) {
            QCOMPARE(saveAsAsked, 0);
            QVERIFY(bytesOf(doc) != before);
        }
    }

    void closeEmptiesTheWindow()
    {
        ModalCloser closer;
        auto w = makeWindow();
        w->setModifiedPrompt([](QMessageBox*) -> QAbstractButton* {
            // qFail records the failure but does not leave the lambda, so a value must still be
            // returned. The QFAIL macro would not compile here, as it expands to a return without
            // a value.
            QTest::qFail("asked although nothing changed", __FILE__, __LINE__);
            return nullptr;
        });
        w->on_actionClose_triggered(false);
        QCOMPARE(w->document()->pageCount(), 0);
        QCOMPARE(w->windowTitle(), QStringLiteral("Quillmark"));
        QVERIFY(!w->form().actionSave->isEnabled());
        // Closing the document leaves a window without pages, and saving then reports false
        // instead of writing an empty file.
        QVERIFY(!w->saveDocument());  // nothing to save
    }

    void saveDuringALoadWritesEveryPage()
    {
        const QString source = writeManyPagePdf(QStringLiteral("many.pdf"), 120, 600);
        const QString folder = freshFolder(QStringLiteral("during"));
        const QString path = folder + QStringLiteral("/copy.pdf");
        ModalCloser closer;
        auto w = makeWindow();
        w->openFileByType(source);
        QCOMPARE(w->document()->pageCount(), 120);
        // A precondition, not a result: if loading were already finished, the save below would
        // have nothing to wait for. The page count is complete at this point although the pages'
        // content is still being read.
        QVERIFY(w->isLoading());  // the page loop is running
        answerSaveAs(*w, path);
        QVERIFY(w->saveDocumentAs());
        // The source has 600 shapes on each of its 120 pages. Finding all of them right after the
        // save shows that it let the load finish first and did not write half-filled pages.
        for (DocPage* p : w->document()->pages())
            QCOMPARE(p->model().shapes.size(), 600);
        const Run pages = run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path});
        QCOMPARE(pages.out.trimmed(), QByteArray("120"));
        // The last page is compared, where a save that began too early would most likely lack
        // content. The two renders use separate folders so that neither overwrites the other's
        // image.
        const QImage a = renderWithPdftoppm(source, 120, 72, freshFolder(QStringLiteral("during-a")));
        const QImage b = renderWithPdftoppm(path, 120, 72, freshFolder(QStringLiteral("during-b")));
        const PixelDifference d = compareGray(a, b);
        QVERIFY2(d.compared && d.mean <= 3.0, qPrintable(d.why + QString::number(d.mean)));
    }

    void protectionNotesAndWithheldBackup()
    {
        const QString folder = freshFolder(QStringLiteral("protect"));
        const QString path = folder + QStringLiteral("/p.pdf");
        ModalCloser closer;
        auto w = makeWindow();
        drawSquare(*w, Qt::blue);
        // Protection asked for without a password: saved, and the user is told.
        {
            file_settings_t file = w->fileSettings();
            // makeWindow cleared both passwords, so this asks for protection with nothing to
            // protect with. The save still succeeds, with one message.
            file.protect = true;
            w->setFileSettings(file);
        }
        answerSaveAs(*w, path);
        QVERIFY2(w->saveDocumentAs(), qPrintable(closer.texts.join("|")));
        QCOMPARE(closer.texts.size(), 1);
        QVERIFY(closer.texts[0].contains(QStringLiteral("without protection")));
        // The key that marks an encrypted PDF stands in readable form in the file, so searching
        // the raw bytes is enough. The same search must succeed after the save with a password.
        QVERIFY(!bytesOf(path).contains("/Encrypt"));

        // Now with a password over that unprotected original: no backup.
        {
            file_settings_t file = w->fileSettings();
            // Only the password is added, as protection is still switched on from the step above.
            // Backups are on as well, from makeWindow, so the missing backup is a decision of this
            // save and not a setting.
            file.user_pw = QStringLiteral("pw");
            w->setFileSettings(file);
        }
        drawSquare(*w, Qt::red);
        QVERIFY(w->saveDocument());
        QCOMPARE(closer.texts.size(), 2);
        QVERIFY(closer.texts[1].contains(QStringLiteral("No backup copy")));
        QVERIFY(!QFile::exists(MainWindow::backupName(path)));
        QVERIFY(bytesOf(path).contains("/Encrypt"));
    }

    void recentFilesKeepTenNewestFirst()
    {
        // An empty key removes everything in the default store. This must happen before the window
        // is made, because a new window reads its list from there.
        QSettings().remove(QString());
        auto w = makeWindow();
        QVERIFY(w->recentFilesMenu()->actions().isEmpty());
        for (int i = 1; i <= 11; ++i)
            w->addRecentFile(QStringLiteral("/docs/f%1.pdf").arg(i));
        // Eleven files are added to a list of ten, so f1 drops out and f11 to f2 remain. The
        // oldest survivor, f2, is therefore stored under "recent10".
        QStringList expected;
        for (int i = 11; i >= 2; --i)
            expected << QStringLiteral("/docs/f%1.pdf").arg(i);
        QCOMPARE(w->recentFiles(), expected);
        QCOMPARE(QSettings().value("recent10").toString(), QStringLiteral("/docs/f2.pdf"));

        // A path already in the list moves to the top.
        w->addRecentFile(QStringLiteral("/docs/f9.pdf"));
        // f9 stands third in f11, f10, f9 and so on. Adding it again moves it to the front without
        // a second entry, and the list keeps its ten paths.
        expected.removeOne(QStringLiteral("/docs/f9.pdf"));
        expected.prepend(QStringLiteral("/docs/f9.pdf"));
        QCOMPARE(w->recentFiles(), expected);

        // A new window reads the same list; the clearing entry empties it.
        auto again = makeWindow();
        QCOMPARE(again->recentFiles(), expected);
        auto* clearing = again->recentFilesMenu()->findChild<QAction*>(QStringLiteral("clearRecentAction"));
        QVERIFY(clearing);
        // With the label changed, the entry can't be recognised by its English text, so the menu
        // has to identify it in some other way.
        clearing->setText(QStringLiteral("Liste leeren"));  // as a translation shows it
        again->recentFilesMenu()->triggered(clearing);
        QVERIFY(again->recentFilesMenu()->actions().isEmpty());
        QSettings s;
        // Clearing leaves the key in place with an empty value instead of removing it, and a
        // reader must treat such a value as no entry.
        QVERIFY(s.contains("recent1") && s.value("recent1").toString().isEmpty());
    }

    void recentPathWithAmpersandOpensItsFile()
    {
        QSettings().remove(QString());
        const QString folder = freshFolder(QStringLiteral("recent"));
        const QString path = folder + QStringLiteral("/Smith & Jones.pdf");
        QVERIFY(QFile::copy(QStringLiteral(QUILL_TEST_DATA "/loader/paths.pdf"), path));
        ModalCloser closer;
        auto w = makeWindow();
        w->addRecentFile(path);
        w->addRecentFile(QStringLiteral("/docs/other.pdf"));
        // The path was added first, so other.pdf stands at index 0 and this one at index 1.
        // value() gives a null pointer when the entry is absent, which the next check catches.
        QAction* entry = w->recentFilesMenu()->actions().value(1);
        QVERIFY(entry);
        // Qt takes a single ampersand in an action's text as a mnemonic, so the label doubles it.
        // The file must still open under its real name, so the path can't be taken from the label
        // unchanged.
        QCOMPARE(entry->text(), folder + QStringLiteral("/Smith && Jones.pdf"));
        w->recentFilesMenu()->triggered(entry);
        QCOMPARE(w->currentFile(), path);
        QVERIFY(QTest::qWaitFor([&] { return !w->isLoading(); }, kHangMs));
        // Opening the file moved it to the top, which pushes other.pdf to index 1, where the next
        // step looks for it.
        QCOMPARE(w->recentFiles().value(0), path);
        QVERIFY(closer.texts.isEmpty());

        // A missing file says so and stays in the list.
        QAction* missing = w->recentFilesMenu()->actions().value(1);
        QCOMPARE(missing->data().toString(), QStringLiteral("/docs/other.pdf"));
        w->recentFilesMenu()->triggered(missing);
        QCOMPARE(closer.texts.value(0), QStringLiteral("Cannot open file :\n/docs/other.pdf"));
        // The failed open leaves the document that was already loaded in place.
        QCOMPARE(w->currentFile(), path);
        QCOMPARE(w->recentFiles().size(), 2);
    }
};

QTEST_MAIN(TestSaveClose)
#include "tst_save_close.moc"
