// The main window's road from a PDF file to a loaded document: pages and
// their objects arrive through the page loop, a protected file asks for its
// password (through the prompt seam, never a blocking dialog), an unreadable
// file gives the error message and the blank page, and a new open stops a
// running load first. PDF and XPS files share the window's one loader road:
// one loader, one thread, one stop.

#include "DocFont.h"
#include "DocPage.h"
#include "FileUtil.h"
#include "Document.h"
#include "MainWindow.h"
#include "PasswordOpenDialog.h"
#include "LoaderThread.h"
#include "QPDFParser.h"
#include "XpsParser.h"
#include "ShellTestSupport.h"
#include "ui_MainWindow.h"
#include "ui_PasswordOpenDialog.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <memory>

class TestOpenDocument : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    static QString data(const QString& name) { return QStringLiteral(QUILL_TEST_DATA "/loader/") + name; }

    std::unique_ptr<MainWindow> makeWindow()
    {
        return std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(),
                                            &credentials);
    }

    // Waits for the page loop's thread to end: by then the loader has sent
    // its hand-overs, Exit() and endRead(), and delivering the queued events
    // runs the window's slots for them. No clock: a hang is the test
    // runner's to catch.
    static bool waitForLoad(MainWindow& w)
    {
        w.loaderThread()->wait();
        QCoreApplication::sendPostedEvents();
        return !w.isLoading();
    }

    // The message bar's "Highlight Fields" button.
    static QToolButton* highlightButton(MainWindow& w)
    {
        for (QToolButton* b : w.findChild<QWidget*>(QStringLiteral("msgWindow"))->findChildren<QToolButton*>())
            if (b->text() == QLatin1String("Highlight Fields"))
                return b;
        return nullptr;
    }

    static void verifyBlank(MainWindow& w)
    {
        QCOMPARE(w.document()->pageCount(), 1);
        QCOMPARE(w.document()->page(0)->model().pageWidth, 420.0);
        QCOMPARE(w.document()->page(0)->model().pageHeight, 595.0);
        QVERIFY(w.document()->page(0)->model().shapes.isEmpty());
        QVERIFY(w.loader() == nullptr);
        QVERIFY(!w.isLoading());
        QVERIFY(w.currentFile().isEmpty());
        QVERIFY(!w.isPdfFile());
        QCOMPARE(w.windowTitle(), QStringLiteral("Quillmark"));
    }

    // Answers each showing of the password prompt with the next entry of
    // `answers` (an empty entry means Cancel), recording what it saw.
    struct PromptScript {
        QStringList answers;
        QStringList labels;
        QStringList entriesShown;  // the line edit's text when the prompt came
        QStringList explanations;  // the line under the file name
        int calls = 0;
        int operator()(PasswordOpenDialog* d)
        {
            labels << d->ui->label_2->text();
            explanations << d->ui->label_3->text();
            entriesShown << d->ui->lineEdit->text();
            const QString answer = calls < answers.size() ? answers[calls] : QString();
            ++calls;
            if (answer.isEmpty()) {
                d->pushButton_Cancel();
            } else {
                d->ui->lineEdit->setText(answer);
                d->pushButton_OK();
            }
            return d->result();
        }
    };

private slots:
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void openActionIsEnabled()
    {
        auto w = makeWindow();
        QVERIFY(w->form().actionOpen->isEnabled());
    }

    // Page sizes and objects as the loader gives them on its own
    // (tests/data/loader/expected), now through the window.
    void opensThroughTheWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("portrait") << QStringLiteral("paths");
        QTest::newRow("rotated 90") << QStringLiteral("rot90");
        QTest::newRow("landscape") << QStringLiteral("landscape");
        QTest::newRow("negative origin") << QStringLiteral("negorigin");
    }
    void opensThroughTheWindow()
    {
        QFETCH(QString, file);
        QFile f(data(QStringLiteral("expected/%1.json").arg(file)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray pages = QJsonDocument::fromJson(f.readAll()).object().value("pages").toArray();
        QVERIFY(!pages.isEmpty());

        ModalCloser closer;
        auto w = makeWindow();
        QSignalSpy ends(w->loaderThread(), &LoaderThread::endRead);
        const QString path = data(file + QStringLiteral(".pdf"));
        w->openFileByType(path);
        QVERIFY(waitForLoad(*w));
        QCOMPARE(ends.size(), 1);
        QVERIFY(closer.seen.isEmpty());

        QCOMPARE(w->document()->pageCount(), int(pages.size()));
        QCOMPARE(w->fileSettings().page_count, int(pages.size()));
        QCOMPARE(w->fileSettings().open_page, 1);
        for (int i = 0; i < pages.size(); ++i) {
            const QJsonObject expected = pages[i].toObject();
            DocPage* page = w->document()->page(i);
            QCOMPARE(page->model().pageWidth, expected.value("width").toDouble());
            QCOMPARE(page->model().pageHeight, expected.value("height").toDouble());
            QVERIFY(page->model().loaded);
            QVERIFY(page->isVisible() || !w->isVisible());
            QCOMPARE(page->model().shapes.size(), int(expected.value("objects").toArray().size()));
            for (const PdfShape& s : page->model().shapes)
                QCOMPARE(s.type, PdfShape::Path);
        }
        QVERIFY(w->isPdfFile());
        QCOMPARE(w->currentFile(), path);
        QCOMPARE(w->documentName(), path);
        QCOMPARE(w->settings().openPath, QStringLiteral(QUILL_TEST_DATA "/loader"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Quillmark- ") + path);
        QVERIFY(!w->isModified());
    }

    void encryptedFile_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("prompts");
        QTest::newRow("right at once") << QStringList{"secret"} << true << 1;
        QTest::newRow("wrong, then right") << QStringList{"wrong", "secret"} << true << 2;
        QTest::newRow("right on the third try") << QStringList{"guess-one", "guess-two", "secret"} << true << 3;
        QTest::newRow("three wrong") << QStringList{"guess-one", "guess-two", "guess-three", "secret"} << false << 3;
        QTest::newRow("cancel") << QStringList{""} << false << 1;
        QTest::newRow("wrong, then cancel") << QStringList{"guess-one", ""} << false << 2;
    }
    void encryptedFile()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, opens);
        QFETCH(int, prompts);
        ModalCloser closer;
        auto w = makeWindow();
        auto script = std::make_shared<PromptScript>();
        script->answers = answers;
        w->setPasswordPrompt([script](PasswordOpenDialog* d) { return (*script)(d); });
        const QString path = data(QStringLiteral("encrypted.pdf"));
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
        w->openFileByType(path);
        qInstallMessageHandler(previous);
        QVERIFY(!logged.isEmpty());  // the refused tries are logged...
        for (const QString& line : logged)  // ...without the password
            for (const QString& answer : answers)
                QVERIFY2(answer.isEmpty() || !line.contains(answer), qPrintable(line));
        QCOMPARE(script->calls, prompts);
        for (const QString& label : script->labels)
            QCOMPARE(label, path);
        // One dialog for all tries: the previous entry is still there.
        QCOMPARE(script->entriesShown.first(), QString());
        for (int i = 1; i < script->entriesShown.size(); ++i)
            QCOMPARE(script->entriesShown[i], answers[i - 1]);
        // Asked again, the dialog says the password was not accepted.
        QCOMPARE(script->explanations.first(),
                 QStringLiteral("The file is protected. Please enter a Document Open Password"));
        for (int i = 1; i < script->explanations.size(); ++i)
            QCOMPARE(script->explanations[i],
                     QStringLiteral("The password was not accepted. Please enter the Document Open Password again."));
        if (opens) {
            QVERIFY(waitForLoad(*w));
            QCOMPARE(w->document()->pageCount(), 1);
            QVERIFY(w->document()->page(0)->model().loaded);
            QVERIFY(!w->document()->page(0)->model().shapes.isEmpty());
            QCOMPARE(w->currentFile(), path);
        } else {
            verifyBlank(*w);
        }
        // Giving up is silent.
        QVERIFY(closer.seen.isEmpty());
    }

    // A text file named .pdf, and a file named .xps that is no package.
    void unreadableFileGivesTheErrorAndTheBlankPage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("text named .pdf") << data(QStringLiteral("notpdf.pdf"));
        QTest::newRow("xps") << QStringLiteral(QUILL_TEST_TMP "/paper.xps");
    }
    void unreadableFileGivesTheErrorAndTheBlankPage()
    {
        QFETCH(QString, path);
        if (!QFile::exists(path)) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PK\x03\x04 not really a package");
        }
        ModalCloser closer;
        auto w = makeWindow();
        w->openFileByType(data(QStringLiteral("pages.pdf")));  // a load to replace
        w->openFileByType(path);
        QCOMPARE(closer.texts, QStringList({QStringLiteral("There was an error opening the document !")}));
        verifyBlank(*w);
        QVERIFY(w->document()->page(0)->model().loaded);
    }

    // The export dialog shows the pixel size of the current page as it is
    // shown: portrait A4 at 300 dpi is 2480 x 3508 whatever the page's
    // /Rotate and media box say.
    void exportDialogShowsThePageAsShown_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("portrait A4") << QByteArray("/MediaBox [0 0 595.28 841.89]") << QSize(2480, 3508);
        QTest::newRow("landscape media turned 90") << QByteArray("/MediaBox [0 0 841.89 595.28] /Rotate 90")
                                                   << QSize(2480, 3508);
        QTest::newRow("landscape media turned 270") << QByteArray("/MediaBox [0 0 841.89 595.28] /Rotate 270")
                                                    << QSize(2480, 3508);
        QTest::newRow("portrait media turned 90") << QByteArray("/MediaBox [0 0 595.28 841.89] /Rotate 90")
                                                  << QSize(3508, 2480);
    }
    void exportDialogShowsThePageAsShown()
    {
        QFETCH(QByteArray, page);
        QFETCH(QSize, pixels);
        QByteArray pdf = "%PDF-1.4\n";
        const QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                           "<< /Type /Page /Parent 2 0 R " + page + " >>"};
        QList<int> offsets;
        for (int i = 0; i < objects.size(); ++i) {
            offsets << int(pdf.size());
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const int xref = int(pdf.size());
        pdf += "xref\n0 4\n0000000000 65535 f \n";
        for (int off : offsets)
            pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        const QString path = QStringLiteral(QUILL_TEST_TMP "/a4-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '_');
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        f.close();

        auto w = makeWindow();
        w->openFileByType(path);
        QVERIFY(waitForLoad(*w));
        QSize shown;
        QTimer reader;
        connect(&reader, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
            for (QLineEdit* e : edits) {
                if (e->objectName() == QLatin1String("lineEdit"))
                    shown.setWidth(e->text().toInt());
                else if (e->objectName() == QLatin1String("lineEdit_2"))
                    shown.setHeight(e->text().toInt());
            }
            dialog->reject();
        });
        reader.start(20);
        w->on_actionSave_As_Image_triggered(false);
        QCOMPARE(shown, pixels);
    }

    // A file named on the command line keeps its kind, as one opened from
    // the menu does (Save decides by it, not by the name's ending).
    void commandLineFileKeepsItsKind_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("xps");
        QTest::newRow("pdf") << data(QStringLiteral("paths.pdf")) << true << false;
        QTest::newRow("xps") << QStringLiteral(QUILL_TEST_DATA "/xps/paths.xps") << false << true;
    }
    void commandLineFileKeepsItsKind()
    {
        QFETCH(QString, path);
        QFETCH(bool, pdf);
        QFETCH(bool, xps);
        ModalCloser closer;
        MainWindow w(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), path, &credentials);
        QVERIFY(closer.seen.isEmpty());
        QCOMPARE(w.currentFile(), path);
        QCOMPARE(w.isPdfFile(), pdf);
        QCOMPARE(w.isXpsFile(), xps);
    }

    // The first load is stopped (its loader gives Exit() once), and the
    // document then holds only the second file, fully loaded.
    void secondOpenStopsTheFirst()
    {
        ModalCloser closer;
        auto w = makeWindow();
        w->openFileByType(data(QStringLiteral("pages.pdf")));
        QCOMPARE(w->document()->pageCount(), 12);
        QSignalSpy firstExit(dynamic_cast<QPDFParser*>(w->loader()), &QPDFParser::Exit);
        QSignalSpy ends(w->loaderThread(), &LoaderThread::endRead);
        w->openFileByType(data(QStringLiteral("paths.pdf")));
        QCOMPARE(firstExit.size(), 1);
        QVERIFY(waitForLoad(*w));
        QVERIFY(ends.size() >= 1);
        QCOMPARE(w->document()->pageCount(), 1);
        QCOMPARE(w->document()->page(0)->model().pageHeight, 842.0);
        QVERIFY(w->document()->page(0)->model().loaded);
        QCOMPARE(w->document()->page(0)->model().shapes.size(), 5);
        QVERIFY(closer.seen.isEmpty());

        // And once more while that one is finished: nothing is left running.
        w->openFileByType(data(QStringLiteral("pages.pdf")));
        w.reset();  // the window stops its own load on the way out
    }

    // PDF, XPS and PDF again in one window, each fully loaded on the
    // window's one thread, which announces each end once.
    void pdfThenXpsThenPdf()
    {
        ModalCloser closer;
        auto w = makeWindow();
        LoaderThread* thread = w->loaderThread();
        QSignalSpy ends(thread, &LoaderThread::endRead);
        const struct {
            QString path;
            int pages;
        } files[] = {{data(QStringLiteral("pages.pdf")), 12},
                     {QStringLiteral(QUILL_TEST_DATA "/xps/many-pages.xps"), 40},
                     {data(QStringLiteral("paths.pdf")), 1}};
        int opened = 0;
        for (const auto& file : files) {
            w->openFileByType(file.path);
            QVERIFY(w->loader() != nullptr);
            QVERIFY(waitForLoad(*w));
            QCOMPARE(ends.size(), ++opened);
            QCOMPARE(w->loaderThread(), thread);
            QCOMPARE(w->document()->pageCount(), file.pages);
            for (DocPage* page : w->document()->pages())
                QVERIFY(page->model().loaded);
            QCOMPARE(w->currentFile(), file.path);
        }
        QVERIFY(closer.seen.isEmpty());
    }

    // A stop while the loop is held after its first page: the loop ends
    // with its one Exit() and no end announcement, the first page keeps its
    // objects, the rest stay empty, and the loader is gone. The next open of
    // the other format then loads in full.
    void stopMidLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("nextPages");
        QTest::newRow("pdf") << data(QStringLiteral("pages.pdf")) << 12
                             << QStringLiteral(QUILL_TEST_DATA "/xps/paths.xps") << 3;
        QTest::newRow("xps") << QStringLiteral(QUILL_TEST_DATA "/xps/many-pages.xps") << 40
                             << data(QStringLiteral("paths.pdf")) << 1;
    }
    void stopMidLoad()
    {
        QFETCH(QString, path);
        QFETCH(int, pages);
        QFETCH(QString, next);
        QFETCH(int, nextPages);
        ModalCloser closer;
        auto w = makeWindow();
        QSignalSpy ends(w->loaderThread(), &LoaderThread::endRead);

        // The first loader's first page hand-over holds its thread (before
        // the loop looks at its abort flag again) until the stop below has
        // raised the flag and waits. Hooked as the thread starts, before the
        // loop runs; the loader is the window's by then.
        QSemaphore firstPage;
        QSemaphore goOn;
        std::atomic<int> exits{0};
        std::atomic<bool> hooked{false};
        MainWindow* window = w.get();
        connect(
            w->loaderThread(), &QThread::started, this,
            [&, window] {
                if (hooked.exchange(true))
                    return;
                const auto hold = [&](int index) {
                    if (index == 0) {
                        firstPage.release();
                        goOn.acquire();
                    }
                };
                const auto exited = [&] { ++exits; };
                if (auto* pdf = dynamic_cast<QPDFParser*>(window->loader())) {
                    connect(pdf, &QPDFParser::updatePage, pdf, hold, Qt::DirectConnection);
                    connect(pdf, &QPDFParser::Exit, pdf, exited, Qt::DirectConnection);
                } else if (auto* xps = dynamic_cast<xpsParser*>(window->loader())) {
                    connect(xps, &xpsParser::updatePage, xps, hold, Qt::DirectConnection);
                    connect(xps, &xpsParser::Exit, xps, exited, Qt::DirectConnection);
                }
            },
            Qt::DirectConnection);

        w->openFileByType(path);
        firstPage.acquire();
        // Let the loop go on once the stop waits for its end.
        QMetaObject::invokeMethod(this, [&] { goOn.release(); }, Qt::QueuedConnection);
        w->stopLoading();

        QCOMPARE(exits.load(), 1);
        QCOMPARE(ends.size(), 0);
        QVERIFY(!w->isLoading());
        QVERIFY(w->loader() == nullptr);
        QCOMPARE(w->document()->pageCount(), pages);
        QVERIFY(w->document()->page(0)->model().loaded);
        QVERIFY(!w->document()->page(0)->model().shapes.isEmpty());
        for (int i = 1; i < pages; ++i)
            QVERIFY(!w->document()->page(i)->model().loaded);

        w->openFileByType(next);
        QVERIFY(waitForLoad(*w));
        QCOMPARE(ends.size(), 1);
        QCOMPARE(w->document()->pageCount(), nextPages);
        for (DocPage* page : w->document()->pages())
            QVERIFY(page->model().loaded);
        QVERIFY(closer.seen.isEmpty());
    }

    // Twelve pages: all handed over, and the view starts on the first one
    // with the way forward open.
    void multiPageFile()
    {
        auto w = makeWindow();
        w->openFileByType(data(QStringLiteral("pages.pdf")));
        QVERIFY(waitForLoad(*w));
        QCOMPARE(w->document()->pageCount(), 12);
        for (DocPage* page : w->document()->pages()) {
            QVERIFY(page->model().loaded);
            QCOMPARE(page->model().shapes.size(), 301);
        }
        QCOMPARE(w->document()->currentPageIndex(), 0);
        QVERIFY(w->form().actionNext_Page->isEnabled());
        QVERIFY(w->form().actionLast_Page->isEnabled());
        QVERIFY(!w->form().actionPrevious_Page->isEnabled());
    }

    void passwordDialog()
    {
        PasswordOpenDialog d(nullptr);
        QCOMPARE(d.minimumSize(), QSize(548, 191));
        QCOMPARE(d.maximumSize(), QSize(548, 191));
        QCOMPARE(d.windowTitle(), QStringLiteral("Enter Password"));
        QCOMPARE(d.ui->lineEdit->echoMode(), QLineEdit::Password);
        d.setText(QStringLiteral("/tmp/a.pdf"));
        QCOMPARE(d.ui->label_2->text(), QStringLiteral("/tmp/a.pdf"));

        // An empty entry cannot be submitted.
        d.show();
        d.pushButton_OK();
        QVERIFY(d.isVisible());
        QVERIFY(d.password.isEmpty());

        d.ui->lineEdit->setText(QStringLiteral("  "));
        d.pushButton_OK();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.password, QStringLiteral("  "));

        d.show();
        d.pushButton_Cancel();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(d.password.isEmpty());
    }

    // Field highlighting belongs to the document it was switched on for:
    // every open ends with it off, shown off by View > Highlight Fields and
    // by the message bar's button (the form starts with the action checked).
    void openTurnsHighlightingOff_data()
    {
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<QString>("next");
        QTest::newRow("first open") << false << data(QStringLiteral("paths.pdf"));
        QTest::newRow("left on, then a pdf")
            << true << QStringLiteral(QUILL_TEST_DATA "/interactive/form.pdf");
        QTest::newRow("left on, then an xps") << true << QStringLiteral(QUILL_TEST_DATA "/xps/paths.xps");
    }
    void openTurnsHighlightingOff()
    {
        QFETCH(bool, switchedOn);
        QFETCH(QString, next);
        ModalCloser closer;
        auto w = makeWindow();
        QToolButton* button = highlightButton(*w);
        QVERIFY(button);
        if (switchedOn) {
            w->openFileByType(QStringLiteral(QUILL_TEST_DATA "/interactive/form.pdf"));
            QVERIFY(waitForLoad(*w));
            QVERIFY(w->document()->hasFormFields());
            w->on_actionHighlight_Fields_triggered(true);
            QVERIFY(w->document()->highlightFields());
        }
        w->openFileByType(next);
        QVERIFY(waitForLoad(*w));
        QVERIFY(closer.seen.isEmpty());
        QVERIFY(!w->document()->highlightFields());
        for (DocPage* page : w->document()->pages())
            QVERIFY(!page->highlightFields());
        QVERIFY(!w->form().actionHighlight_Fields->isChecked());
        QVERIFY(!button->isChecked());
        // The first Ctrl+H now switches it on.
        w->form().actionHighlight_Fields->trigger();
        QVERIFY(w->document()->highlightFields());
    }

    // An XPS file proposes its own name for Save as Image, in the folder
    // proposed last, and the font box drops the fonts of the document
    // before.
    void xpsOpenSetsImageNameAndFontBox()
    {
        ModalCloser closer;
        auto w = makeWindow();
        {
            ShellSettings settings = w->settings();
            settings.exportImagePath = QStringLiteral(QUILL_TEST_TMP "/pictures/old");
            w->setSettings(settings);
        }
        w->openFileByType(QStringLiteral(QUILL_TEST_DATA "/text/texstyle.pdf"));
        QVERIFY(waitForLoad(*w));
        QCOMPARE(w->settings().exportImagePath, QStringLiteral(QUILL_TEST_TMP "/pictures/texstyle"));
        auto* fonts = w->findChild<QComboBox*>(QStringLiteral("fontCombo"));
        QVERIFY(fonts);
        const QString pdfFont = w->document()->model()->fontName(fontListSize(w->document()->fontList()) - 1);
        QVERIFY2(pdfFont.contains(QLatin1String("QM")), qPrintable(pdfFont));
        QVERIFY(fonts->findText(pdfFont) >= 0);

        w->openFileByType(QStringLiteral(QUILL_TEST_DATA "/xps/paths.xps"));
        QVERIFY(waitForLoad(*w));
        QVERIFY(closer.seen.isEmpty());
        QCOMPARE(w->settings().exportImagePath, QStringLiteral(QUILL_TEST_TMP "/pictures/paths"));
        QCOMPARE(fonts->findText(pdfFont), -1);
        QVERIFY(fonts->findText(QStringLiteral("Standart Font: Helvetica")) >= 0);
    }

    // A print hand-over has no file name of its own to propose: its images
    // are proposed under the name the window shows it by.
    void handOverProposesItsShownName()
    {
        const QString shown = QStringLiteral("qm%1Letter").arg(QCoreApplication::applicationPid());
        const QString printed = tempDirPath() + shown + QStringLiteral(".doc_printer");
        QFile::remove(printed);
        QVERIFY(QFile::copy(QStringLiteral(QUILL_TEST_DATA "/xps/paths.xps"), printed));
        QSettings().setValue(QStringLiteral("export_image_path"), QStringLiteral(QUILL_TEST_TMP "/pictures/old"));
        {
            ModalCloser closer;
            MainWindow w(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), printed, &credentials);
            QVERIFY(w.isPrinterHandOverOpen());
            QVERIFY(closer.seen.isEmpty());
            QCOMPARE(w.documentName(), shown);
            QCOMPARE(w.settings().exportImagePath, QStringLiteral(QUILL_TEST_TMP "/pictures/") + shown);
        }
        QFile::remove(printed);
    }
};

QTEST_MAIN(TestOpenDocument)
#include "tst_open_document.moc"
