// The main window's editing side: the editing modes, the insertion tools and
// Escape, the image placed with the Image tool, `modified` following real
// changes only, the actions of a window without pages or with a load
// running, and the font tool bar and notes of the in-place text editor.

#include "DocPage.h"
#include "Document.h"
#include "FormDialogProp.h"
#include "MainWindow.h"
#include "QPDFTextWidget.h"
#include "QThumbnailsList.h"
#include "QtFontComboBox.h"
#include "SearchFormTab.h"
#include "ShellTestSupport.h"
#include "ui_MainWindow.h"

#include "hang_bound.h"

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <memory>

class TestMainWindowEditing : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    // A window on a new document of `pages` pages.
    std::unique_ptr<MainWindow> makeWindow(int pages = 1)
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        w->setNewDocumentPrompt([pages](NewDocumentValues* v) {
            *v = NewDocumentValues();
            v->count = pages;
            return true;
        });
        w->on_actionNew_triggered(false);
        return w;
    }

    static int addText(Document& doc, const QString& text)
    {
        PdfShape s(PdfShape::Text, QColor(Qt::black), text, QRectF(20, 20, 80, 20));
        doc.model()->addShape(s, doc.currentPageIndex());
        return int(doc.page(doc.currentPageIndex())->model().shapes.size()) - 1;
    }

    // A window on a fixture of tests/data, loaded.
    std::unique_ptr<MainWindow> openWindow(const QString& file)
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        w->openPdfFile(QStringLiteral(QUILL_TEST_DATA "/") + file);
        if (!QTest::qWaitFor([&] { return !w->isLoading(); }, kHangMs))
            return nullptr;
        return w;
    }

    // Opens the in-place editor on the first text object of the first page
    // whose text starts with `start`; its editor proper, or null.
    static QPDFPlainTextEdit* editRun(MainWindow& w, const QString& start)
    {
        DocPage* page = w.document()->page(0);
        if (!page)
            return nullptr;
        const QList<PdfShape>& shapes = page->model().shapes;
        for (int i = 0; i < shapes.size(); ++i) {
            if (shapes[i].type == PdfShape::Text && shapes[i].text.startsWith(start)) {
                page->setCurrentShape(i);
                page->editText();
                return page->textEditor() ? page->textEditor()->textEdit() : nullptr;
            }
        }
        return nullptr;
    }

    // Places an image of that size and colour with the Image tool at pos
    // on the current page: one undo step.
    static bool placeImage(MainWindow& w, const QString& name, const QSize& size, Qt::GlobalColor colour,
                           const QPoint& pos)
    {
        const QString path = QStringLiteral(QUILL_TEST_TMP "/") + name;
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        if (!image.save(path))
            return false;
        w.setImageFilePrompt([path](const QString&) { return path; });
        w.form().actionAdd_Image->trigger();
        w.new_control(PdfShape::Image, pos);
        return true;
    }

private slots:
    // Each window stores its editing mode at exit: every test starts from
    // an empty store, so in Edit Document.
    void init() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    // Each row triggers mode actions in turn; the last one decides.
    void editingModes_data()
    {
        QTest::addColumn<QStringList>("sequence");
        QTest::addColumn<bool>("lockFields");
        QTest::addColumn<bool>("selectText");
        QTest::addColumn<bool>("editText");
        QTest::addColumn<QString>("checked");
        QTest::newRow("select text, then hand tool keeps the lock")
            << QStringList{"actionSelect_Text", "actionLock_Fields"} << true << false << false << "actionLock_Fields";
        QTest::newRow("select text locks without the hand tool")
            << QStringList{"actionSelect_Text"} << true << true << false << "actionSelect_Text";
        QTest::newRow("edit document unlocks")
            << QStringList{"actionLock_Fields", "actionEdit_Document"} << false << false << false
            << "actionEdit_Document";
        QTest::newRow("edit text")
            << QStringList{"actionSelect_Text", "actionEdit_Text"} << false << false << true << "actionEdit_Text";
        QTest::newRow("a checked mode triggered again stays checked")
            << QStringList{"actionLock_Fields", "actionLock_Fields"} << true << false << false << "actionLock_Fields";
    }
    void editingModes()
    {
        QFETCH(QStringList, sequence);
        QFETCH(bool, lockFields);
        QFETCH(bool, selectText);
        QFETCH(bool, editText);
        QFETCH(QString, checked);
        auto w = makeWindow(2);
        for (const QString& name : sequence)
            w->findChild<QAction*>(name)->trigger();
        QCOMPARE(w->document()->lockFields(), lockFields);
        QCOMPARE(w->document()->selectTextMode(), selectText);
        QCOMPARE(w->document()->editTextMode(), editText);
        for (DocPage* p : w->document()->pages()) {
            QCOMPARE(p->lockFields(), lockFields);
            QCOMPARE(p->selectTextMode(), selectText);
        }
        for (const char* name : {"actionLock_Fields", "actionEdit_Text", "actionEdit_Document", "actionSelect_Text"})
            QCOMPARE(w->findChild<QAction*>(name)->isChecked(), checked == QLatin1String(name));
    }

    void toolsAreOneShot()
    {
        auto w = makeWindow(3);
        w->form().actionAdd_Text->trigger();
        for (DocPage* p : w->document()->pages())
            QCOMPARE(p->tool(), 1);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        for (DocPage* p : w->document()->pages())
            QCOMPARE(p->tool(), 0);

        // A page change disarms an armed tool too.
        w->form().actionAdd_Image->trigger();
        QCOMPARE(w->document()->page(2)->tool(), 2);
        w->form().actionNext_Page->trigger();
        for (DocPage* p : w->document()->pages())
            QCOMPARE(p->tool(), 0);
    }

    void ctrlStateEndsWithAnyOtherKey()
    {
        auto w = makeWindow(1);
        QTest::keyPress(w.get(), Qt::Key_Control);
        QVERIFY(w->document()->ctrlHeld());
        QVERIFY(w->document()->page(0)->ctrlHeld());
        QTest::keyPress(w.get(), Qt::Key_Shift);
        QVERIFY(!w->document()->ctrlHeld());
        QVERIFY(w->thumbnails()->shiftPressed);
        QTest::keyRelease(w.get(), Qt::Key_Shift);
        QVERIFY(!w->thumbnails()->shiftPressed);
    }

    // The image shows with its top-left corner where it was clicked, at its
    // own size on the screen and so in its own proportions; the page (and so
    // the saved file) holds that place and size in page units, whatever the
    // zoom, and paints the picture over exactly that box.
    void imageToolPlacesImageAtClick_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSize>("size");
        QTest::newRow("200 x 100 at zoom 1") << 1.0 << QSize(200, 100);
        QTest::newRow("100 x 50 at zoom 2") << 2.0 << QSize(100, 50);
        QTest::newRow("64 x 160 at screen size") << 96.0 / 72.0 << QSize(64, 160);
        QTest::newRow("180 x 7 at zoom 1") << 1.0 << QSize(180, 7);
    }
    void imageToolPlacesImageAtClick()
    {
        QFETCH(double, zoom);
        QFETCH(QSize, size);
        auto w = makeWindow(1);
        w->document()->setZoom(zoom);
        w->document()->rezoomAllPages();
        const QString path = QStringLiteral(QUILL_TEST_TMP "/placed.png");
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(path));
        w->setImageFilePrompt([&path](const QString&) { return path; });
        w->form().actionAdd_Image->trigger();
        const QPoint click(200, 300);
        w->new_control(PdfShape::Image, click);
        DocPage* page = w->document()->page(0);
        QCOMPARE(page->model().shapes.size(), 1);
        const PdfShape& placed = page->model().shapes.constFirst();
        QCOMPARE(placed.type, PdfShape::Image);
        const QRectF shown(click, QSizeF(size));
        const QRectF onPage(click.x() / zoom, click.y() / zoom, size.width() / zoom, size.height() / zoom);
        QVERIFY2(qAbs(placed.unzoomedRect.x() - onPage.x()) < 1e-6 && qAbs(placed.unzoomedRect.y() - onPage.y()) < 1e-6
                     && qAbs(placed.unzoomedRect.width() - onPage.width()) < 1e-6
                     && qAbs(placed.unzoomedRect.height() - onPage.height()) < 1e-6,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(placed.unzoomedRect.x()).arg(placed.unzoomedRect.y())
                                .arg(placed.unzoomedRect.width()).arg(placed.unzoomedRect.height())));
        QVERIFY(qAbs(placed.rect.x() - shown.x()) < 1e-6 && qAbs(placed.rect.width() - shown.width()) < 1e-6
                && qAbs(placed.rect.height() - shown.height()) < 1e-6);

        // Painted at the screen's zoom, the green area is the picture's own
        // size: its ratio is the picture's.
        const QImage painted = w->document()->pageImageAtZoom(0, zoom);
        QRect green;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x) {
                const QRgb p = painted.pixel(x, y);
                if (qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60)
                    green |= QRect(x, y, 1, 1);
            }
        QVERIFY2(qAbs(green.width() - size.width()) <= 1 && qAbs(green.height() - size.height()) <= 1,
                 qPrintable(QStringLiteral("painted %1 x %2").arg(green.width()).arg(green.height())));
        QCOMPARE(w->settings().openImagePath, path);
        QCOMPARE(page->tool(), 0);
        QVERIFY(w->isModified());
    }

    // A control made with a creation tool opens the properties dialog on
    // its record; what the user types there is the control's when the
    // dialog closes, in any way (it has nothing to cancel). One undo
    // removes the control.
    void createdControlGoesThroughThePropertiesDialog_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("closed") << int(QDialog::Accepted);
        QTest::newRow("escaped") << int(QDialog::Rejected);
    }
    void createdControlGoesThroughThePropertiesDialog()
    {
        QFETCH(int, result);
        auto w = makeWindow(1);
        QStringList seen;
        int kind = -1;
        w->setRunDialog([&](QDialog* dialog) {
            seen << QString::fromLatin1(dialog->metaObject()->className());
            if (auto* form = qobject_cast<FormDialogProp*>(dialog)) {
                kind = form->properties().kind;
                auto* name = form->findChild<QLineEdit*>(QStringLiteral("lineEdit_name"));
                name->setText(QStringLiteral("Agree"));
                emit name->textEdited(name->text());
            }
            return result;
        });
        w->form().actionAdd_Check_box->trigger();
        DocPage* page = w->document()->page(0);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(80, 90), page->mapToGlobal(QPointF(80, 90)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(page, &e);
        }
        QCOMPARE(seen, QStringList{QStringLiteral("FormDialogProp")});
        QCOMPARE(kind, 3);
        QCOMPARE(page->model().shapes.size(), 1);
        QCOMPARE(page->model().shapes[0].type, PdfShape::CheckBox);
        QCOMPARE(page->model().shapes[0].props->name, QStringLiteral("Agree"));
        QCOMPARE(page->tool(), 0);
        QVERIFY(w->isModified());
        QVERIFY(w->form().actionUndo->isEnabled());
        w->form().actionUndo->trigger();
        QVERIFY(page->model().shapes.isEmpty());
    }

    // Placing an image is one undo step, and its undo can be redone.
    void placedImageUndoesAndRedoes()
    {
        auto w = makeWindow(1);
        QVERIFY(placeImage(*w, QStringLiteral("undone.png"), QSize(40, 30), Qt::blue, QPoint(50, 60)));
        DocPage* page = w->document()->page(0);
        QCOMPARE(page->model().shapes.size(), 1);
        QVERIFY(w->form().actionUndo->isEnabled());
        w->form().actionUndo->trigger();
        QVERIFY(page->model().shapes.isEmpty());
        QVERIFY(w->form().actionRedo->isEnabled());
        w->form().actionRedo->trigger();
        QCOMPARE(page->model().shapes.size(), 1);
        QCOMPARE(page->model().shapes[0].type, PdfShape::Image);
    }

    // Undo and redo of a change on a page that is not the current one draw
    // that page's thumbnail again, without a visit to the page.
    void undoOnAnotherPageRedrawsItsThumbnail()
    {
        auto w = makeWindow(3);
        w->document()->gotoPage(0);
        QVERIFY(placeImage(*w, QStringLiteral("thumbnail.png"), QSize(160, 160), Qt::green, QPoint(40, 40)));
        QCOMPARE(w->document()->page(0)->model().shapes.size(), 1);
        w->document()->gotoPage(2);
        QCOMPARE(w->document()->currentPageIndex(), 2);

        // Green pixels in the thumbnail of page 1 as the open "Pages" tab
        // paints it.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kHangMs));
        w->leftTabCurrentChanged(0);
        QThumbnailsList* strip = w->thumbnails();
        QVERIFY(strip->width() >= strip->cellSize);
        const auto greenInFirst = [strip] {
            strip->grab(QRect(0, 0, strip->cellSize, strip->cellSize));
            const QImage& shown = strip->items[0]->image;
            int green = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    green += c.alpha() > 0 && c.green() > 200 && c.red() < 60 && c.blue() < 60;
                }
            return green;
        };
        QVERIFY(greenInFirst() > 0);
        w->form().actionUndo->trigger();
        QVERIFY(w->document()->page(0)->model().shapes.isEmpty());
        QCOMPARE(w->document()->currentPageIndex(), 2);
        QVERIFY(!strip->items[0]->rendered);
        QCOMPARE(greenInFirst(), 0);
        w->form().actionRedo->trigger();
        QVERIFY(!strip->items[0]->rendered);
        QVERIFY(greenInFirst() > 0);
    }

    // An undone deletion can be redone, and undone again, as often as asked.
    void undoneDeletionRedoes()
    {
        auto w = makeWindow(1);
        DocPage* page = w->document()->page(0);
        addText(*w->document(), QStringLiteral("first"));
        const int index = addText(*w->document(), QStringLiteral("second"));
        page->setCurrentShape(index);
        w->form().actionDelete->trigger();
        QCOMPARE(page->model().shapes.size(), 1);
        for (int round = 0; round < 2; ++round) {
            w->form().actionUndo->trigger();
            QCOMPARE(page->model().shapes.size(), 2);
            QCOMPARE(page->model().shapes[1].text, QStringLiteral("second"));
            QVERIFY2(w->form().actionRedo->isEnabled(), "an undone deletion can be redone");
            w->form().actionRedo->trigger();
            QCOMPARE(page->model().shapes.size(), 1);
            QCOMPARE(page->model().shapes[0].text, QStringLiteral("first"));
            QVERIFY(w->form().actionUndo->isEnabled());
        }
    }

    void unreadableImageIsReported()
    {
        auto w = makeWindow(1);
        w->setImageFilePrompt([](const QString&) { return QStringLiteral(QUILL_TEST_TMP "/no-such-image.png"); });
        ModalCloser closer;
        w->new_control(PdfShape::Image, QPoint(10, 10));
        QCOMPARE(closer.texts, QStringList{QStringLiteral("ERORR Load Image !")});
        QVERIFY(w->document()->page(0)->model().shapes.isEmpty());
    }

    // Selecting an object or turning to a page that has one changes nothing
    // in the document; an edit does.
    void onlyRealChangesMarkModified()
    {
        auto w = makeWindow(2);
        w->document()->gotoPage(0);
        const int index = addText(*w->document(), QStringLiteral("hello"));
        w->setModified(false);
        DocPage* page = w->document()->page(0);
        page->setCurrentShape(index);
        w->currentShapeChanged(w->document()->currentShape());
        QVERIFY(w->form().actionCut->isEnabled());
        w->form().actionNext_Page->trigger();
        w->form().actionPrevious_Page->trigger();
        QVERIFY(!w->isModified());

        page->setCurrentShape(index);
        w->form().actionDelete->trigger();
        QVERIFY(page->model().shapes.isEmpty());
        QVERIFY(w->isModified());
        QVERIFY(w->form().actionUndo->isEnabled() || w->document()->canUndo());
    }

    // After Close there are no pages: no action that works on pages may run,
    // through a menu, a tool button or a shortcut, and the slots refuse too.
    void noPagesLeavesNothingLive()
    {
        auto w = makeWindow(2);
        w->on_actionClose_triggered(false);
        QCOMPARE(w->document()->pageCount(), 0);
        for (QAction* a : {w->form().actionFirst_Page, w->form().actionPrevious_Page, w->form().actionNext_Page,
                           w->form().actionLast_Page, w->form().actionZoom_In, w->form().actionZoom_Out,
                           w->form().actionActual_Size, w->form().actionSelect_All, w->form().actionPaste,
                           w->form().actionCut, w->form().actionAdd_Text, w->form().actionFind,
                           w->form().actionFind_Next, w->form().actionLock_Fields, w->form().actionUndo,
                           w->form().actionSave_As_Image})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!w->findChild<QSpinBox*>(QStringLiteral("pageSpin"))->isEnabled());
        for (auto slot : {&MainWindow::on_actionFirst_Page_triggered, &MainWindow::on_actionPrevious_Page_triggered,
                          &MainWindow::on_actionNext_Page_triggered, &MainWindow::on_actionLast_Page_triggered,
                          &MainWindow::on_actionZoom_In_triggered, &MainWindow::on_actionSelect_All_triggered,
                          &MainWindow::on_actionCut_triggered, &MainWindow::on_actionPaste_triggered,
                          &MainWindow::on_actionAdd_Text_triggered, &MainWindow::on_actionFind_Next_triggered,
                          &MainWindow::on_actionUndo_triggered})
            (w.get()->*slot)(false);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        w->Spin_valueChanged(1);
        QCOMPARE(w->document()->pageCount(), 0);

        // A new document brings them back.
        w->on_actionNew_triggered(false);
        QVERIFY(w->form().actionNext_Page->isEnabled());
        QVERIFY(w->form().actionSelect_All->isEnabled());
    }

    // While a run is edited in place, the font box names the run's font,
    // whatever its kind; a font program without a name of its own goes by
    // the name the file gives it.
    void fontBoxNamesTheEditedRunsFont_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("font");
        QTest::newRow("Type 1 subset") << "textedit/words-type1.pdf" << "To use" << "Nimbus Roman";
        QTest::newRow("TrueType subset") << "textedit/words-truetype.pdf" << "To use" << "DejaVu Sans";
        QTest::newRow("TrueType subset without a name table")
            << "textedit/nameless-truetype.pdf" << "Nameless" << "DejaVuSans";
    }
    void fontBoxNamesTheEditedRunsFont()
    {
        QFETCH(QString, file);
        QFETCH(QString, run);
        QFETCH(QString, font);
        auto w = openWindow(file);
        QVERIFY(w);
        QVERIFY(editRun(*w, run));
        QCOMPARE(w->findChild<QtFontComboBox*>(QStringLiteral("fontCombo"))->currentText(), font);
    }

    // A character the edited run's font lacks is refused with a note in the
    // status bar, not a box: the keyboard stays with the editor, and the
    // letters typed next go into the text.
    void refusalLeavesTheKeyboardToTheEditor()
    {
        ModalCloser closer;
        auto w = openWindow(QStringLiteral("textedit/words-type1.pdf"));
        QVERIFY(w);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), kHangMs));
        QPDFPlainTextEdit* editor = editRun(*w, QStringLiteral("To use"));
        QVERIFY(editor);
        QCOMPARE(QApplication::focusWidget(), editor);
        auto press = [](int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QKeyEvent event(QEvent::KeyPress, key, mods, text);
            QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
        };
        press(Qt::Key_End, QString(), Qt::ControlModifier);
        press(Qt::Key_Space, QStringLiteral(" "));
        press(Qt::Key_T, QStringLiteral("t"));
        press(Qt::Key_X, QStringLiteral("X"));
        press(0x4E2D, QString(QChar(0x4E2D)));
        press(Qt::Key_W, QStringLiteral("w"));
        press(Qt::Key_O, QStringLiteral("o"));
        QVERIFY2(closer.seen.isEmpty(), qPrintable(closer.seen.join(QLatin1Char(' '))));
        QCOMPARE(w->statusBar()->currentMessage(),
                 QStringLiteral("This font doesn't contain these characters. Try choosing another font."));
        QCOMPARE(QApplication::focusWidget(), editor);
        press(Qt::Key_Escape, QString());
        DocPage* page = w->document()->page(0);
        QVERIFY(!page->textEditor());
        QVERIFY2(page->model().shapes[page->currentIndex()].text.endsWith(QLatin1String("features of two")),
                 qPrintable(page->model().shapes[page->currentIndex()].text));
    }

    // While a loader fills pages, page operations, thumbnail moves and
    // search wait for it.
    void loadRunningHoldsPageStructure()
    {
        auto w = makeWindow(3);
        w->setLoadRunning(true);
        QVERIFY(w->document()->loaderActive());
        for (QAction* a : {w->form().actionFind, w->form().actionFind_Next, w->form().actionEnlarge_Size})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!w->searchTab()->isEnabled());
        const DocPage* first = w->document()->page(0);
        w->document()->movePages({0}, 2);
        QCOMPARE(w->document()->page(0), first);

        w->setLoadRunning(false);
        QVERIFY(!w->document()->loaderActive());
        QVERIFY(w->form().actionFind->isEnabled());
        QVERIFY(w->searchTab()->isEnabled());
    }
};

QTEST_MAIN(TestMainWindowEditing)
#include "tst_main_window_editing.moc"
