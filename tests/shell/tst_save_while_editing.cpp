// Every road that writes or prints the document while a text is open in
// the in-place editor takes what was typed: the edit ends as a click beside
// the editor ends it, as one undo step, before the model is read. The
// typed text is read back from the written file (pdftotext for PDF, the
// letters of the markup for HTML); print, which writes only pictures of the pages, is
// held to the model and its one undo step.

#include "DocPage.h"
#include "Document.h"
#include "ExportPageDialog.h"
#include "MainWindow.h"
#include "QPDFTextWidget.h"
#include "ShellTestSupport.h"
#include "process_run.h"
#include "ui_ExportPageDialog.h"

#include "hang_bound.h"

#include <QFile>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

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
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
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
};

QTEST_MAIN(TestSaveWhileEditing)
#include "tst_save_while_editing.moc"
