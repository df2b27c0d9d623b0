// The documents the main window makes without a loader: the blank page at
// start, File > New, the fall-back for a file of another type, the print
// hand-over rule, and the state without any page.

#include "DocPage.h"
#include "Document.h"
#include "FileUtil.h"
#include "LoaderThread.h"
#include "MainWindow.h"
#include "ShellTestSupport.h"
#include "ui_MainWindow.h"

#include "hang_bound.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestDocuments : public QObject {
    Q_OBJECT

    // New is answered as the New Page dialog answers when accepted as it
    // opens (one 420 x 595 page), unless realNewDialog is set.
    std::unique_ptr<MainWindow> makeWindow(const QString& fileName = QString(), bool realNewDialog = false)
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), fileName, &credentials);
        if (!realNewDialog) {
            w->setNewDocumentPrompt([](NewDocumentValues* v) {
                *v = NewDocumentValues();
                return true;
            });
        }
        return w;
    }

    // A one-page PDF opened and fully loaded, as the document to replace.
    static QString fixture() { return QStringLiteral(QUILL_TEST_DATA "/loader/paths.pdf"); }
    static void openFixture(MainWindow& w)
    {
        w.openFileByType(fixture());
        w.loaderThread()->wait();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!w.isLoading());
        QVERIFY(w.isPdfFile());
    }

    static QString writeFile(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write("not a document\n");
        return path;
    }

    // A text field on the first page.
    static void addTextField(MainWindow& w)
    {
        PdfShape field;
        field.type = PdfShape::TextField;
        field.interactive = true;
        field.annotKey = -1;
        field.rect = QRectF(10, 10, 100, 20);
        w.document()->model()->addShape(field, 0);
    }

private slots:
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void blankPageAtStart_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("no file") << QString();
        QTest::newRow("missing file") << QStringLiteral(QUILL_TEST_TMP "/no-such-file.pdf");
    }
    void blankPageAtStart()
    {
        QFETCH(QString, fileName);
        ModalCloser closer;
        auto w = makeWindow(fileName);
        QVERIFY(closer.seen.isEmpty());  // no message for a missing file
        QCOMPARE(w->document()->pageCount(), 1);
        DocPage* page = w->document()->page(0);
        QCOMPARE(page->model().pageWidth, 420.0);
        QCOMPARE(page->model().pageHeight, 595.0);
        QVERIFY(page->model().loaded);
        QCOMPARE(w->windowTitle(), QStringLiteral("Quillmark"));
        QVERIFY(!w->isPdfFile());
        QVERIFY(!w->isXpsFile());
        QVERIFY(!w->isModified());
        QVERIFY(w->currentFile().isEmpty());
        QVERIFY(w->findChild<QWidget*>(QStringLiteral("msgWindow"))->isHidden());
        QCOMPARE(w->fileSettings().page_count, 1);
    }

    // An existing file of another kind must not leave a window without a
    // page: the open-error message, then the blank document.
    void otherFileTypeFallsBackToBlank()
    {
        const QString path = writeFile(QStringLiteral(QUILL_TEST_TMP "/notes.txt"));
        QVERIFY(!path.isEmpty());
        ModalCloser closer;
        auto w = makeWindow(path);
        QCOMPARE(closer.texts, QStringList({QStringLiteral("There was an error opening the document !")}));
        QCOMPARE(w->document()->pageCount(), 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("Quillmark"));
        QVERIFY(QFile::exists(path));
    }

    void newAsksWithTheNewPageDialog()
    {
        ModalCloser closer;  // closing the dialog cancels New
        auto w = makeWindow(QString(), true);
        QPointer<DocPage> page = w->document()->page(0);
        w->form().actionNew->trigger();
        QCOMPARE(closer.seen, QStringList{"NewPageDialog"});
        QCOMPARE(w->document()->page(0), page.data());
    }

    void newWithDefaultsMakesOnePage()
    {
        auto w = makeWindow();
        openFixture(*w);
        QPointer<DocPage> blank = w->document()->page(0);
        w->setModified(true);
        // The changes are given up when asked.
        int asked = 0;
        w->setModifiedPrompt([&asked](QMessageBox* box) -> QAbstractButton* {
            ++asked;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Close Without Saving"))
                    return b;
            return nullptr;
        });
        w->form().actionNew->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(w->document()->pageCount(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(blank.isNull());  // the old document is gone
        DocPage* page = w->document()->page(0);
        QCOMPARE(page->model().pageWidth, 420.0);
        QCOMPARE(page->model().pageHeight, 595.0);
        QVERIFY(page->model().loaded);
        QVERIFY(!w->isModified());
        QVERIFY(w->currentFile().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Quillmark"));
        QCOMPARE(w->documentName(), QStringLiteral("\"untitled\""));
    }

    void newWithChosenValues()
    {
        auto w = makeWindow();
        w->setNewDocumentPrompt([](NewDocumentValues* v) {
            v->width = 200;
            v->height = 300;
            v->count = 3;
            v->contents = QRect(QPoint(10, 20), QPoint(189, 279));
            return true;
        });
        w->form().actionNew->trigger();
        QCOMPARE(w->document()->pageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            DocPage* p = w->document()->page(i);
            QCOMPARE(p->model().pageWidth, 200.0);
            QCOMPARE(p->model().pageHeight, 300.0);
            QCOMPARE(p->model().marginBox.left, 10.0f);
            QCOMPARE(p->model().marginBox.top, 20.0f);
            QCOMPARE(p->model().marginBox.right, 180.0f);
            QCOMPARE(p->model().marginBox.bottom, 260.0f);
            QVERIFY(p->model().loaded);
        }
        QCOMPARE(w->document()->currentPageIndex(), 0);
        QVERIFY(w->form().actionNext_Page->isEnabled());
        QVERIFY(!w->form().actionPrevious_Page->isEnabled());
    }

    // A page handed over by a loader takes the zoom in force and becomes
    // loaded; indexes outside the document touch nothing.
    void pageHandOver()
    {
        auto w = makeWindow();
        w->document()->insertPage(300.0, 400.0, 0, 0, 300, 400, -1);
        DocPage* page = w->document()->page(1);
        QVERIFY(!page->model().loaded);
        w->updatePage(-1);
        w->updatePage(2);
        QVERIFY(!page->model().loaded);
        w->document()->setZoom(2.0);
        w->updatePage(1);
        QVERIFY(page->model().loaded);
        QCOMPARE(page->model().zoom, 2.0);
    }

    // The form-fields bar shows after a complete load of a document with
    // form fields and goes when the last field has been removed. A link is
    // no form field: a page of links shows no bar.
    void formFieldsBar()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kHangMs));
        w->updateDoc();
        QVERIFY(w->findChild<QWidget*>(QStringLiteral("msgWindow"))->isHidden());
        PdfShape link;
        link.type = PdfShape::Link;
        link.interactive = true;
        link.annotKey = -1;
        link.rect = QRectF(10, 40, 100, 20);
        w->document()->model()->addShape(link, 0);
        w->updateDoc();
        QVERIFY(w->findChild<QWidget*>(QStringLiteral("msgWindow"))->isHidden());
        addTextField(*w);
        w->updateDoc();
        QVERIFY(w->findChild<QWidget*>(QStringLiteral("msgWindow"))->isVisible());
        w->document()->page(0)->clearPage();
        w->needReloadDoc(0);
        QVERIFY(w->findChild<QWidget*>(QStringLiteral("msgWindow"))->isHidden());
    }

    // The message bar's "Highlight Fields" button and View > Highlight
    // Fields are one switch: each one changes the document's highlighting
    // (every page draws it) and both show what it is.
    void highlightButtonAndActionInStep()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kHangMs));
        addTextField(*w);
        w->updateDoc();
        auto* bar = w->findChild<QWidget*>(QStringLiteral("msgWindow"));
        QVERIFY(bar->isVisible());
        QToolButton* button = nullptr;
        for (QToolButton* b : bar->findChildren<QToolButton*>())
            if (b->text() == QLatin1String("Highlight Fields"))
                button = b;
        QVERIFY(button);
        QAction* action = w->form().actionHighlight_Fields;
        action->setChecked(false);  // the form starts it checked

        const auto shows = [&](bool on) {
            return w->document()->highlightFields() == on && w->document()->page(0)->highlightFields() == on
                   && action->isChecked() == on && button->isChecked() == on;
        };
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(shows(true));
        action->trigger();
        QVERIFY(shows(false));
        action->trigger();
        QVERIFY(shows(true));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(shows(false));
    }

    // A cancelled New leaves the open document exactly as it was.
    void cancelledNewChangesNothing()
    {
        auto w = makeWindow();
        w->setNewDocumentPrompt([](NewDocumentValues*) { return false; });
        openFixture(*w);
        QPointer<DocPage> page = w->document()->page(0);
        w->setModified(true);
        w->form().actionNew->trigger();
        QCOMPARE(w->document()->pageCount(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page.isNull());
        QCOMPARE(w->document()->page(0), page.data());
        QCOMPARE(w->documentName(), fixture());
        QCOMPARE(w->currentFile(), fixture());
        QVERIFY(w->isPdfFile());
        QVERIFY(w->isModified());
    }

    // Without pages the page actions are off (so their shortcuts do
    // nothing) and their slots return harmlessly when called directly.
    void noPagesDisablesPageActions()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kHangMs));
        w->document()->clear();
        w->document()->layoutPages(false);
        w->PageChange();
        for (QAction* a : {w->form().actionFirst_Page, w->form().actionPrevious_Page, w->form().actionNext_Page,
                           w->form().actionLast_Page, w->form().actionZoom_In, w->form().actionZoom_Out,
                           w->form().actionActual_Size, w->form().actionAdd_Formatted_Text,
                           w->form().actionDelete_Page, w->form().actionPrint})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QTest::keyClick(w.get(), Qt::Key_5, Qt::AltModifier);
        QTest::keyClick(w.get(), Qt::Key_Plus, Qt::ControlModifier);
        w->on_actionFirst_Page_triggered(false);
        w->on_actionLast_Page_triggered(false);
        w->on_actionNext_Page_triggered(false);
        w->on_actionPrevious_Page_triggered(false);
        w->on_actionActual_Size_triggered(false);
        w->form().actionZoom_In->trigger();
        QCOMPARE(w->document()->pageCount(), 0);
        QCOMPARE(w->document()->currentPageIndex(), -1);
        w->form().actionNew->trigger();  // New works again from the empty state
        QCOMPARE(w->document()->pageCount(), 1);
        QVERIFY(w->form().actionZoom_In->isEnabled());
    }

    // Only a regular file of the user's own, directly in the temporary
    // folder, counts as a print hand-over; anything else is opened by its
    // type and never deleted.
    void printerHandOverRule()
    {
        const QString temp = tempDirPath();
        const QString own = writeFile(QStringLiteral(QUILL_TEST_TMP "/Letter.doc_printer"));
        const QString inTemp = writeFile(temp + QStringLiteral("quill-test-%1.doc_printer")
                                                    .arg(QCoreApplication::applicationPid()));
        const QString link = temp + QStringLiteral("quill-test-link-%1_printer").arg(QCoreApplication::applicationPid());
        QFile::remove(link);
        QVERIFY(QFile::link(own, link));
        const QString folder = temp + QStringLiteral("quill-test-dir-%1_printer").arg(QCoreApplication::applicationPid());
        QVERIFY(QDir().mkpath(folder));

        QVERIFY(!MainWindow::isPrinterHandOver(own));
        QVERIFY(MainWindow::isPrinterHandOver(inTemp));
        QVERIFY(!MainWindow::isPrinterHandOver(link));
        QVERIFY(!MainWindow::isPrinterHandOver(folder));
        QVERIFY(!MainWindow::isPrinterHandOver(temp + QStringLiteral("missing_printer")));
        QVERIFY(!MainWindow::isPrinterHandOver(inTemp + QStringLiteral(".pdf")));

        {
            ModalCloser closer;
            auto w = makeWindow(own);
            QVERIFY(!w->isPrinterHandOverOpen());
            QVERIFY(w->printerFile().isEmpty());
            w->updateDoc();  // the end of a load deletes only a hand-over file
        }
        QVERIFY(QFile::exists(own));
        {
            ModalCloser closer;
            auto w = makeWindow(link);
            QVERIFY(!w->isPrinterHandOverOpen());
            w->updateDoc();
        }
        QVERIFY(QFile::exists(link));
        QVERIFY(QFile::exists(own));
        {
            ModalCloser closer;
            auto w = makeWindow(inTemp);
            QVERIFY(w->isPrinterHandOverOpen());
            QCOMPARE(w->printerFile(), inTemp);
            QCOMPARE(w->document()->pageCount(), 1);
            w->updateDoc();
            QVERIFY(!w->isPrinterHandOverOpen());
            QVERIFY(w->printerFile().isEmpty());
        }
        QVERIFY(!QFile::exists(inTemp));
        QFile::remove(link);
        QDir().rmdir(folder);
    }

private:
    MemoryCredentials credentials;
};

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
