// Every road that writes, prints or changes pages while a text is open in
// the in-place editor takes what was typed: the edit ends as a click beside
// the editor ends it, as one undo step, before the model is read or the
// pages change. The typed text is read back from the written file
// (pdftotext for PDF, the letters of the markup for HTML); print, which
// writes only pictures of the pages, is held to the model and its one undo
// step. After a page operation the edited line stands on its page where the
// same operation puts it without an edit (pdftotext -bbox).

#include "DialogDeletePages.h"
#include "DialogRotatePage.h"
#include "DocPage.h"
#include "Document.h"
#include "ExportPageDialog.h"
#include "ImportPageDialog.h"
#include "MainWindow.h"
#include "MovePagesDlg.h"
#include "NewPageDialog.h"
#include "QPDFTextWidget.h"
#include "ShellTestSupport.h"
#include "process_run.h"
#include "ui_DialogDeletePages.h"
#include "ui_DialogRotatePage.h"
#include "ui_ExportPageDialog.h"
#include "ui_ImportPageDialog.h"
#include "ui_MainWindow.h"
#include "ui_MovePagesDlg.h"
#include "ui_NewPageDialog.h"

#include "hang_bound.h"

#include <QFile>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString kFixture = QStringLiteral(QUILL_TEST_DATA "/textedit/edit.pdf");
// A line in an embedded TrueType subset: the typed letters are among its
// glyphs.
const QString kLine = QStringLiteral("Subset TrueType line");
const QString kTyped = QStringLiteral(" ee");

QString scratch(const QString& name)
{
    return QStringLiteral(QUILL_TEST_TMP "/") + name;
}

int findLine(const DocPage* page)
{
    const QList<PdfShape>& shapes = page->model().shapes;
    for (int i = 0; i < shapes.size(); ++i)
        if (shapes[i].type == PdfShape::Text && shapes[i].text.trimmed() == kLine)
            return i;
    return -1;
}

void typeInto(QWidget* editor, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editor, &press);
    }
}

QString pdfText(const QString& path)
{
    const Run r = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    return r.exitCode == 0 ? QString::fromUtf8(r.out) : QString();
}

// The letters of an HTML export in order, blanks left out: the page places
// each glyph in its own block.
QString htmlLetters(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString markup = QString::fromUtf8(f.readAll());
    QString letters;
    static const QRegularExpression block(QStringLiteral(">([^<>]*)</div>"));
    for (auto it = block.globalMatch(markup); it.hasNext();)
        letters += it.next().captured(1);
    return letters.remove(QLatin1Char(' '));
}

// The box of word `word` on page `page` (from 1) of a PDF, from pdftotext
// -bbox; null when the page has no such word.
QRectF wordBox(const QString& path, int page, const QString& word)
{
    const QString n = QString::number(page);
    const Run r = run(QStringLiteral("pdftotext"),
                      {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression box(
        QStringLiteral("xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)<"));
    for (auto it = box.globalMatch(QString::fromUtf8(r.out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(5) == word)
            return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return QRectF();
}

QString pageText(const QString& path, int page)
{
    const QString n = QString::number(page);
    const Run r = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, path, QStringLiteral("-")});
    return QString::fromUtf8(r.out);
}

// Answers the window's next dialog when it is a D, filled by `fill`.
template <typename D>
void answer(MainWindow& w, std::function<void(D*)> fill)
{
    w.setRunDialog([fill](QDialog* dialog) {
        auto* d = qobject_cast<D*>(dialog);
        if (!d)
            return int(QDialog::Rejected);
        fill(d);
        return int(QDialog::Accepted);
    });
}

const QString kOther = QStringLiteral(QUILL_TEST_DATA "/pageops/other.pdf");

} // namespace

class TestSaveWhileEditing : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    // A window on a copy of the fixture (Save writes over the file it has).
    std::unique_ptr<MainWindow> openCopy(const QString& copy)
    {
        QFile::remove(copy);
        QFile::remove(MainWindow::backupName(copy));
        if (!QFile::copy(kFixture, copy))
            return nullptr;
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        // The program's fonts are found: text of other files' standard
        // fonts arrives too.
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_PROGRAM_DIR), QString(), &credentials);
        file_settings_t file = w->fileSettings();
        file.protect = false;
        file.user_pw.clear();
        file.owner_pw.clear();
        w->setFileSettings(file);
        w->openPdfFile(copy);
        if (!QTest::qWaitFor([&] { return !w->isLoading(); }, kHangMs))
            return nullptr;
        QCoreApplication::processEvents();
        return w;
    }

private slots:
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void roadTakesTheOpenEdit_data()
    {
        QTest::addColumn<QString>("road");
        // What the written file is read with: "pdf", "html", or "" (print
        // writes pictures of the pages only).
        QTest::addColumn<QString>("reader");
        QTest::newRow("save") << "save" << "pdf";
        QTest::newRow("save as") << "save as" << "pdf";
        QTest::newRow("close prompt's save") << "close prompt" << "pdf";
        QTest::newRow("extract pages") << "extract" << "pdf";
        QTest::newRow("export to HTML") << "html" << "html";
        QTest::newRow("print") << "print" << "";
    }
    void roadTakesTheOpenEdit()
    {
        QFETCH(QString, road);
        QFETCH(QString, reader);
        const QString stem = QString(road).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString copy = scratch(stem + QStringLiteral("-source.pdf"));
        auto w = openCopy(copy);
        QVERIFY(w);
        QVERIFY(!w->isModified());
        DocPage* page = w->document()->page(0);
        QVERIFY(page && page->model().loaded);
        const int i = findLine(page);
        QVERIFY(i >= 0);
        const QString before = page->model().shapes[i].text;
        const qsizetype undoSteps = w->document()->undoOrder().size();

        page->setCurrentShape(i);
        page->editText();
        QVERIFY(page->textEditor());
        typeInto(page->textEditor()->textEdit(), kTyped);

        QString written;
        if (road == QLatin1String("save")) {
            written = copy;
            QVERIFY(w->saveDocument());
        } else if (road == QLatin1String("save as") || road == QLatin1String("html")) {
            const bool html = road == QLatin1String("html");
            written = scratch(stem + (html ? QStringLiteral("-out.html") : QStringLiteral("-out.pdf")));
            QFile::remove(written);
            w->setSaveAsPrompt([written](const QString&, const QString& filters, QString* filter) {
                *filter = filters.section(QStringLiteral(";;"), 0, 0);
                return written;
            });
            if (html)
                w->on_actionHTML_triggered(false);
            else
                QVERIFY(w->saveDocumentAs());
        } else if (road == QLatin1String("close prompt")) {
            written = copy;
            // The document counted as unchanged while the text sat in the
            // editor: the question must be asked all the same.
            bool asked = false;
            w->setModifiedPrompt([&asked](QMessageBox* box) -> QAbstractButton* {
                asked = true;
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QLatin1String("Save"))
                        return b;
                return nullptr;
            });
            QVERIFY(w->checToSave());
            QVERIFY(asked);
        } else if (road == QLatin1String("extract")) {
            written = scratch(stem + QStringLiteral("-out.pdf"));
            QFile::remove(written);
            w->setRunDialog([written](QDialog* dialog) {
                auto* d = qobject_cast<ExportPageDialog*>(dialog);
                if (!d)
                    return int(QDialog::Rejected);
                d->ui->lineEdit_fileName->setText(written);
                return int(QDialog::Accepted);
            });
            ModalCloser closer;
            w->on_actionExport_Page_s_triggered(false);
            QCOMPARE(closer.texts, QStringList{QStringLiteral("Export completed")});
        } else if (road == QLatin1String("print")) {
            const QString out = scratch(stem + QStringLiteral("-out.pdf"));
            QFile::remove(out);
            w->setRunDialog([out](QDialog* dialog) {
                auto* print = qobject_cast<QPrintDialog*>(dialog);
                if (!print)
                    return int(QDialog::Rejected);
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(out);
                return int(QDialog::Accepted);
            });
            w->on_actionPrint_triggered(false);
            QVERIFY(QFile::exists(out));
        }

        // The edit ended with the road, kept, as one undo step.
        QVERIFY(!page->textEditor());
        QCOMPARE(page->model().shapes[i].text, before + kTyped);
        QCOMPARE(w->document()->undoOrder().size(), undoSteps + 1);

        if (reader == QLatin1String("pdf")) {
            const QString text = pdfText(written);
            QVERIFY2(text.contains(kLine + kTyped), qPrintable(text));
        } else if (reader == QLatin1String("html")) {
            const QString letters = htmlLetters(written);
            QVERIFY2(letters.contains(QString(kLine + kTyped).remove(QLatin1Char(' '))), qPrintable(letters));
        }

        w->document()->undo();
        QCOMPARE(page->model().shapes[i].text, before);
        QCOMPARE(w->document()->undoOrder().size(), undoSteps);
    }

    // Page operations run with the editor open (no click beside it). The
    // document is the fixture's page with a blank page after it.
    void pageOperationTakesTheOpenEdit_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("ownSteps");   // undo steps the operation records itself
        QTest::newRow("rotate clockwise") << "rotate 0" << 0;
        QTest::newRow("rotate counterclockwise") << "rotate 2" << 0;
        QTest::newRow("move to the end") << "move" << 0;
        QTest::newRow("drag in the page strip") << "drag" << 0;
        QTest::newRow("delete the other page") << "delete" << 0;
        QTest::newRow("insert a blank page before") << "insert" << 0;
        QTest::newRow("insert pages from a PDF before") << "import" << 0;
        QTest::newRow("formatted text on the page") << "formatted" << 1;
    }
    void pageOperationTakesTheOpenEdit()
    {
        QFETCH(QString, operation);
        QFETCH(int, ownSteps);
        const QString stem = QStringLiteral("pageop-") + QString(operation).replace(QLatin1Char(' '), QLatin1Char('-'));
        // The same operation without an edit says where the line belongs.
        QString reference;
        QRectF expected;
        int expectedPage = 0;
        for (const bool typing : {false, true}) {
            const QString tag = stem + (typing ? QStringLiteral("-edited") : QStringLiteral("-plain"));
            auto w = openCopy(scratch(tag + QStringLiteral("-source.pdf")));
            QVERIFY(w);
            answer<NewPageDialog>(*w, [](NewPageDialog* d) { d->ui->radioButton_2->click(); });
            w->form().actionInsert_Page->trigger();
            QCOMPARE(w->document()->pageCount(), 2);
            w->document()->gotoPage(0);
            DocPage* page = w->document()->page(0);
            QVERIFY(page && page->model().loaded);
            const int pageId = page->model().pageId;
            const int i = findLine(page);
            QVERIFY(i >= 0);
            const QString before = page->model().shapes[i].text;
            const qsizetype undoSteps = w->document()->undoOrder().size();
            if (typing) {
                page->setCurrentShape(i);
                page->editText();
                QVERIFY(page->textEditor());
                typeInto(page->textEditor()->textEdit(), kTyped);
            }

            if (operation.startsWith(QLatin1String("rotate"))) {
                const int direction = operation.section(QLatin1Char(' '), 1).toInt();
                answer<DialogRotatePage>(*w, [direction](DialogRotatePage* d) {
                    d->ui->rb_current->click();
                    d->ui->comboBox->setCurrentIndex(direction);
                });
                w->form().actionRotate_Pages->trigger();
            } else if (operation == QLatin1String("move")) {
                answer<MovePagesDlg>(*w, [](MovePagesDlg* d) {
                    d->ui->rb_current->click();
                    d->ui->rb_last->click();
                });
                w->form().actionMove_Pages->trigger();
            } else if (operation == QLatin1String("drag")) {
                w->document()->movePages({0}, 1);
            } else if (operation == QLatin1String("delete")) {
                answer<DialogDeletePages>(*w, [](DialogDeletePages* d) {
                    d->ui->rb_select->click();
                    d->ui->sp_to->setValue(2);
                    d->ui->sp_from->setValue(2);
                });
                ModalCloser closer;
                w->form().actionDelete_Page->trigger();
            } else if (operation == QLatin1String("insert")) {
                answer<NewPageDialog>(*w, [](NewPageDialog* d) { d->ui->radioButton_3->click(); });
                w->form().actionInsert_Page->trigger();
            } else if (operation == QLatin1String("import")) {
                answer<ImportPageDialog>(*w, [](ImportPageDialog* d) {
                    d->askFileName = [](const QString&) { return kOther; };
                    d->ui->pb_Browse->click();
                    d->ui->rb_select->click();
                    d->ui->sp_from->setValue(1);
                    d->ui->sp_to->setValue(1);
                    d->ui->radioButton_3->click();
                });
                w->form().actionImport_Page_s->trigger();
            } else {
                QVERIFY(w->importFormattedText(kOther, pageId));
            }

            // The edit ended first, once, as its own step.
            const int at = w->document()->findPageById(pageId);
            QVERIFY(at >= 0);
            QVERIFY(!page->textEditor());
            const QString edited = typing ? before + kTyped : before;
            QCOMPARE(page->model().shapes[i].text, edited);
            QCOMPARE(std::count_if(page->model().shapes.cbegin(), page->model().shapes.cend(),
                                   [](const PdfShape& s) { return s.type == PdfShape::Text && s.text.startsWith(kLine); }),
                     1);
            QCOMPARE(w->document()->undoOrder().size(), undoSteps + (typing ? 1 : 0) + ownSteps);

            const QString written = scratch(tag + QStringLiteral("-out.pdf"));
            QFile::remove(written);
            w->setSaveAsPrompt([written](const QString&, const QString& filters, QString* filter) {
                *filter = filters.section(QStringLiteral(";;"), 0, 0);
                return written;
            });
            QVERIFY(w->saveDocumentAs());
            const QString text = pageText(written, at + 1);
            QVERIFY2(text.contains(edited), qPrintable(text));
            const QRectF box = wordBox(written, at + 1, QStringLiteral("Subset"));
            QVERIFY2(!box.isNull(), qPrintable(text));
            if (!typing) {
                reference = written;
                expected = box;
                expectedPage = at;
                continue;
            }
            // Turned and moved with its page, as the unedited line is.
            QCOMPARE(at, expectedPage);
            for (const auto& [got, want] : {std::pair{box.topLeft(), expected.topLeft()},
                                            std::pair{box.bottomRight(), expected.bottomRight()}})
                QVERIFY2((got - want).manhattanLength() < 1.0,
                         qPrintable(QStringLiteral("Subset at %1,%2 - %3,%4; %5 has it at %6,%7 - %8,%9")
                                        .arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom())
                                        .arg(reference).arg(expected.left()).arg(expected.top())
                                        .arg(expected.right()).arg(expected.bottom())));

            // One undo after the operation's own takes the edit back.
            for (int k = 0; k < ownSteps; ++k)
                w->document()->undo();
            w->document()->undo();
            QCOMPARE(page->model().shapes[i].text, before);
            QCOMPARE(w->document()->undoOrder().size(), undoSteps);
        }
    }
};

QTEST_MAIN(TestSaveWhileEditing)
#include "tst_save_while_editing.moc"
