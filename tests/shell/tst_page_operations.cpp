// The window's page operations on a five-page file whose page widths tell
// the pages apart (110, 120, 130, 140, 150 points): each runs its dialog
// through the dialog seam, changes the pages as asked, marks the document
// modified, and the saved file has the pages in the new order. Extract
// Pages writes valid files and says so, Document Properties replaces the
// record only on OK, and a running page loop finishes before pages move. A
// document keeps a page, and a save that cannot be made says why. A form
// field turns with its page; imported attachments reach the panel. The
// opening page and the page labels follow their pages.

#include "DialogDeletePages.h"
#include "DialogRotatePage.h"
#include "DocPage.h"
#include "Document.h"
#include "ExportPageDialog.h"
#include "FileSettingsDialog.h"
#include "ImportPageDialog.h"
#include "QAttachment.h"
#include "MainWindow.h"
#include "MovePagesDlg.h"
#include "NewPageDialog.h"
#include "PageLayoutDialog.h"
#include "QBookmarksTree.h"
#include "QThumbnailsList.h"
#include "ShellTestSupport.h"
#include "pdf_names.h"
#include "pdf_page_settings.h"
#include "pdf_targets.h"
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
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidgetItem>

#include <algorithm>

#include <memory>

using Widths = QList<double>;

class TestPageOperations : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    static QString data(const QString& name) { return QStringLiteral(QUILL_TEST_DATA "/pageops/") + name; }
    static QString scratch(const QString& name) { return QStringLiteral(QUILL_TEST_TMP "/") + name; }

    // withFonts: the program's fonts are found, so the pages' text loads.
    std::unique_ptr<MainWindow> openFile(const QString& path, bool wait = true, bool withFonts = false)
    {
        auto w = std::make_unique<MainWindow>(
            nullptr, withFonts ? QStringLiteral(QUILL_PROGRAM_DIR) : QStringLiteral(QUILL_TEST_TMP "/"), QString(),
            &credentials);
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

    // The box around the dark pixels of image (the ink of black text).
    static QRect inkBox(const QImage& image)
    {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        QRect box;
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                if (qRed(row[x]) < 96 && qGreen(row[x]) < 96 && qBlue(row[x]) < 96)
                    box = box.united(QRect(x, y, 1, 1));
            }
        }
        return box;
    }

    // The ink box of the saved file's page as pdftoppm paints it at 72 dpi,
    // without the page's own text ("Page 1", at the page's foot before
    // turning): only the field's part of the page is looked at.
    static QRect savedFieldInk(const QString& path, const QRectF& field)
    {
        const QString prefix = scratch(QStringLiteral("field-shot"));
        QFile::remove(prefix + QStringLiteral(".png"));
        const Run shot = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"),
                                                          QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                          path, prefix});
        if (shot.exitCode != 0)
            return QRect();
        const QImage page(prefix + QStringLiteral(".png"));
        return inkBox(page.copy(field.toAlignedRect()));
    }

    // /MK /R of the first widget of the saved file, from qpdf's JSON.
    static int savedFieldRotation(const QString& path)
    {
        const Run json = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"),
                                                      path});
        const QJsonArray top = QJsonDocument::fromJson(json.out).object().value(QStringLiteral("qpdf")).toArray();
        const QJsonObject objects = top.size() > 1 ? top[1].toObject() : QJsonObject();
        for (const QJsonValue& v : objects) {
            const QJsonObject o = v.toObject().value(QStringLiteral("value")).toObject();
            if (o.value(QStringLiteral("/Subtype")).toString() == QStringLiteral("/Widget"))
                return o.value(QStringLiteral("/MK")).toObject().value(QStringLiteral("/R")).toInt(-1);
        }
        return -2;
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

    // Runs one page operation through its dialog, as the user would.
    // "insert": `count` blank pages before the first page (page 0) or after
    // page `page`.
    static void runOperation(MainWindow& w, const QString& operation, int page = 0, int count = 1)
    {
        if (operation == "insert") {
            if (page > 0)
                w.document()->gotoPage(page - 1);
            answer<NewPageDialog>(w, [page, count](NewPageDialog* d) {
                d->ui->sp_num_pages->setValue(count);
                (page > 0 ? d->ui->radioButton_2 : d->ui->radioButton_3)->click();  // after it, before the first
            });
            w.form().actionInsert_Page->trigger();
        } else if (operation == "rotate") {
            answer<DialogRotatePage>(w, [page](DialogRotatePage* d) {
                d->ui->rb_select->click();
                d->ui->sp_from->setValue(page);
                d->ui->sp_to->setValue(page);
            });
            w.form().actionRotate_Pages->trigger();
        } else if (operation == "move") {   // page .. page + 1 to the end
            answer<MovePagesDlg>(w, [page](MovePagesDlg* d) {
                d->ui->rb_select->click();
                d->ui->sp_to->setValue(page + 1);
                d->ui->sp_from->setValue(page);
                d->ui->rb_last->click();
            });
            w.form().actionMove_Pages->trigger();
        } else if (operation == "import") {   // pages 2-3 of other.pdf before the first
            answer<ImportPageDialog>(w, [](ImportPageDialog* d) {
                d->askFileName = [](const QString&) { return data(QStringLiteral("other.pdf")); };
                d->ui->pb_Browse->click();
                d->ui->rb_select->click();
                d->ui->sp_from->setValue(2);
                d->ui->sp_to->setValue(3);
                d->ui->radioButton_3->click();
            });
            w.form().actionImport_Page_s->trigger();
        } else if (operation == "import five") {   // all five pages of five.pdf before the first
            answer<ImportPageDialog>(w, [](ImportPageDialog* d) {
                d->askFileName = [](const QString&) { return data(QStringLiteral("five.pdf")); };
                d->ui->pb_Browse->click();
                d->ui->rb_all->click();
                d->ui->radioButton_3->click();
            });
            w.form().actionImport_Page_s->trigger();
        } else if (operation == "delete") {
            answer<DialogDeletePages>(w, [page](DialogDeletePages* d) {
                d->ui->rb_select->click();
                d->ui->sp_from->setValue(page);
                d->ui->sp_to->setValue(page);
            });
            ModalCloser closer;
            w.form().actionDelete_Page->trigger();
        }
    }

    static int indexOfWidth(const MainWindow& w, double width) { return int(widths(w).indexOf(width)); }

    // Page operations keep the edits made before them undoable on their
    // pages: Undo takes back a highlight made before them on the page it was
    // made on, and Redo brings it back. Only a deleted page's edits go.
    void undoReachesEditsMadeBeforePageOperations_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<bool>("undoable");
        QTest::newRow("insert, rotate, move") << QStringList{"insert", "rotate", "move"} << true;
        QTest::newRow("import, delete another page") << QStringList{"import", "delete other"} << true;
        QTest::newRow("delete the edited page") << QStringList{"delete edited"} << false;
    }
    void undoReachesEditsMadeBeforePageOperations()
    {
        QFETCH(QStringList, operations);
        QFETCH(bool, undoable);
        auto w = openFile(data("five.pdf"), true, true);
        QVERIFY(w);
        w->document()->gotoPage(1);
        DocPage* edited = w->document()->page(1);   // 120 wide, "Page 2"
        const int id = edited->model().pageId;
        const qsizetype objects = edited->model().shapes.size();
        const double z = edited->model().zoom;
        const QRectF drag(0, 200, 120, 100);   // over the page's text
        edited->addMarkupAnnot(QRectF(drag.topLeft() * z, drag.size() * z), drag, 0);
        QCOMPARE(edited->model().shapes.size(), objects + 2);
        QVERIFY(w->form().actionUndo->isEnabled());

        for (const QString& op : operations) {
            const int editedNumber = w->document()->findPageById(id) + 1;
            if (op == "rotate" || op == "move")
                runOperation(*w, op, editedNumber);
            else if (op == "delete other")
                runOperation(*w, QStringLiteral("delete"), indexOfWidth(*w, 150) + 1);
            else if (op == "delete edited")
                runOperation(*w, QStringLiteral("delete"), editedNumber);
            else
                runOperation(*w, op);
        }
        QVERIFY(w->isModified());
        const int at = w->document()->findPageById(id);
        QCOMPARE(w->form().actionUndo->isEnabled(), undoable);
        QCOMPARE(w->document()->canUndo(), undoable);
        if (!undoable) {
            QCOMPARE(at, -1);
            return;
        }
        QVERIFY(at >= 0);
        if (operations.contains(QStringLiteral("move")))
            QCOMPARE(at, w->document()->pageCount() - 2);   // moved toward the end with its neighbour
        const Widths before = widths(*w);
        w->form().actionUndo->trigger();
        DocPage* page = w->document()->page(at);
        QCOMPARE(page->model().shapes.size(), objects);
        QCOMPARE(widths(*w), before);   // no page changed but the edited one's objects
        QVERIFY(w->form().actionRedo->isEnabled());
        w->form().actionRedo->trigger();
        QCOMPARE(page->model().shapes.size(), objects + 2);
        // Turned with its page, the highlight lies on it.
        const QRectF onPage(0, 0, page->model().pageWidth, page->model().pageHeight);
        const auto highlight = std::find_if(page->model().shapes.cbegin(), page->model().shapes.cend(),
                                            [](const PdfShape& s) { return s.type == PdfShape::Highlight; });
        QVERIFY(highlight != page->model().shapes.cend());
        QVERIFY(onPage.contains(highlight->unzoomedRect));
    }

    // Bookmarks, links and field actions follow their pages through the page
    // operations: a click on a bookmark shows the page it showed before, and
    // the saved file's outline (read by qpdf) leads to the same pages; a
    // target on a deleted page is no target (the bookmark stays, its click
    // shows nothing, the file has no destination for it). The named
    // destinations are saved on their pages.
    void destinationsFollowTheirPages_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("page");   // the operation's page, see runOperation
        QTest::addColumn<int>("gone");   // page number deleted, 0 none
        QTest::newRow("insert before the first page") << "insert" << 0 << 0;
        QTest::newRow("move pages 1-2 to the end") << "move" << 1 << 0;
        QTest::newRow("import before the first page") << "import" << 0 << 0;
        QTest::newRow("delete page 6") << "delete" << 6 << 6;
    }
    void destinationsFollowTheirPages()
    {
        QFETCH(QString, operation);
        QFETCH(int, page);
        QFETCH(int, gone);
        // Page n of the fixture is 200 + 10n wide.
        auto widthOf = [gone](int n) { return n == gone ? 0.0 : 200.0 + 10 * n; };
        const QMap<QString, int> bookmarks{{QStringLiteral("To one"), 1}, {QStringLiteral("To three"), 3},
                                           {QStringLiteral("To five"), 5}, {QStringLiteral("To six"), 6}};
        auto w = openFile(data("destinations.pdf"));
        QVERIFY(w);
        QCOMPARE(w->bookmarksTree()->topLevelItemCount(), 4);
        runOperation(*w, operation, page);
        QVERIFY(w->isModified());

        for (int i = 0; i < w->bookmarksTree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w->bookmarksTree()->topLevelItem(i);
            const double expected = widthOf(bookmarks.value(item->text(0)));
            const pdf_bookmarks record = item->data(0, Qt::UserRole).value<pdf_bookmarks>();
            if (expected == 0) {
                QCOMPARE(record.page, -1);
                continue;
            }
            w->document()->gotoPage(w->document()->pageCount() - 1);
            w->bookmarksTree()->itemClicked(item, 0);
            QCOMPARE(w->document()->page(w->document()->currentPageIndex())->model().pageWidth, expected);
        }
        // The links of page 1 and the on-focus action of page 2's field.
        auto targetWidths = [&](double pageWidth, PdfShape::Type type) {
            Widths out;
            const DocPage* p = w->document()->page(indexOfWidth(*w, pageWidth));
            for (const PdfShape& s : p->model().shapes) {
                if (s.type != type)
                    continue;
                for (const pdf_action_t& a : s.props->actions) {
                    const DocPage* target = a.kind == "GoTo" ? w->document()->page(a.page - 1) : nullptr;
                    out << (target ? target->model().pageWidth : 0.0);
                }
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        Widths links{widthOf(2), widthOf(4), widthOf(6)};
        std::sort(links.begin(), links.end());
        QCOMPARE(targetWidths(widthOf(1), PdfShape::Link), links);
        QCOMPARE(targetWidths(widthOf(2), PdfShape::TextField), Widths{widthOf(5)});

        const Widths saved = savedWidths(*w, QStringLiteral("destinations-") + operation + QStringLiteral(".pdf"));
        QCOMPARE(saved, widths(*w));
        const PdfTargets t = readTargets(scratch(QStringLiteral("destinations-") + operation + QStringLiteral(".pdf")));
        QVERIFY(t.ok);
        QCOMPARE(t.outline.size(), 4);
        for (auto it = bookmarks.cbegin(); it != bookmarks.cend(); ++it) {
            const int target = t.outline.value(it.key());
            QCOMPARE(target >= 1 ? saved.value(target - 1) : 0.0, widthOf(it.value()));
        }
        // The file's named destinations are written again, on their pages.
        const SavedNames names = readNames(scratch(QStringLiteral("destinations-") + operation + QStringLiteral(".pdf")));
        QVERIFY(names.ok);
        QCOMPARE(names.pages.size(), 2);
        QCOMPARE(saved.value(names.pages.value(QStringLiteral("five")) - 1), widthOf(5));
        QCOMPARE(saved.value(names.pages.value(QStringLiteral("two")) - 1), widthOf(2));
    }

    // A file labelled i-iv, 1-6, A-1, A-2 that opens on the page labelled
    // "2" (page 6): after each operation the saved file opens on that page
    // (no open action when it is the first, or gone) and each page has the
    // label it had; new pages continue the numbering of the page before
    // them. A block ahead of every old page is numbered from "i" in the
    // first page's style, and the old pages keep theirs.
    void openingPageAndLabelsFollowTheirPages_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("page");      // the operation's page, see runOperation
        QTest::addColumn<int>("count");     // blank pages inserted
        QTest::addColumn<int>("opening");   // 0: no open action
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("insert before the first page")
            << "insert" << 0 << 1 << 7
            << QStringList{"i", "i", "ii", "iii", "iv", "1", "2", "3", "4", "5", "6", "A-1", "A-2"};
        QTest::newRow("insert 3 before the first page")
            << "insert" << 0 << 3 << 9
            << QStringList{"i", "ii", "iii", "i", "ii", "iii", "iv", "1", "2", "3", "4", "5", "6", "A-1", "A-2"};
        QTest::newRow("insert 3 after page 2")
            << "insert" << 2 << 3 << 9
            << QStringList{"i", "ii", "iii", "iv", "v", "iii", "iv", "1", "2", "3", "4", "5", "6", "A-1", "A-2"};
        QTest::newRow("move pages 1-2 to the end")
            << "move" << 1 << 0 << 4
            << QStringList{"iii", "iv", "1", "2", "3", "4", "5", "6", "A-1", "A-2", "i", "ii"};
        QTest::newRow("import before the first page")
            << "import" << 0 << 0 << 8
            << QStringList{"i", "ii", "i", "ii", "iii", "iv", "1", "2", "3", "4", "5", "6", "A-1", "A-2"};
        QTest::newRow("import 5 before the first page")
            << "import five" << 0 << 0 << 11
            << QStringList{"i", "ii", "iii", "iv", "v", "i",  "ii", "iii", "iv",
                           "1", "2",  "3",   "4",  "5", "6", "A-1", "A-2"};
        QTest::newRow("delete the opening page")
            << "delete" << 6 << 0 << 0 << QStringList{"i", "ii", "iii", "iv", "1", "3", "4", "5", "6", "A-1", "A-2"};
    }
    void openingPageAndLabelsFollowTheirPages()
    {
        QFETCH(QString, operation);
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(int, opening);
        QFETCH(QStringList, labels);
        auto w = openFile(data("labels.pdf"));
        QVERIFY(w);
        QCOMPARE(w->document()->currentPageIndex(), 5);   // opened on page 6
        runOperation(*w, operation, page, count);
        QVERIFY(w->isModified());
        const QString name = QStringLiteral("labels-") + operation + QStringLiteral(".pdf");
        QCOMPARE(savedWidths(*w, name).size(), labels.size());
        QCOMPARE(openActionPage(scratch(name)), opening);
        QCOMPARE(filePageLabels(scratch(name)), labels);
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
        {
            ModalCloser closer;
            w->form().actionExport_Page_s->trigger();
            QCOMPARE(closer.texts, QStringList{QStringLiteral("Export completed")});
        }
        QVERIFY(!QApplication::overrideCursor());  // the wait cursor is gone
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
        {
            ModalCloser closer;
            w->form().actionExport_Page_s->trigger();
            QCOMPARE(closer.texts, QStringList{QStringLiteral("Export completed")});
        }
        QCOMPARE(fileWidths(path), (Widths{120, 130, 140}));
    }

    // A document keeps at least one page: a deletion that would take every
    // page is refused with its message, and the document still saves.
    void deletingEveryPageIsRefused_data()
    {
        QTest::addColumn<bool>("selectedPages");
        QTest::newRow("range 1 to 5") << false;
        QTest::newRow("every page selected") << true;
    }
    void deletingEveryPageIsRefused()
    {
        QFETCH(bool, selectedPages);
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        if (selectedPages) {
            for (ThumbnailItem* item : w->thumbnails()->items)
                item->selected = true;
        }
        answer<DialogDeletePages>(*w, [selectedPages](DialogDeletePages* d) {
            if (selectedPages) {
                d->ui->rb_select_2->click();
                return;
            }
            d->ui->rb_select->click();
            d->ui->sp_from->setValue(1);
            d->ui->sp_to->setValue(5);
        });
        {
            ModalCloser closer;
            w->form().actionDelete_Page->trigger();
            QCOMPARE(closer.texts, QStringList{QStringLiteral(
                "A document must keep at least one page: the pages cannot all be deleted.")});
        }
        QCOMPARE(widths(*w), (Widths{110, 120, 130, 140, 150}));
        QVERIFY(stripInStep(*w));
        QVERIFY(!w->isModified());
        QCOMPARE(savedWidths(*w, QStringLiteral("kept.pdf")), (Widths{110, 120, 130, 140, 150}));
    }

    // After five pages are inserted into five, the Delete dialog's range
    // reaches page 10, and "10" typed as the last page is taken whole: the
    // pages from the current one (page 6) to 10 go, the first five stay.
    void rangeTypedAfterAnInsert()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        answer<NewPageDialog>(*w, [](NewPageDialog* d) {
            d->ui->cb_pageSize->setCurrentIndex(d->ui->cb_pageSize->count() - 1);
            d->ui->sp_width->setValue(200);
            d->ui->sp_num_pages->setValue(5);
            d->ui->radioButton_4->click();
        });
        w->form().actionInsert_Page->trigger();
        QCOMPARE(w->document()->pageCount(), 10);
        w->document()->gotoPage(5);
        w->PageChange();
        int maximum = 0;
        answer<DialogDeletePages>(*w, [&maximum](DialogDeletePages* d) {
            maximum = d->ui->sp_to->maximum();
            d->ui->rb_select->click();
            d->ui->sp_to->setFocus();
            d->ui->sp_to->selectAll();
            QTest::keyClicks(d->ui->sp_to, QStringLiteral("10"));
            QTest::keyClick(d->ui->sp_to, Qt::Key_Return);
        });
        ModalCloser closer;
        w->form().actionDelete_Page->trigger();
        QCOMPARE(maximum, 10);
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(QLatin1Char('|'))));
        QCOMPARE(widths(*w), (Widths{110, 120, 130, 140, 150}));
    }

    // A document left without pages (the page road of the document itself
    // allows it) cannot be written: Save, Save As and the Save of the
    // closing question say so instead of doing nothing.
    void saveWithoutPagesSaysSo_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Save") << "save";
        QTest::newRow("Save As") << "save as";
        QTest::newRow("Save when closing") << "close";
    }
    void saveWithoutPagesSaysSo()
    {
        QFETCH(QString, road);
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        w->document()->deletePageRange(0, 4);
        QCOMPARE(w->document()->pageCount(), 0);
        bool asked = false;
        w->setSaveAsPrompt([&asked](const QString&, const QString&, QString*) {
            asked = true;
            return QString();
        });
        ModalCloser closer;
        if (road == "save") {
            w->form().actionSave->trigger();
        } else if (road == "save as") {
            w->form().actionSave_As->trigger();
        } else {
            w->setModified(true);
            w->setModifiedPrompt([](QMessageBox* box) -> QAbstractButton* {
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QStringLiteral("Save"))
                        return b;
                return nullptr;
            });
            QVERIFY(!w->close());  // nothing was saved: the window stays
        }
        QVERIFY(!asked);
        QCOMPARE(closer.texts, QStringList{QStringLiteral("The document has no pages: there is nothing to save.")});
    }

    // Rotation turns a text field with its page: its rotation entry takes
    // the turn, and "Jane Doe" reads along the page's content, whole, in the
    // window and in the saved file as pdftoppm paints it.
    void rotationTurnsFormFields_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("rotation");  // /MK /R afterwards
        QTest::newRow("clockwise") << 0 << 270;
        QTest::newRow("half turn") << 1 << 180;
        QTest::newRow("counterclockwise") << 2 << 90;
    }
    void rotationTurnsFormFields()
    {
        QFETCH(int, direction);
        QFETCH(int, rotation);
        auto w = openFile(data("field.pdf"));
        QVERIFY(w);
        auto fieldRect = [&w]() -> QRectF {
            for (const PdfShape& s : w->document()->page(0)->model().shapes)
                if (s.type == PdfShape::TextField)
                    return s.unzoomedRect;
            return QRectF();
        };
        // Upright, the text runs along the box: a line wider than high.
        const QRectF before = fieldRect();
        QCOMPARE(before.size(), QSizeF(200, 30));
        const QRect upright = inkBox(w->document()->pageImageAtZoom(0, 1.0).copy(before.toAlignedRect()));
        QVERIFY2(upright.width() > 3 * upright.height(), qPrintable(QString::number(upright.width())));
        const QString uprightFile = scratch(QStringLiteral("field-upright.pdf"));
        QVERIFY(!savedWidths(*w, QStringLiteral("field-upright.pdf")).isEmpty());
        const QRect uprightSaved = savedFieldInk(uprightFile, before);
        QVERIFY(uprightSaved.width() > 3 * uprightSaved.height());

        answer<DialogRotatePage>(*w, [direction](DialogRotatePage* d) { d->ui->comboBox->setCurrentIndex(direction); });
        w->form().actionRotate_Pages->trigger();
        const QRectF after = fieldRect();
        const bool sideways = rotation != 180;
        QCOMPARE(after.size(), sideways ? QSizeF(30, 200) : QSizeF(200, 30));
        const QString path = scratch(QStringLiteral("field-turned.pdf"));
        QVERIFY(!savedWidths(*w, QStringLiteral("field-turned.pdf")).isEmpty());
        QCOMPARE(savedFieldRotation(path), rotation);

        const QRect shown = inkBox(w->document()->pageImageAtZoom(0, 1.0).copy(after.toAlignedRect()));
        const QRect saved = savedFieldInk(path, after);
        for (const auto& [ink, reference] : {std::pair{shown, upright}, std::pair{saved, uprightSaved}}) {
            const QString sizes = QStringLiteral("%1 x %2, upright %3 x %4")
                                      .arg(ink.width()).arg(ink.height()).arg(reference.width()).arg(reference.height());
            // The whole line, turned with the page: its length along the
            // page's turned run, within a few pixels of the upright one.
            const int length = sideways ? ink.height() : ink.width();
            const int thickness = sideways ? ink.width() : ink.height();
            QVERIFY2(std::abs(length - reference.width()) <= 4, qPrintable(sizes));
            QVERIFY2(std::abs(thickness - reference.height()) <= 4, qPrintable(sizes));
        }
    }

    // File attachments on imported pages join the Attachment tab, as the
    // attachments of an opened file do.
    void importedAttachmentsReachThePanel()
    {
        auto w = openFile(data("five.pdf"));
        QVERIFY(w);
        QVERIFY(!w->attachments()->hasAttachments());
        answer<ImportPageDialog>(*w, [](ImportPageDialog* d) {
            d->askFileName = [](const QString&) { return QStringLiteral(QUILL_TEST_DATA "/interactive/annots.pdf"); };
            d->ui->pb_Browse->click();
            d->ui->radioButton_4->click();
        });
        w->form().actionImport_Page_s->trigger();
        QCOMPARE(w->document()->pageCount(), 6);
        const QVector<AttachmentRecord> files = w->attachments()->attachments();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].fileName, QStringLiteral("data.csv"));
        QCOMPARE(files[0].data, QByteArray("a,b\n1,2\n").repeated(200));
        // The panel's row and the page's object share their number.
        bool onPage = false;
        for (const PdfShape& s : w->document()->page(5)->model().shapes)
            onPage = onPage || (s.type == PdfShape::Attach && s.props->alignment == files[0].id);
        QVERIFY(onPage);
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
