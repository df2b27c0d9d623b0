// The window's page operations on a five-page file whose page widths tell
// the pages apart (110, 120, 130, 140, 150 points): each runs its dialog
// through the dialog seam, changes the pages as asked, marks the document
// modified, and the saved file has the pages in the new order. Extract
// Pages writes valid files, Document Properties replaces the record only
// on OK, and a running page loop finishes before pages move.

#include "DialogDeletePages.h"
#include "DialogRotatePage.h"
#include "DocPage.h"
#include "Document.h"
#include "ExportPageDialog.h"
#include "FileSettingsDialog.h"
#include "ImportPageDialog.h"
#include "MainWindow.h"
#include "MovePagesDlg.h"
#include "NewPageDialog.h"
#include "PageLayoutDialog.h"
#include "QThumbnailsList.h"
#include "ShellTestSupport.h"
#include "process_run.h"
#include "ui_DialogDeletePages.h"
#include "ui_DialogRotatePage.h"
#include "ui_ExportPageDialog.h"
#include "ui_FileSettings.h"
#include "ui_ImportPageDialog.h"
#include "ui_MainWindow.h"
#include "ui_MovePagesDlg.h"
#include "ui_NewPageDialog.h"
#include "ui_PageLayoutDialog.h"

#include "hang_bound.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using Widths = QList<double>;

class TestPageOperations : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    static QString data(const QString& name) { return QStringLiteral(QUILL_TEST_DATA "/pageops/") + name; }
    static QString scratch(const QString& name) { return QStringLiteral(QUILL_TEST_TMP "/") + name; }

    std::unique_ptr<MainWindow> openFile(const QString& path, bool wait = true)
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        {
            ShellSettings settings = w->settings();
            settings.createBackupFile = false;
            w->setSettings(settings);
        }
        w->openPdfFile(path);
        if (wait) {
            if (!QTest::qWaitFor([&] { return !w->isLoading(); }, kHangMs))
                return nullptr;
            QCoreApplication::processEvents();
        }
        return w;
    }

    static Widths widths(const MainWindow& w)
    {
        Widths out;
        for (int i = 0; i < w.document()->pageCount(); ++i)
            out << w.document()->page(i)->model().pageWidth;
        return out;
    }

    // The thumbnail strip has one slot per page and marks the current one.
    static bool stripInStep(const MainWindow& w)
    {
        return w.thumbnails()->itemCount == w.document()->pageCount() &&
               w.thumbnails()->currentIndex == w.document()->currentPageIndex();
    }

    // Widths of the pages of a written file as pdfinfo reads them.
    static Widths fileWidths(const QString& path)
    {
        const Run info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("999"), path});
        Widths out;
        static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([\\d.]+) x"));
        auto it = size.globalMatch(QString::fromLatin1(info.out));
        while (it.hasNext())
            out << it.next().captured(1).toDouble();
        return out;
    }

    // Saves through Save As and gives the saved file's page widths.
    static Widths savedWidths(MainWindow& w, const QString& name)
    {
        const QString path = scratch(name);
        QFile::remove(path);
        w.setSaveAsPrompt([path](const QString&, const QString&, QString* filter) {
            *filter = QStringLiteral("PDF Files (*.pdf)");
            return path;
        });
        if (!w.saveDocumentAs())
            return {};
        return fileWidths(path);
    }

    // Answers the next dialog of type D with `fill`, accepting it.
    template <typename D>
    static void answer(MainWindow& w, std::function<void(D*)> fill, int result = QDialog::Accepted)
    {
        w.setRunDialog([fill, result](QDialog* dialog) {
            auto* d = qobject_cast<D*>(dialog);
            if (!d)
                return int(QDialog::Rejected);
            fill(d);
            return result;
        });
    }

private slots:
    void initTestCase()
    {
        useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings"));
        QVERIFY(QFile::exists(data("five.pdf")));
    }

    void moves_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("destination");  // 0 "First", -1 "Last"
        QTest::addColumn<Widths>("expected");
        QTest::newRow("2-3 to the end") << 2 << 3 << -1 << Widths{110, 140, 150, 120, 130};
        QTest::newRow("4-5 to the start") << 4 << 5 << 0 << Widths{140, 150, 110, 120, 130};
        QTest::newRow("2-3 to page 5") << 2 << 3 << 5 << Widths{110, 140, 150, 120, 130};
    }
    void moves()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, destination);
        QFETCH(Widths, expected);
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        QCOMPARE(widths(*w), (Widths{110, 120, 130, 140, 150}));
        QVERIFY(!w->isModified());
        QVERIFY(w->form().actionMove_Pages->isEnabled());
        answer<MovePagesDlg>(*w, [=](MovePagesDlg* d) {
            d->ui->rb_select->click();
            d->ui->sp_to->setValue(to);
            d->ui->sp_from->setValue(from);
            if (destination == 0) {
                d->ui->rb_first->click();
            } else if (destination == -1) {
                d->ui->rb_last->click();
            } else {
                d->ui->rb_page->click();
                d->ui->sp_to_2->setValue(destination);
            }
        });
        for (ThumbnailItem* item : w->thumbnails()->items)
            item->rendered = true;
        w->form().actionMove_Pages->trigger();
        QCOMPARE(widths(*w), expected);
        QVERIFY(w->isModified());
        // Every slot shows another page now: none keeps its old picture.
        for (const ThumbnailItem* item : w->thumbnails()->items)
            QVERIFY(!item->rendered);
        QVERIFY(stripInStep(*w));
        QCOMPARE(savedWidths(*w, QStringLiteral("moved.pdf")), expected);
    }

    void movingAPageOntoItselfSaysSo()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        answer<MovePagesDlg>(*w, [](MovePagesDlg* d) {
            d->ui->rb_page->click();
            d->ui->sp_to_2->setValue(1);  // the current page is page 1
        });
        ModalCloser closer;
        w->form().actionMove_Pages->trigger();
        QCOMPARE(closer.texts, QStringList{QStringLiteral("This operation has no effect ")});
        QCOMPARE(widths(*w), (Widths{110, 120, 130, 140, 150}));
        QVERIFY(!w->isModified());
    }

    void rotatesPageTwo()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        answer<DialogRotatePage>(*w, [](DialogRotatePage* d) {
            d->ui->rb_select->click();
            d->ui->sp_from->setValue(2);
            d->ui->sp_to->setValue(2);
            d->ui->comboBox->setCurrentIndex(0);
        });
        w->form().actionRotate_Pages->trigger();
        QCOMPARE(widths(*w), (Widths{110, 300, 130, 140, 150}));
        QCOMPARE(w->document()->page(1)->model().pageHeight, 120.0);
        QVERIFY(w->isModified());
        QCOMPARE(savedWidths(*w, QStringLiteral("rotated.pdf")), (Widths{110, 300, 130, 140, 150}));
    }

    void deletesTheFirstAndLastPages()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        for (int page : {5, 1}) {
            answer<DialogDeletePages>(*w, [page](DialogDeletePages* d) {
                d->ui->rb_select->click();
                d->ui->sp_from->setValue(page);
                d->ui->sp_to->setValue(page);
            });
            w->form().actionDelete_Page->trigger();
        }
        QCOMPARE(widths(*w), (Widths{120, 130, 140}));
        QVERIFY(stripInStep(*w));
        QVERIFY(w->isModified());
        QCOMPARE(savedWidths(*w, QStringLiteral("deleted.pdf")), (Widths{120, 130, 140}));
    }

    // "Selected pages" takes the pages selected in the thumbnail strip and
    // the current page (page 3).
    void deletesTheSelectedPages_data()
    {
        QTest::addColumn<QList<int>>("selectedSlots");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Widths>("expected");
        QTest::newRow("current page only") << QList<int>{} << QStringLiteral("Selected pages") << Widths{110, 120, 140, 150};
        QTest::newRow("first and last selected")
            << QList<int>{0, 4} << QStringLiteral("( 1, 3, 5 )") << Widths{120, 140};
        QTest::newRow("current among the selected")
            << QList<int>{1, 2} << QStringLiteral("( 2, 3 )") << Widths{110, 140, 150};
    }
    void deletesTheSelectedPages()
    {
        QFETCH(QList<int>, selectedSlots);
        QFETCH(QString, shown);
        QFETCH(Widths, expected);
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        w->document()->gotoPage(2);
        w->PageChange();
        for (int slot : selectedSlots)
            w->thumbnails()->items[slot]->selected = true;
        QString text;
        answer<DialogDeletePages>(*w, [&text](DialogDeletePages* d) {
            text = d->ui->rb_select_2->text();
            d->ui->rb_select_2->click();
        });
        w->form().actionDelete_Page->trigger();
        QVERIFY2(text.endsWith(shown), qPrintable(text));
        QCOMPARE(widths(*w), expected);
        QVERIFY(stripInStep(*w));
        QVERIFY(w->isModified());
    }

    void cancelledDialogsChangeNothing()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        w->setRunDialog([](QDialog*) { return int(QDialog::Rejected); });
        for (QAction* a : {w->form().actionMove_Pages, w->form().actionRotate_Pages, w->form().actionDelete_Page,
                           w->form().actionInsert_Page, w->form().actionImport_Page_s, w->form().actionPage_layout,
                           w->form().actionProperties})
            a->trigger();
        QCOMPARE(widths(*w), (Widths{110, 120, 130, 140, 150}));
        QVERIFY(!w->isModified());
    }

    void insertsThreeBlankPagesAfterTheLast()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        QString title;
        answer<NewPageDialog>(*w, [&title](NewPageDialog* d) {
            title = d->windowTitle();
            d->ui->cb_pageSize->setCurrentIndex(d->ui->cb_pageSize->count() - 1);  // custom size
            d->ui->sp_width->setValue(200);
            d->ui->sp_height->setValue(100);
            d->ui->sp_num_pages->setValue(3);
            d->ui->radioButton_4->click();
        });
        w->form().actionInsert_Page->trigger();
        QCOMPARE(title, QStringLiteral("Insert a blank page "));
        QCOMPARE(widths(*w), (Widths{110, 120, 130, 140, 150, 200, 200, 200}));
        QVERIFY(stripInStep(*w));
        QVERIFY(w->isModified());
        QCOMPARE(savedWidths(*w, QStringLiteral("inserted.pdf")), (Widths{110, 120, 130, 140, 150, 200, 200, 200}));
    }

    void insertPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<Widths>("expected");
        // The current page is page 2.
        QTest::newRow("before current") << 1 << Widths{110, 200, 120, 130, 140, 150};
        QTest::newRow("after current") << 2 << Widths{110, 120, 200, 130, 140, 150};
        QTest::newRow("before first") << 3 << Widths{200, 110, 120, 130, 140, 150};
        QTest::newRow("after last") << 4 << Widths{110, 120, 130, 140, 150, 200};
    }
    void insertPositions()
    {
        QFETCH(int, position);
        QFETCH(Widths, expected);
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        w->document()->gotoPage(1);
        answer<NewPageDialog>(*w, [position](NewPageDialog* d) {
            d->ui->cb_pageSize->setCurrentIndex(d->ui->cb_pageSize->count() - 1);
            d->ui->sp_width->setValue(200);
            QRadioButton* buttons[] = {d->ui->radioButton_1, d->ui->radioButton_2, d->ui->radioButton_3,
                                       d->ui->radioButton_4};
            buttons[position - 1]->click();
        });
        w->form().actionInsert_Page->trigger();
        QCOMPARE(widths(*w), expected);
        QVERIFY(stripInStep(*w));
    }

    // An XPS document still loading: an import, like a save, waits for the
    // load instead of stopping it, so no page is left without its objects.
    void importWaitsForAnXpsLoad_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("import") << false;
        QTest::newRow("save") << true;
    }
    void importWaitsForAnXpsLoad()
    {
        QFETCH(bool, save);
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        {
            ShellSettings settings = w->settings();
            settings.createBackupFile = false;
            w->setSettings(settings);
        }
        ModalCloser closer;
        w->openFileByType(QStringLiteral(QUILL_TEST_DATA "/xps/many-pages.xps"));
        QCOMPARE(w->document()->pageCount(), 40);
        if (save) {
            const QString path = scratch(QStringLiteral("xps-saved.pdf"));
            QFile::remove(path);
            w->setSaveAsPrompt([path](const QString&, const QString&, QString* filter) {
                *filter = QStringLiteral("PDF Files (*.pdf)");
                return path;
            });
            QVERIFY(w->saveDocumentAs());
        } else {
            answer<ImportPageDialog>(*w, [](ImportPageDialog* d) {
                d->askFileName = [](const QString&) { return data(QStringLiteral("other.pdf")); };
                d->ui->pb_Browse->click();
                d->ui->rb_select->click();
                d->ui->sp_from->setValue(2);
                d->ui->sp_to->setValue(3);
                d->ui->radioButton_4->click();
            });
            // The window keeps the command off while a load runs; the slot
            // itself must not depend on that.
            w->on_actionImport_Page_s_triggered(false);
            QCOMPARE(w->document()->pageCount(), 42);
        }
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(QLatin1Char('|'))));
        for (int i = 0; i < 40; ++i) {
            QVERIFY(w->document()->page(i)->model().loaded);
            QCOMPARE(w->document()->page(i)->model().shapes.size(), 300);
        }
    }

    // After a page operation Undo never reaches back to an edit made before
    // it: it is off and says why, until the next edit, which it undoes.
    void pageOperationEndsUndo_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("rotate") << "rotate";
        QTest::newRow("move") << "move";
        QTest::newRow("delete") << "delete";
        QTest::newRow("insert") << "insert";
    }
    void pageOperationEndsUndo()
    {
        QFETCH(QString, operation);
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        w->document()->gotoPage(0);
        DocPage* first = w->document()->page(0);
        PdfShape text(PdfShape::Text, QColor(Qt::black), QStringLiteral("kept"), QRectF(20, 20, 60, 20));
        w->document()->model()->addShape(text, 0);
        w->document()->model()->addShape(text, 0);
        const qsizetype objects = first->model().shapes.size();
        first->setCurrentShape(int(objects) - 1);
        w->form().actionDelete->trigger();
        QCOMPARE(first->model().shapes.size(), objects - 1);
        QVERIFY(w->document()->canUndo());
        const QString usualTip = w->form().actionUndo->toolTip();

        if (operation == "rotate") {
            answer<DialogRotatePage>(*w, [](DialogRotatePage* d) {
                d->ui->rb_select->click();
                d->ui->sp_from->setValue(3);
                d->ui->sp_to->setValue(3);
            });
            w->form().actionRotate_Pages->trigger();
        } else if (operation == "move") {
            answer<MovePagesDlg>(*w, [](MovePagesDlg* d) {
                d->ui->rb_select->click();
                d->ui->sp_to->setValue(4);
                d->ui->sp_from->setValue(4);
                d->ui->rb_last->click();
            });
            w->form().actionMove_Pages->trigger();
        } else if (operation == "delete") {
            answer<DialogDeletePages>(*w, [](DialogDeletePages* d) {
                d->ui->rb_select->click();
                d->ui->sp_from->setValue(5);
                d->ui->sp_to->setValue(5);
            });
            ModalCloser closer;
            w->form().actionDelete_Page->trigger();
        } else {
            answer<NewPageDialog>(*w, [](NewPageDialog*) {});
            w->form().actionInsert_Page->trigger();
        }
        QVERIFY(w->isModified());
        QVERIFY(!w->document()->canUndo());
        QVERIFY(!w->form().actionUndo->isEnabled());
        QVERIFY(w->form().actionUndo->toolTip() != usualTip);
        QVERIFY(w->form().actionUndo->toolTip().contains(QStringLiteral("page")));
        w->on_actionUndo_triggered(false);
        QCOMPARE(first->model().shapes.size(), objects - 1);  // the deletion stands

        // A new edit is undone as usual, and the tip is the usual one again.
        QVERIFY(w->document()->pages().contains(first));
        w->document()->gotoPage(int(w->document()->pages().indexOf(first)));
        first->setCurrentShape(0);
        w->form().actionDelete->trigger();
        QVERIFY(w->document()->canUndo());
        QCOMPARE(w->form().actionUndo->toolTip(), usualTip);
        QCOMPARE(first->model().shapes.size(), objects - 2);
        w->on_actionUndo_triggered(false);
        QCOMPARE(first->model().shapes.size(), objects - 1);
        QVERIFY(!w->document()->canUndo());
    }

    void importsPagesOfAnotherFile()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        answer<ImportPageDialog>(*w, [](ImportPageDialog* d) {
            d->askFileName = [](const QString&) { return data(QStringLiteral("other.pdf")); };
            d->ui->pb_Browse->click();
            d->ui->rb_select->click();
            d->ui->sp_from->setValue(2);
            d->ui->sp_to->setValue(3);
            d->ui->radioButton_4->click();
        });
        w->form().actionImport_Page_s->trigger();
        QCOMPARE(widths(*w), (Widths{110, 120, 130, 140, 150, 420, 430}));
        QVERIFY(stripInStep(*w));
        QVERIFY(w->isModified());
        QCOMPARE(savedWidths(*w, QStringLiteral("imported.pdf")), (Widths{110, 120, 130, 140, 150, 420, 430}));
    }

    void failedImportNamesTheFileAsPlainText()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        const QString odd = scratch(QStringLiteral("<b>bold<i>.pdf"));
        QFile::remove(odd);
        QVERIFY(QFile::copy(data(QStringLiteral("other.pdf")), odd));
        answer<ImportPageDialog>(*w, [odd](ImportPageDialog* d) {
            d->askFileName = [odd](const QString&) { return odd; };
            d->ui->pb_Browse->click();
            QFile::remove(odd);  // gone before the import reads it
        });
        ModalCloser closer;
        w->form().actionImport_Page_s->trigger();
        QCOMPARE(closer.texts, QStringList{QStringLiteral("Error import from :\n") + odd});
        QCOMPARE(w->messageBox().textFormat(), Qt::PlainText);
        QCOMPARE(widths(*w).size(), 5);
        QVERIFY(!w->isModified());
    }

    void pageLayoutOnARange()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        answer<PageLayoutDialog>(*w, [](PageLayoutDialog* d) {
            d->ui->sp_width->setValue(99.5);
            d->ui->rb_select->click();
            d->ui->sp_to->setValue(3);
            d->ui->sp_from->setValue(2);
        });
        w->form().actionPage_layout->trigger();
        QCOMPARE(widths(*w), (Widths{110, 99.5, 99.5, 140, 150}));
        QVERIFY(w->isModified());
    }

    void pageLayoutWithoutEditsKeepsThePage()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        w->document()->setPageLayout(595.3, 841.9, 0, 0, 595.3f, 841.9f, true, 0);
        answer<PageLayoutDialog>(*w, [](PageLayoutDialog*) {});
        w->form().actionPage_layout->trigger();
        QCOMPARE(w->document()->page(0)->model().pageWidth, 595.3);
        QCOMPARE(w->document()->page(0)->model().pageHeight, 841.9);
    }

    void extractsOneFilePerPage()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        const QString folder = scratch(QStringLiteral("extract"));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        answer<ExportPageDialog>(*w, [folder](ExportPageDialog* d) {
            d->ui->lineEdit_fileName->setText(folder + QStringLiteral("/part.pdf"));
            d->ui->rb_select->click();
            d->ui->sp_from->setValue(1);
            d->ui->sp_to->setValue(3);
            d->ui->ch_single->setChecked(true);
        });
        w->form().actionExport_Page_s->trigger();
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{QStringLiteral("part_0.pdf"), QStringLiteral("part_1.pdf"), QStringLiteral("part_2.pdf")}));
        const double expected[] = {110, 120, 130};
        for (int i = 0; i < 3; ++i) {
            const QString path = folder + QLatin1Char('/') + files[i];
            const Run check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
            QVERIFY2(check.exitCode == 0, check.out.constData());
            QCOMPARE(fileWidths(path), Widths{expected[i]});
        }
        QVERIFY(!w->isModified());  // extracting leaves the document as it is
    }

    void extractsARangeIntoOneFile()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        const QString path = scratch(QStringLiteral("range.pdf"));
        QFile::remove(path);
        answer<ExportPageDialog>(*w, [path](ExportPageDialog* d) {
            d->ui->lineEdit_fileName->setText(path);
            d->ui->rb_select->click();
            d->ui->sp_to->setValue(4);
            d->ui->sp_from->setValue(2);
        });
        w->form().actionExport_Page_s->trigger();
        QCOMPARE(fileWidths(path), (Widths{120, 130, 140}));
    }

    void documentProperties()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        {
            file_settings_t file = w->fileSettings();
            file.user_pw = QStringLiteral("from the store");
            file.title = QStringLiteral("Before");
            w->setFileSettings(file);
        }
        QStringList shownPasswords;
        answer<FileSettings>(*w, [&](FileSettings* d) {
            shownPasswords << d->ui->le_pdf_user_pw->text();
            d->ui->le_pdf_title->setText(QStringLiteral("Changed"));
        }, QDialog::Rejected);
        w->form().actionProperties->trigger();
        QCOMPARE(w->fileSettings().title, QStringLiteral("Before"));
        QVERIFY(!w->isModified());

        answer<FileSettings>(*w, [&](FileSettings* d) {
            shownPasswords << d->ui->le_pdf_user_pw->text();
            d->ui->le_pdf_title->setText(QStringLiteral("After"));
            d->ui->le_pdf_user_pw->setText(QStringLiteral("typed"));
            d->ui->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        w->form().actionProperties->trigger();
        QCOMPARE(w->fileSettings().title, QStringLiteral("After"));
        QCOMPARE(w->fileSettings().user_pw, QStringLiteral("typed"));
        QCOMPARE(w->fileSettings().page_count, 5);
        QVERIFY(w->isModified());

        // Document Info runs the same dialog; what the user typed is shown again.
        answer<FileSettings>(*w, [&](FileSettings* d) { shownPasswords << d->ui->le_pdf_user_pw->text(); },
                             QDialog::Rejected);
        w->form().actionDocument_Info->trigger();
        QCOMPARE(shownPasswords, (QStringList{QString(), QString(), QStringLiteral("typed")}));
    }

    void pagesMoveOnlyAfterTheLoadHasFinished()
    {
        // Twelve pages of many paths: the page loop is still running when the
        // command is asked for, or it has just finished; the command runs only
        // on a finished load, and every page keeps its content.
        auto w = openFile(QStringLiteral(QUILL_TEST_DATA "/loader/pages.pdf"), false);
        QVERIFY(w);
        answer<MovePagesDlg>(*w, [](MovePagesDlg* d) {
            d->ui->rb_select->click();
            d->ui->sp_to->setValue(2);
            d->ui->sp_from->setValue(1);
            d->ui->rb_last->click();
        });
        if (!w->form().actionMove_Pages->isEnabled()) {
            // While the loader fills pages the command is off; it comes back
            // once the load has ended.
            QTRY_VERIFY_WITH_TIMEOUT(!w->isLoading(), kHangMs);
            QTRY_VERIFY_WITH_TIMEOUT(w->form().actionMove_Pages->isEnabled(), kHangMs);
        }
        w->form().actionMove_Pages->trigger();
        QVERIFY(!w->isLoading());
        QCOMPARE(w->document()->pageCount(), 12);
        for (int i = 0; i < 12; ++i) {
            QVERIFY2(w->document()->page(i)->model().loaded, qPrintable(QString::number(i)));
            QVERIFY2(!w->document()->page(i)->model().shapes.isEmpty(), qPrintable(QString::number(i)));
        }
        QVERIFY(w->isModified());
    }
};

QTEST_MAIN(TestPageOperations)
#include "tst_page_operations.moc"
