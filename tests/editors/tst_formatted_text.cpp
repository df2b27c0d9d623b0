// The formatted-text window: Apply prints the typed text on one PDF page of
// the text's size, HTML files open in their declared encoding and save
// without losing the modified mark on failure, the character, list and
// close-question behaviour, and the page picture under the text.

#include "../common/process_run.h"

#include "QHtmlFormEditor.h"
#include "QTextEditor.h"
#include "input_bounds.h"

#include "hang_bound.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTimer>
#include <QtTest>

namespace {

// Looks the tool up on the PATH; an empty result means it is not installed, and the printing tests
// then skip instead of failing.
bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Answers the next message box with `button` once it is up, and keeps its
// title and text. Armed only where a box is expected, so that no answer is
// left waiting for a later one.
struct BoxAnswer {
    // Both strings stay empty until a box has been answered, so closeQuestion reads an empty text
    // as "no question came".
    QString title;
    QString text;
    void arm(QMessageBox::StandardButton button)
    {
        // The zero timer fires on the next turn of an event loop, which is the box's own loop
        // while the tested call blocks in it. So arm() has to come before that call, and this
        // object must outlive the timer because the lambda holds `this`.
        QTimer::singleShot(0, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no box up, or one lacking the wanted button, the single shot is used up and
            // nothing is recorded.
            if (!box || !box->button(button))
                return;
            // Title and text are read before the click, because the click ends the box.
            title = box->windowTitle();
            text = box->text();
            box->button(button)->click();
        });
    }
};

// Page size "W x H pts" from pdfinfo.
QSizeF pdfPageSize(const QString& pdf)
{
    const Run r = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpression re(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(r.out));
    // Without a match the result is an invalid size, for which isEmpty() is true; callers test for
    // that before they use the numbers.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// The box of the first word `text` from pdftotext -bbox, in points.
QRectF pdfWordBox(const QString& pdf, const QString& text)
{
    // The "-" sends the result to standard output, so no extra file is left in the test's folder.
    const QString html = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}).out);
    // The pattern ties the four coordinates to a word element holding exactly `text`, from the
    // closing ">" to the next "<", so a longer word that merely contains it does not match. The
    // text is escaped so that punctuation in it is taken literally.
    const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">") +
                                QRegularExpression::escape(text) + QStringLiteral("<"));
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch())
        return QRectF();
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

QString pdfText(const QString& pdf)
{
    // Line wraps and the form feed after a page count as white space, so simplified() lets the
    // result be compared with the typed sentence wherever the lines broke.
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out).simplified();
}

void typeInto(QHtmlFormEditor& editor, const QString& text)
{
    // Sends real key events instead of setting the text, so the document counts as edited, which
    // the Apply and close-question checks depend on.
    QTest::keyClicks(editor.textEditor(), text);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name without that ending, which then runs once for each row; the column names and types
// in the two must agree.
class FormattedText_ : public QObject {
    Q_OBJECT
private slots:
    void applyPrintsTheTextAtItsSize();
    void printWithoutShowing_data();
    void printWithoutShowing();
    void closeQuestion_data();
    void closeQuestion();
    void openHtml_data();
    void openHtml();
    void saveHtml_data();
    void saveHtml();
    void boldOffIsTheNormalWeight();
    void boldShownFromWeight_data();
    void boldShownFromWeight();
    void listStyle_data();
    void listStyle();
    void pasteHtml();
    void pagePictureUnderTheText();
    void windowSizeForPage_data();
    void windowSizeForPage();
};

void FormattedText_::applyPrintsTheTextAtItsSize()
{
    if (!haveTool("pdfinfo") || !haveTool("pdftotext"))
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the printed page");
    QTemporaryDir folder;
    QHtmlFormEditor editor;
    editor.setOutputFolder(folder.path());
    QImage picture(400, 266, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    editor.setPage(picture, QSizeF(300, 200));
    // Apply has nothing to place while the text is empty and unedited.
    QVERIFY(!editor.applyAction()->isEnabled());

    const QString typed = QStringLiteral("Quarterly numbers were checked twice before printing");
    bool enabledAfterTyping = false;
    QSizeF documentSize;
    // run() blocks until the window is finished, so the typing is queued beforehand and happens
    // inside its loop. The lambda only stores what it sees: a failing QVERIFY in it would leave
    // just the lambda, before Apply was triggered, and run() would go on waiting.
    QTimer::singleShot(0, [&] {
        typeInto(editor, typed);
        enabledAfterTyping = editor.applyAction()->isEnabled();
        documentSize = editor.textEditor()->document()->size();
        editor.applyAction()->trigger();
    });
    const QString pdf = editor.run();

    QVERIFY(enabledAfterTyping);
    QVERIFY(!editor.isVisible());
    // run() returns the path of the printed file, which has a fixed name inside the output folder.
    QCOMPARE(pdf, QDir(folder.path()).filePath(QStringLiteral("formatted-text.pdf")));
    const QSizeF page = pdfPageSize(pdf);
    QVERIFY2(!page.isEmpty(), "pdfinfo gave no page size");
    qInfo("text %.2f x %.2f px, page %.2f x %.2f pt", documentSize.width(), documentSize.height(), page.width(),
          page.height());
    // The page is whole points, rounded up from the text's size x 0.75.
    QVERIFY2(page.width() >= documentSize.width() * 0.75 && page.width() < documentSize.width() * 0.75 + 1,
             qPrintable(QStringLiteral("%1 pt for %2 px").arg(page.width()).arg(documentSize.width())));
    // The height keeps the same half-open range. A text 31 px high is 23.25 pt, so a page of 24 pt
    // passes while 23 pt would cut the text and 25 pt would be too large.
    QVERIFY2(page.height() >= documentSize.height() * 0.75 && page.height() < documentSize.height() * 0.75 + 1,
             qPrintable(QStringLiteral("%1 pt for %2 px").arg(page.height()).arg(documentSize.height())));
    // Reading the words back shows that the page holds real text and not a picture of it, and that
    // no word was lost at an edge.
    QCOMPARE(pdfText(pdf), typed);

    // A document pixel lands at 0.75 pt: the first word starts after the
    // document margin and is as wide as on screen.
    const QRectF word = pdfWordBox(pdf, QStringLiteral("Quarterly"));
    // The window is closed by now, but the editor object still owns the document, so its margin
    // and font can be read.
    const QTextDocument* document = editor.textEditor()->document();
    const qreal margin = document->documentMargin();
    const qreal advance = QFontMetricsF(document->defaultFont()).horizontalAdvance(QStringLiteral("Quarterly"));
    // Both values are held to within 1 pt. With a margin of 4 px, for example, the word has to
    // start between 2 and 4 pt, around 3 pt.
    QVERIFY2(qAbs(word.left() - margin * 0.75) < 1 && qAbs(word.width() - advance * 0.75) < 1,
             qPrintable(QStringLiteral("word at %1 pt, %2 pt wide; margin %3 px, advance %4 px")
                            .arg(word.left()).arg(word.width()).arg(margin).arg(advance)));
}

// A window that was never shown prints the text as the shown window would:
// the same page, with the text on it.
void FormattedText_::printWithoutShowing_data()
{
    QTest::addColumn<bool>("pageGiven");
    QTest::newRow("sized for a page") << true;
    // This row skips setPage, so both windows keep the size they were constructed with.
    QTest::newRow("default size") << false;
}

void FormattedText_::printWithoutShowing()
{
    if (!haveTool("pdfinfo") || !haveTool("pdftotext"))
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the printed page");
    QFETCH(bool, pageGiven);
    const QString text = QStringLiteral("Printed before the window was ever shown");
    QImage picture(400, 266, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    // Each editor gets its own folder, so the two printed files cannot overwrite each other.
    QTemporaryDir hiddenFolder, shownFolder;
    QHtmlFormEditor hidden, shown;
    hidden.setOutputFolder(hiddenFolder.path());
    shown.setOutputFolder(shownFolder.path());
    if (pageGiven) {
        hidden.setPage(picture, QSizeF(300, 200));
        shown.setPage(picture, QSizeF(300, 200));
    }
    shown.show();
    // The comparison needs a window that has really been laid out on screen; the wait is bounded
    // so that a missing expose event fails the test and does not hang it.
    QVERIFY(QTest::qWaitForWindowExposed(&shown, kHangMs));
    hidden.textEditor()->setPlainText(text);
    shown.textEditor()->setPlainText(text);
    QVERIFY(hidden.printToPdf());
    QVERIFY(shown.printToPdf());

    QCOMPARE(pdfText(hidden.pdfOutputPath), text);
    const QSizeF page = pdfPageSize(hidden.pdfOutputPath);
    QCOMPARE(page, pdfPageSize(shown.pdfOutputPath));
    // Equal sizes alone prove little, since two failed pdfinfo reads give the same invalid size.
    // This check rejects that case and a page shrunk to a point.
    QVERIFY2(page.width() > 1 && page.height() > 1, qPrintable(QStringLiteral("%1 x %2 pt").arg(page.width()).arg(page.height())));
}

void FormattedText_::closeQuestion_data()
{
    QTest::addColumn<bool>("edited");
    // The button travels as an int and is cast back when armed; NoButton is only a filler for the
    // row that expects no question.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("unedited: no question, no file") << false << int(QMessageBox::NoButton) << false << false << false;
    QTest::newRow("save prints and closes") << true << int(QMessageBox::Save) << true << true << false;
    QTest::newRow("discard closes without a file") << true << int(QMessageBox::Discard) << true << false << false;
    QTest::newRow("cancel keeps the window") << true << int(QMessageBox::Cancel) << true << false << true;
}

void FormattedText_::closeQuestion()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    QFETCH(bool, stillOpen);
    QTemporaryDir folder;
    QHtmlFormEditor editor;
    editor.setOutputFolder(folder.path());
    editor.show();
    if (edited)
        typeInto(editor, QStringLiteral("draft"));

    BoxAnswer box;
    // The answer is armed before close(), which does not return while the question is up. In the
    // unedited row nothing is armed, so the recorded text stays empty.
    if (asked)
        box.arm(QMessageBox::StandardButton(answer));
    editor.close();
    QCOMPARE(!box.text.isEmpty(), asked);
    // Only the Save row may leave a PDF behind; the other rows must end without a file at the
    // editor's output path.
    QCOMPARE(QFile::exists(editor.pdfOutputPath), written);
    QCOMPARE(editor.isVisible(), stillOpen);
}

void FormattedText_::openHtml_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // All the accented letters exist in Latin-1, so the same word can be written in both
    // encodings. Each takes one byte in Latin-1 and two in UTF-8, so decoding with the wrong one
    // changes the text.
    const QString word = QStringLiteral("Gr\u00fc\u00dfe \u00e0 \u00e9t\u00e9");
    const auto page = [](const QByteArray& meta, const QByteArray& body) {
        return "<html><head>" + meta + "</head><body><p>" + body + "</p></body></html>";
    };
    QTest::newRow("utf-8 declared") << page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
                                            word.toUtf8())
                                    << word;
    QTest::newRow("latin-1 declared") << page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
                                              word.toLatin1())
                                      << word;
    QTest::newRow("html5 charset latin-1") << page("<meta charset=\"ISO-8859-1\">", word.toLatin1()) << word;
    // The mark is the only hint of the encoding here, and it must not show up as a character in
    // the text.
    QTest::newRow("utf-8 byte-order mark") << QByteArray("\xEF\xBB\xBF") + page("", word.toUtf8()) << word;
    QTest::newRow("undeclared utf-8") << page("", word.toUtf8()) << word;
    // The byte 0xFC for the u umlaut can never occur in valid UTF-8, so these bytes can be told
    // from the UTF-8 row above although neither declares a charset.
    QTest::newRow("undeclared latin-1") << page("", word.toLatin1()) << word;
    QTest::newRow("unknown charset reads as latin-1")
        << page("<meta charset=\"x-no-such-set\">", word.toLatin1()) << word;
    // The length 5 is given explicitly because the literal begins with a nul; without it the array
    // would be empty and the row would test nothing.
    QTest::newRow("plain text up to a nul") << word.toUtf8() + QByteArray("\0tail", 5) << word;
}

void FormattedText_::openHtml()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("letter.html"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes go out unchanged, with no text layer in between that could re-encode them.
    file.write(bytes);
    file.close();

    QHtmlFormEditor editor;
    QVERIFY(editor.load(path));
    QCOMPARE(editor.textEditor()->toPlainText(), text);
    // An opened file is something Apply can place.
    QVERIFY(editor.textEditor()->document()->isModified());
    QVERIFY(editor.applyAction()->isEnabled());
    // The "[*]" is Qt's placeholder for the modified mark, and windowTitle() returns it
    // unexpanded; without it in the title, setWindowModified would have nothing to show.
    QVERIFY(editor.windowTitle().startsWith(QStringLiteral("letter.html[*]")));

    // A missing file and one past the size bound leave the text as it is.
    QVERIFY(!editor.load(path + QStringLiteral(".missing")));
    QFile huge(QDir(folder.path()).filePath(QStringLiteral("huge.html")));
    // One byte over the bound is the smallest size that must be refused. resize() sets the length
    // without the test having to write the content.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(bounds::kMaxHtmlFileBytes + 1));
    huge.close();
    QVERIFY(!editor.load(huge.fileName()));
    QCOMPARE(editor.textEditor()->toPlainText(), text);
}

void FormattedText_::saveHtml_data()
{
    QTest::addColumn<QString>("name");     // relative to a fresh folder
    QTest::addColumn<QString>("written");  // the file written; empty when the save fails
    QTest::newRow("suffix added") << "note" << "note.html";
    // An HTML suffix counts in any letter case, so the name is kept and does not become
    // "note.HTM.html".
    QTest::newRow(".HTM kept") << "note.HTM" << "note.HTM";
    QTest::newRow(".Html kept") << "note.Html" << "note.Html";
    QTest::newRow("missing folder fails") << "no/such/folder/note.html" << "";
    QTest::newRow("a folder in the way fails") << "taken.html" << "";
}

void FormattedText_::saveHtml()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QTemporaryDir folder;
    QDir dir(folder.path());
    // The folder is made for every row, but only the row that saves to the same name runs into it.
    QVERIFY(dir.mkdir(QStringLiteral("taken.html")));
    QHtmlFormEditor editor;
    editor.show();
    typeInto(editor, QStringLiteral("Kept words"));

    BoxAnswer box;
    // Only a failed save shows a box. It is armed first because saveHtml() waits for the answer
    // before it returns.
    if (written.isEmpty())
        box.arm(QMessageBox::Ok);
    const bool saved = editor.saveHtml(dir.filePath(name));
    QCOMPARE(saved, !written.isEmpty());
    if (saved) {
        QVERIFY(!editor.textEditor()->document()->isModified());
        QCOMPARE(editor.currentFileName(), dir.filePath(written));
        QHtmlFormEditor reopened;
        // A second editor reads the file back, so the check covers what is on disk and not what
        // the first editor still holds in memory.
        QVERIFY(reopened.load(dir.filePath(written)));
        QCOMPARE(reopened.textEditor()->toPlainText(), QStringLiteral("Kept words"));
    } else {
        // The text is still unsaved, the window still says so, and it was told.
        QVERIFY(editor.textEditor()->document()->isModified());
        QVERIFY(editor.isWindowModified());
        QVERIFY(editor.applyAction()->isEnabled());
        // A failed save must not adopt the name, or the editor would claim a file that was never
        // written.
        QVERIFY(editor.currentFileName().isEmpty());
        QCOMPARE(box.title, QStringLiteral("Save failed"));
        // The folder in the way has to survive the attempt; it must not be replaced by a file.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken.html"))).isDir());
    }
}

void FormattedText_::boldOffIsTheNormalWeight()
{
    QHtmlFormEditor editor;
    editor.show();
    typeInto(editor, QStringLiteral("heavy"));
    // With the text selected, the weight is applied to existing characters, where the cursor's
    // format can show it.
    editor.textEditor()->selectAll();

    // setChecked() moves the check mark without triggering the action, so textBold() is called by
    // hand to apply the state.
    editor.boldAction()->setChecked(true);
    editor.textBold();
    QCOMPARE(editor.textEditor()->textCursor().charFormat().fontWeight(), int(QFont::Bold));
    editor.boldAction()->setChecked(false);
    editor.textBold();
    QCOMPARE(editor.textEditor()->textCursor().charFormat().fontWeight(), int(QFont::Normal));
    // The format for the next typed character must be back to normal too, not just that of the
    // selected text.
    QCOMPARE(editor.textEditor()->currentCharFormat().fontWeight(), int(QFont::Normal));
}

void FormattedText_::boldShownFromWeight_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("checked");
    QTest::newRow("normal") << int(QFont::Normal) << false;
    // The boundary: one step above normal already shows as bold, so the button is off only for
    // normal and lighter weights.
    QTest::newRow("just above normal") << int(QFont::Normal) + 1 << true;
    QTest::newRow("bold") << int(QFont::Bold) << true;
    QTest::newRow("light") << int(QFont::Light) << false;
}

void FormattedText_::boldShownFromWeight()
{
    QFETCH(int, weight);
    QFETCH(bool, checked);
    QHtmlFormEditor editor;
    QTextCharFormat format;
    format.setFontWeight(weight);
    // The slot is called directly with a made-up format, so no text or selection is needed.
    editor.currentCharFormatChanged(format);
    QCOMPARE(editor.boldAction()->isChecked(), checked);
}

void FormattedText_::listStyle_data()
{
    // The Qt list styles used in these rows are negative numbers, so 0 is free to mean "no list".
    QTest::addColumn<int>("startList");    // a list style to start in, 0 for a plain paragraph
    QTest::addColumn<int>("startIndent");  // the plain paragraph's indent, or the starting list's
    QTest::addColumn<int>("styleIndex");
    QTest::addColumn<int>("style");        // the list style after, 0 when out of any list
    QTest::addColumn<int>("listIndent");
    QTest::newRow("plain to decimal, one deeper") << 0 << 0 << 4 << int(QTextListFormat::ListDecimal) << 1;
    // The paragraph's indent of 2 becomes a list indent of 3, one level deeper than the text stood
    // before.
    QTest::newRow("indented to square, one deeper") << 0 << 2 << 3 << int(QTextListFormat::ListSquare) << 3;
    QTest::newRow("unknown index is disc") << 0 << 0 << 42 << int(QTextListFormat::ListDisc) << 1;
    QTest::newRow("in a list: style changes, indent kept")
        << int(QTextListFormat::ListDisc) << 2 << 8 << int(QTextListFormat::ListUpperRoman) << 2;
    QTest::newRow("standard leaves the list") << int(QTextListFormat::ListCircle) << 1 << 0 << 0 << 0;
}

void FormattedText_::listStyle()
{
    QFETCH(int, startList);
    QFETCH(int, startIndent);
    QFETCH(int, styleIndex);
    QFETCH(int, style);
    QFETCH(int, listIndent);
    QHtmlFormEditor editor;
    QTextEdit* text = editor.textEditor();
    text->setPlainText(QStringLiteral("first\nsecond"));
    // The cursor stands in the second paragraph, so the first one can show that its neighbour's
    // change did not spread.
    QTextCursor cursor(text->document()->findBlockByNumber(1));
    if (startList) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::Style(startList));
        list.setIndent(startIndent);
        cursor.createList(list);
    } else {
        QTextBlockFormat block;
        block.setIndent(startIndent);
        cursor.setBlockFormat(block);
    }
    text->setTextCursor(cursor);
    // Taken after the starting state is built, so that it is the exact state a single undo has to
    // bring back.
    const QString before = text->toHtml();

    editor.textStyle(styleIndex);
    const QTextBlock block = text->document()->findBlockByNumber(1);
    QTextList* list = block.textList();
    QCOMPARE(list ? int(list->format().style()) : 0, style);
    if (list) {
        QCOMPARE(list->format().indent(), listIndent);
        // The indent has moved into the list. Left on the paragraph as well, the two would add up,
        // and the row starting at indent 2 would stand at 5 instead of 3.
        QCOMPARE(block.blockFormat().indent(), 0);
        QVERIFY(!text->document()->findBlockByNumber(0).textList());
        // One step of undo takes the whole change back.
        text->undo();
        QCOMPARE(text->toHtml(), before);
    }
}

void FormattedText_::pasteHtml()
{
    // The clipboard takes ownership of the data in setMimeData(), so it is not deleted here.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<p>plain <b>strong</b> end</p>"));
    // The plain text is the same sentence without formatting; only the bold check below tells
    // whether the HTML was the part pasted.
    data->setText(QStringLiteral("plain strong end"));
    QGuiApplication::clipboard()->setMimeData(data);

    QHtmlFormEditor editor;
    QVERIFY(editor.pasteAction()->isEnabled());
    QVERIFY(!editor.applyAction()->isEnabled());
    editor.paste();
    QCOMPARE(editor.textEditor()->toPlainText(), QStringLiteral("plain strong end"));
    QTextCursor cursor(editor.textEditor()->document());
    // charFormat() describes the character before the cursor. Position 7 is just after the "s" of
    // "strong", so it reads the bold part; position 2 below reads the "l" of "plain".
    cursor.setPosition(QStringLiteral("plain s").size());
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    cursor.setPosition(QStringLiteral("pl").size());
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
    // Something was pasted: Apply can place it at once.
    QVERIFY(editor.applyAction()->isEnabled());
}

void FormattedText_::pagePictureUnderTheText()
{
    QHtmlFormEditor editor;
    // The window is larger than the 120 x 90 picture, so the picture's right and bottom edges fall
    // inside the view.
    editor.resize(400, 400);
    QImage picture(120, 90, QImage::Format_ARGB32);
    picture.fill(QColor(200, 0, 0));
    editor.setPageImage(picture);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor, kHangMs));
    QWidget* viewport = editor.textEditor()->viewport();

    // Each call grabs the viewport afresh, so it shows the state after the latest trigger. The
    // coordinates start at the viewport's top left corner.
    const auto pixel = [viewport](int x, int y) { return viewport->grab().toImage().pixelColor(x, y); };
    // Hidden at first; the page's right and bottom edges are drawn anyway.
    QCOMPARE(pixel(40, 40), QColor(Qt::white));
    // The picture covers columns 0 to 119 and rows 0 to 89, so x = 120 here and y = 90 below are
    // the first pixels outside it, where the dark edge lines are expected.
    QVERIFY(pixel(120, 40).lightness() < 100);
    QVERIFY(pixel(40, 90).lightness() < 100);

    QAction* view = nullptr;
    // The action is found by its visible text, so changing that text in the editor breaks this
    // lookup, and the check after the loop stops the test before a null pointer is used.
    for (QAction* a : editor.findChildren<QAction*>())
        if (a->text() == QStringLiteral("View current PDF"))
            view = a;
    QVERIFY(view);
    view->trigger();
    QCOMPARE(pixel(40, 40), QColor(200, 0, 0));
    // The same action switches the picture off again, which shows that it toggles.
    view->trigger();
    QCOMPARE(pixel(40, 40), QColor(Qt::white));
}

void FormattedText_::windowSizeForPage_data()
{
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QSize>("window");
    // The expected sizes fit the page's points times 1.33, with 80 added to the height. The small
    // page gives 300 x 1.33 = 399 and 200 x 1.33 + 80 = 346. For A4 the width is 791, while the
    // height would be about 1199 and is held at 800.
    QTest::newRow("A4 is capped") << QSizeF(595, 842) << QSize(791, 800);
    QTest::newRow("small page") << QSizeF(300, 200) << QSize(399, 346);
}

void FormattedText_::windowSizeForPage()
{
    QFETCH(QSizeF, page);
    QFETCH(QSize, window);
    // The function is static, so the sizes are checked without creating a window.
    QCOMPARE(QHtmlFormEditor::windowSizeForPage(page), window);
}

// The test class is declared in this source file, so the generated moc code has to be included
// after it; without that include the class's meta-object would be undefined at link time.
QTEST_MAIN(FormattedText_)
#include "tst_formatted_text.moc"
