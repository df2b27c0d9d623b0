// Formatted text placed on a page: what the editor prints lands on the page
// it was opened for as text objects of their own fonts, where it was typed,
// as one undo step; the page's own text is kept. The editor's folder is
// private and goes afterwards. A page deleted or a document closed or
// replaced while the editor is open receives nothing, and without pages
// the command does not run.

#include "DialogDeletePages.h"
#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "QHtmlFormEditor.h"
#include "QTextEditor.h"
#include "ShellTestSupport.h"
#include "process_run.h"
#include "ui_DialogDeletePages.h"
#include "ui_MainWindow.h"

#include "hang_bound.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

QString fixture()
{
    // One page of regular, bold and italic lines in ten to twenty points.
    return QStringLiteral(QUILL_TEST_DATA "/text/styles.pdf");
}

QString pdfText(const QString& pdf)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out);
}

// The box of the first word `text` from pdftotext -bbox, in points.
QRectF pdfWordBox(const QString& pdf, const QString& text)
{
    const QString html =
        QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}).out);
    const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">") +
                                QRegularExpression::escape(text) + QStringLiteral("<"));
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch())
        return QRectF();
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

QStringList objectIds(const DocPage* page)
{
    QStringList ids;
    for (const PdfShape& s : page->model().shapes)
        ids << s.objectId;
    return ids;
}

int objectCount(const Document* document)
{
    int n = 0;
    for (const DocPage* p : document->pages())
        n += int(p->model().shapes.size());
    return n;
}

// The visible editor window, or null.
QHtmlFormEditor* openEditor()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* e = qobject_cast<QHtmlFormEditor*>(w); e && e->isVisible())
            return e;
    }
    return nullptr;
}

const QString kParagraph = QStringLiteral("Placed words with heavy and slanted marks");

// Writes the paragraph in DejaVu Serif, "heavy" made bold and "slanted"
// italic with the editor's own commands.
void scriptParagraph(QHtmlFormEditor& editor)
{
    QTextEdit* text = editor.textEditor();
    text->setPlainText(kParagraph);
    text->selectAll();
    editor.textFamily(QStringLiteral("DejaVu Serif"));
    editor.textSize(QStringLiteral("14"));
    text->setTextCursor(text->document()->find(QStringLiteral("heavy")));
    editor.boldAction()->setChecked(true);
    editor.textBold();
    text->setTextCursor(text->document()->find(QStringLiteral("slanted")));
    editor.italicAction()->setChecked(true);
    editor.textItalic();
}

} // namespace

class TestFormattedTextInsertion : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    std::unique_ptr<MainWindow> makeWindow()
    {
        auto w = std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
        ShellSettings settings = w->settings();
        settings.createBackupFile = false;
        w->setSettings(settings);
        w->setNewDocumentPrompt([](NewDocumentValues* v) {
            *v = NewDocumentValues();
            v->count = 2;
            return true;
        });
        return w;
    }

    std::unique_ptr<MainWindow> openFixture()
    {
        auto w = makeWindow();
        w->openPdfFile(fixture());
        if (!QTest::qWaitFor([&] { return !w->isLoading(); }, kHangMs))
            return nullptr;
        QCoreApplication::processEvents();
        return w;
    }

private slots:
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    // The editor prints the paragraph; the import puts it on the page.
    void paragraphBecomesTextObjects()
    {
        const QString inspect = QStringLiteral(QUILL_INSPECT);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is needed to read the pages");
        auto w = openFixture();
        QVERIFY(w);
        DocPage* page = w->document()->page(0);
        QVERIFY(page && page->model().loaded);
        const QStringList before = objectIds(page);

        QTemporaryDir folder;
        QHtmlFormEditor editor;
        editor.setOutputFolder(folder.path());
        editor.setPage(QImage(), QSizeF(page->model().pageWidth, page->model().pageHeight));
        // Shown, as in use: the text is laid out to the window's width.
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, kHangMs));
        scriptParagraph(editor);
        QVERIFY(editor.printToPdf());
        const QString printed = editor.pdfOutputPath;

        QVERIFY(w->importFormattedText(printed, page->model().pageId));
        QVERIFY(w->isModified());
        const int added = int(page->model().shapes.size()) - int(before.size());
        QVERIFY2(added > 0, "nothing was placed");
        QCOMPARE(objectIds(page).mid(0, before.size()), before);
        QString placed;
        for (int i = int(before.size()); i < page->model().shapes.size(); ++i) {
            QVERIFY(page->model().shapes[i].type == PdfShape::Text);
            placed += page->model().shapes[i].readableText();
        }
        QCOMPARE(placed.simplified(), kParagraph);

        // One undo takes every placed object away; redo brings them back.
        QVERIFY(w->form().actionUndo->isEnabled());
        w->form().actionUndo->trigger();
        QCOMPARE(objectIds(page), before);
        QVERIFY(w->form().actionRedo->isEnabled());
        w->form().actionRedo->trigger();
        QCOMPARE(int(page->model().shapes.size()), int(before.size()) + added);

        // Saved: the page's own lines unchanged under the paragraph, each
        // word where it was typed.
        const QString saved = QStringLiteral(QUILL_TEST_TMP "/formatted.pdf");
        QFile::remove(saved);
        w->setSaveAsPrompt([saved](const QString&, const QString&, QString* filter) {
            *filter = QStringLiteral("PDF Files (*.pdf)");
            return saved;
        });
        QVERIFY(w->saveDocumentAs());
        const QString savedText = pdfText(saved);
        qInfo("pdftotext of the saved page:\n%s", qPrintable(savedText));
        QCOMPARE(savedText.simplified(), (kParagraph + QLatin1Char(' ') + pdfText(fixture())).simplified());
        for (const QString& word : {QStringLiteral("Placed"), QStringLiteral("heavy"), QStringLiteral("slanted")}) {
            const QRectF there = pdfWordBox(printed, word);
            const QRectF here = pdfWordBox(saved, word);
            QVERIFY2(!there.isNull() && qAbs(here.left() - there.left()) < 1 && qAbs(here.top() - there.top()) < 1 &&
                         qAbs(here.width() - there.width()) < 1,
                     qPrintable(QStringLiteral("%1 printed at %2,%3, saved at %4,%5")
                                    .arg(word).arg(there.left()).arg(there.top()).arg(here.left()).arg(here.top())));
        }

        // The loader's view of the saved page: the words in their faces.
        const Run objects = run(inspect, {QStringLiteral("objects"), saved});
        QCOMPARE(objects.exitCode, 0);
        QHash<QString, QString> faceOf;  // word -> face of the run holding it
        for (const QJsonValue& o : QJsonDocument::fromJson(objects.out)["pages"][0]["objects"].toArray()) {
            const QString text = o["text"].toString();
            for (const QString& word : {QStringLiteral("Placed"), QStringLiteral("heavy"), QStringLiteral("slanted")})
                if (text.contains(word) && !faceOf.contains(word))
                    faceOf.insert(word, o["face"].toString());
        }
        qInfo("faces: Placed %s, heavy %s, slanted %s", qPrintable(faceOf.value(QStringLiteral("Placed"))),
              qPrintable(faceOf.value(QStringLiteral("heavy"))), qPrintable(faceOf.value(QStringLiteral("slanted"))));
        QVERIFY(faceOf.value(QStringLiteral("Placed")).contains(QStringLiteral("DejaVuSerif")));
        QVERIFY(!faceOf.value(QStringLiteral("Placed")).contains(QStringLiteral("Bold")));
        QVERIFY(!faceOf.value(QStringLiteral("Placed")).contains(QStringLiteral("Italic")));
        QVERIFY(faceOf.value(QStringLiteral("heavy")).contains(QStringLiteral("Bold")));
        QVERIFY(faceOf.value(QStringLiteral("slanted")).contains(QStringLiteral("Italic")));
    }

    // The tool-bar command runs the editor and places what it prints on the
    // page it was opened for, and only while that page exists.
    void commandTargetsItsPage_data()
    {
        QTest::addColumn<QString>("meanwhile");  // what happens while the editor is open
        QTest::addColumn<bool>("apply");
        QTest::addColumn<bool>("placed");
        QTest::newRow("applied") << "" << true << true;
        QTest::newRow("closed without applying") << "" << false << false;
        QTest::newRow("HTML pasted on the page") << "paste" << true << true;
        QTest::newRow("another page made current") << "next page" << true << true;
        QTest::newRow("its page deleted") << "delete page" << true << false;
        QTest::newRow("document closed") << "close" << true << false;
        QTest::newRow("document replaced") << "new" << true << false;
    }
    void commandTargetsItsPage()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, apply);
        QFETCH(bool, placed);
        auto w = makeWindow();
        w->on_actionNew_triggered(false);
        QCOMPARE(w->document()->pageCount(), 2);
        QCOMPARE(w->document()->currentPageIndex(), 0);
        const int target = w->document()->page(0)->model().pageId;
        const int objectsBefore = objectCount(w->document());
        QVERIFY(w->form().actionAdd_Formatted_Text->isEnabled());
        QCOMPARE(w->form().actionAdd_Formatted_Text->shortcut(), QKeySequence(QStringLiteral("Alt+5")));

        // Edit > Paste with only text on the clipboard opens the editor with
        // the clipboard in it.
        const QString clipboardHtml = QStringLiteral("<p>Pasted <b>strong</b> line</p>");
        if (meanwhile == QLatin1String("paste")) {
            auto* data = new QMimeData;
            data->setHtml(clipboardHtml);
            data->setText(QStringLiteral("Pasted strong line"));
            QGuiApplication::clipboard()->setMimeData(data);
        }
        QString editorText;
        QSize windowSize;
        QSize pictureSize;

        QString output;
        bool privateFolder = false;
        bool sawEditor = false;
        QTimer::singleShot(0, [&] {
            QHtmlFormEditor* editor = openEditor();
            if (!editor)
                return;
            sawEditor = true;
            output = editor->pdfOutputPath;
            const QFileInfo folder(QFileInfo(output).absolutePath());
            privateFolder = folder.isDir() && folder.absoluteFilePath() != QFileInfo(QDir::tempPath()).absoluteFilePath() &&
                            (folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                     QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther)) == 0;
            editorText = editor->textEditor()->toPlainText();
            windowSize = editor->size();
            pictureSize = editor->textEditor()->image().size();
            if (apply && meanwhile != QLatin1String("paste"))
                QTest::keyClicks(editor->textEditor(), QStringLiteral("Typed over the page"));
            if (meanwhile == QLatin1String("next page")) {
                w->form().actionNext_Page->trigger();
            } else if (meanwhile == QLatin1String("delete page")) {
                w->setRunDialog([](QDialog* dialog) {
                    auto* d = qobject_cast<DialogDeletePages*>(dialog);
                    if (!d)
                        return int(QDialog::Rejected);
                    d->ui->rb_select->click();
                    d->ui->sp_from->setValue(1);
                    d->ui->sp_to->setValue(1);
                    return int(QDialog::Accepted);
                });
                w->form().actionDelete_Page->trigger();
            } else if (meanwhile == QLatin1String("close")) {
                w->setModifiedPrompt([](QMessageBox* box) { return box->button(QMessageBox::Discard); });
                w->on_actionClose_triggered(false);
            } else if (meanwhile == QLatin1String("new")) {
                w->setModifiedPrompt([](QMessageBox* box) { return box->button(QMessageBox::Discard); });
                w->on_actionNew_triggered(false);
            }
            if (apply)
                editor->applyAction()->trigger();
            else
                editor->close();
        });
        if (meanwhile == QLatin1String("paste"))
            w->form().actionPaste->trigger();
        else
            w->form().actionAdd_Formatted_Text->trigger();

        QVERIFY(sawEditor);
        // The page (420 x 595 pt) at 96 pixels per inch under the text, in a
        // window of 1.33 pixels per point, capped at 800.
        QCOMPARE(windowSize, QSize(559, 800));
        QCOMPARE(pictureSize, QSize(560, 793));
        QCOMPARE(editorText, meanwhile == QLatin1String("paste") ? QStringLiteral("Pasted strong line") : QString());
        QVERIFY(!openEditor());
        QVERIFY2(privateFolder, qPrintable(output));
        QVERIFY2(!QFileInfo::exists(QFileInfo(output).absolutePath()), "the editor's folder is left behind");
        const int index = w->document()->findPageById(target);
        if (placed) {
            QVERIFY(index >= 0);
            QVERIFY(!w->document()->page(index)->model().shapes.isEmpty());
            QCOMPARE(objectCount(w->document()), objectsBefore + int(w->document()->page(index)->model().shapes.size()));
            // One undo step, on that page.
            QCOMPARE(w->document()->undoOrder(), QVector<int>{target});
        } else {
            QCOMPARE(objectCount(w->document()), 0);
            QVERIFY(!w->document()->canUndo());
        }
    }

    // Without pages the command is off, shortcut included, and its slots
    // return without opening the editor.
    void noPagesNoEditor()
    {
        auto w = makeWindow();
        w->on_actionNew_triggered(false);
        w->on_actionClose_triggered(false);
        QCOMPARE(w->document()->pageCount(), 0);
        QVERIFY(!w->form().actionAdd_Formatted_Text->isEnabled());

        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (QHtmlFormEditor* editor = openEditor()) {
                opened = true;
                editor->close();
            }
        });
        w->form().actionAdd_Formatted_Text->trigger();
        w->on_actionAdd_Formatted_Text_triggered(false);
        w->addClipboardText(QStringLiteral("pasted"));
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QCOMPARE(w->document()->pageCount(), 0);
    }
};

QTEST_MAIN(TestFormattedTextInsertion)
#include "tst_formatted_text_insertion.moc"
