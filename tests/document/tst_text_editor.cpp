// The in-place text editor on a page, offscreen: a new text typed in the
// program's Helvetica (glyph images named by character and count, collected
// back into text and glyph ids, committed as one undoable object), the keys
// it takes and ignores, the missing-glyph message, lines loaded from glyph
// positions (blank lines between distant lines, bounded), and bold, italic
// and size reaching the committed object.

#include "DocFont.h"
#include "DocPage.h"
#include "ProgramFonts.h"
#include "QPDFTextWidget.h"

#include "hang_bound.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtTest>

namespace {

// The names of the images in the editor, line by line ("|" between lines).
QStringList imageNames(const QPDFPlainTextEdit* edit)
{
    QStringList names;
    bool first = true;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        // The mark goes between blocks, so a single empty block gives an empty list and a Return
        // shows up as one "|".
        if (!first)
            names << QStringLiteral("|");
        first = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // Qt joins neighbouring characters of equal format into one fragment, so a fragment
            // can stand for several images and its name is repeated by length.
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat())
                for (int c = 0; c < f.length(); ++c)
                    names << f.charFormat().toImageFormat().name();
        }
    }
    return names;
}

// The pictures of the editor's characters, in text order.
QList<QImage> glyphImages(const QPDFPlainTextEdit* edit)
{
    QList<QImage> images;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            // The image's name doubles as the address of its picture among the document's
            // resources.
            const QString name = f.charFormat().toImageFormat().name();
            if (name != QLatin1String("null"))  // not a line's placeholder
                for (int c = 0; c < f.length(); ++c)
                    images << edit->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
        }
    // A name without a picture would still add a null image, so the list's size counts characters
    // and not successful drawings.
    return images;
}

// Sends only the press, straight to the widget and without the event queue, so the result can be
// checked as soon as this returns. The character comes from the event's text: type() passes Key_A
// for each one.
void sendKey(QWidget* to, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(to, &press);
}

// A loaded page at zoom 1 drawing with the program's fonts.
struct EditPage {
    // Declared before page, because page's initialiser takes its address.
    DocFontList fonts;
    DocPage page {nullptr, 612, 792, QStringLiteral(QUILL_PROGRAM_DIR), &fonts};
    EditPage()
    {
        // Set by hand, since the fixture reads no page content that would set it.
        page.model().loaded = true;
        page.resize(612, 792);
    }
    ~EditPage() { fontListFree(&fonts); }
    // Null while no text is being edited. Tests ask again after each step that may close or reopen
    // the editor instead of keeping the pointer.
    QPDFPlainTextEdit* edit() const { return page.textEditor() ? page.textEditor()->textEdit() : nullptr; }
    // Opens a new text at p and types text into it.
    void type(const QPoint& p, const QString& text)
    {
        // The editor has to be open before the first key, as edit() is null until then.
        page.startNewText(p);
        for (const QChar c : text)
            sendKey(edit(), Qt::Key_A, QString(c));
    }
    // Escape ends the edit and keeps the text, with exit code 1. The page has no editor
    // afterwards, so pointers taken from edit() must not be used again.
    void escape() { sendKey(edit(), Qt::Key_Escape, QString()); }
};

} // namespace

// Each test drives its own page: keys or loaded glyphs become images in the editor, collectRuns
// turns these back into text, glyph ids and positions, and ending the edit puts one object into
// the model's shapes and one step on its undo stack. Only the clipboard and the keyboard focus are
// shared with the rest of the process.
class TextEditorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Most tests open an editor in Helvetica. A failure in initTestCase stops the whole run,
        // so a missing file gives one clear message instead of many odd failures.
        const QByteArray helvetica = programFontFile("Standart Font: Helvetica");
        if (!QFile::exists(QString::fromLocal8Bit(helvetica)))
            QFAIL(missingFontMessage(helvetica).constData());
    }

    void typedTextBecomesOneUndoableObject()
    {
        EditPage p;
        p.type(QPoint(50, 60), QStringLiteral("ab"));
        QVERIFY(p.edit());
        // The new text already has its place, 0, in the list of objects while it is being typed;
        // -1 means that nothing is edited.
        QCOMPARE(p.page.editIndex(), 0);
        // An image is named by its character, a space and a running count from 0, which keeps two
        // equal letters apart.
        QCOMPARE(imageNames(p.edit()), (QStringList {"a 0", "b 1"}));

        FT_Face face = p.edit()->face;
        QVERIFY(face);
        // Fills the run fields read below. The frame's position is passed in because the editor
        // itself only knows places inside the frame.
        p.edit()->collectRuns(p.page.textEditor()->framePosition());
        QCOMPARE(p.edit()->runText, QStringLiteral("ab"));
        const QList<qint32> ids {qint32(FT_Get_Char_Index(face, 'a')), qint32(FT_Get_Char_Index(face, 'b'))};
        // FreeType returns index 0 for a character the font lacks, and two zeros would make the
        // comparison below meaningless.
        QVERIFY(ids[0] > 0 && ids[1] > 0);
        QCOMPARE(p.edit()->runGlyphIds, ids);

        // The object's current state while typing is the editor's.
        QCOMPARE(p.page.currentShape().type, PdfShape::Text);

        // Attached before Escape, since the page drops the widget during it; the spy keeps the
        // recorded arguments.
        QSignalSpy exits(p.page.textEditor(), &QPDFTextWidget::exit_event);
        p.escape();
        QCOMPARE(exits.size(), 1);
        QCOMPARE(exits.first().first().toInt(), 1);
        QVERIFY(!p.page.textEditor());
        QCOMPARE(p.page.editIndex(), -1);

        QCOMPARE(p.page.model().shapes.size(), 1);
        const PdfShape& s = p.page.model().shapes.first();
        QCOMPARE(s.type, PdfShape::Text);
        QCOMPARE(s.text, QStringLiteral("ab"));
        QCOMPARE(s.glyphIds.toList(), ids);
        // The font list started empty, so the default font became its first entry.
        QCOMPARE(s.fontIndex, 0);
        QCOMPARE(fontListName(&p.fonts, 0), QStringLiteral("Standart Font: Helvetica"));
        QCOMPARE(s.fillColor, QColor(Qt::black));
        // b follows a by a's advance at 12 points (one pixel of rounding).
        FT_Set_Char_Size(face, 0, 12 * 64, 72, 72);
        // The editor draws with this same face and may have left a size or a skew on it, so both
        // are set here before measuring.
        FT_Set_Transform(face, nullptr, nullptr);
        QCOMPARE(FT_Load_Glyph(face, FT_UInt(ids[0]), FT_LOAD_NO_HINTING), 0);
        // Advances are in 1/64 pixel, and at 72 dpi a pixel is a point. Unhinted loading keeps the
        // advance from being rounded to whole pixels.
        const double advance = face->glyph->advance.x / 64.0;
        QVERIFY2(qAbs(s.glyphPositions[1].x - s.glyphPositions[0].x - advance) <= 1.0,
                 qPrintable(QString::number(s.glyphPositions[1].x - s.glyphPositions[0].x)));
        QCOMPARE(s.glyphPositions[0].y, s.glyphPositions[1].y);
        // On the baseline 10 pixels below the click, inside the frame.
        QVERIFY(qAbs(s.glyphPositions[0].y - 72) <= 1.0);
        QVERIFY(qAbs(s.glyphPositions[0].x - 52) <= 1.0);

        // One undo removes the new text.
        p.page.undo();
        QCOMPARE(p.page.model().shapes.size(), 0);

        // A second new text finds the font by its file.
        p.type(QPoint(50, 200), QStringLiteral("c"));
        p.escape();
        QCOMPARE(fontListSize(&p.fonts), 1);
        QCOMPARE(p.page.model().shapes.size(), 1);
    }

    void endingWithoutText_data()
    {
        QTest::addColumn<QString>("typed");
        // The exit code decides the outcome: 1 keeps what was typed, 0 drops it.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("objects");
        QTest::newRow("nothing typed, kept") << QString() << 1 << 0;
        QTest::newRow("typed, dropped") << QStringLiteral("xy") << 0 << 0;
        QTest::newRow("typed, kept") << QStringLiteral("xy") << 1 << 1;
    }
    void endingWithoutText()
    {
        QFETCH(QString, typed);
        QFETCH(int, code);
        QFETCH(int, objects);
        EditPage p;
        p.type(QPoint(10, 10), typed);
        // Called directly instead of through a key, as Escape only gives code 1.
        p.page.textedit_exit_event(code);
        QCOMPARE(p.page.model().shapes.size(), objects);
        // The undo stack must match the objects: an edit that leaves nothing behind must not leave
        // an empty step either.
        QCOMPARE(p.page.model().undoStack.size(), objects);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("messages");
        QTest::newRow("letter") << int(Qt::Key_Q) << QStringLiteral("q") << int(Qt::NoModifier)
                                << QStringList {"q 0"} << 0;
        QTest::newRow("shifted letter") << int(Qt::Key_Q) << QStringLiteral("Q") << int(Qt::ShiftModifier)
                                        << QStringList {"Q 0"} << 0;
        QTest::newRow("key without text") << int(Qt::Key_Q) << QString() << int(Qt::NoModifier) << QStringList {}
                                          << 0;
        // U+0011 is ignored without a note, unlike the tab below, which counts as a missing
        // character.
        QTest::newRow("control code") << int(Qt::Key_Q) << QStringLiteral("\x11")
                                      << int(Qt::ControlModifier | Qt::ShiftModifier) << QStringList {} << 0;
        // A line opened by Return holds a "null" image until something is typed; the first line
        // has none.
        QTest::newRow("Return") << int(Qt::Key_Return) << QStringLiteral("\r") << int(Qt::NoModifier)
                                << QStringList {"|", "null"} << 0;
        // A character the font lacks, whatever its key: the note once, and
        // nothing enters the text.
        QTest::newRow("missing glyph") << int(Qt::Key_Q) << QString(QChar(0x4E2D)) << int(Qt::NoModifier)
                                       << QStringList {} << 1;
        QTest::newRow("missing glyph, its own key") << 0x4E2D << QString(QChar(0x4E2D)) << int(Qt::NoModifier)
                                                    << QStringList {} << 1;
        // The emoji takes two QChars, yet the note must come once and not once per half.
        QTest::newRow("missing emoji") << int(Qt::Key_unknown) << QString::fromUcs4(U"\U0001F600")
                                       << int(Qt::NoModifier) << QStringList {} << 1;
        QTest::newRow("tab") << int(Qt::Key_Tab) << QStringLiteral("\t") << int(Qt::NoModifier) << QStringList {}
                             << 1;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(QStringList, names);
        QFETCH(int, messages);
        EditPage p;
        p.page.startNewText(QPoint(10, 10));
        // Both spies start after the editor is open, so they record only what the key causes.
        QSignalSpy shown(&p.page, &DocPage::ShowNote);
        QSignalSpy exits(p.page.textEditor(), &QPDFTextWidget::exit_event);
        sendKey(p.edit(), key, text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(imageNames(p.edit()), names);
        // Nothing but glyph images and lines: no character in a system font.
        QString plain = p.edit()->document()->toPlainText();
        // toPlainText gives U+FFFC for each image and a newline between blocks. Whatever is left
        // after removing these would be a real character, which must not occur.
        plain.remove(QChar::ObjectReplacementCharacter).remove(QLatin1Char('\n'));
        QCOMPARE(plain, QString());
        QCOMPARE(shown.size(), messages);
        if (messages)
            QCOMPARE(shown.first().first().toString(),
                     QStringLiteral("This font doesn't contain these characters.\nTry choosing another font."));
        QCOMPARE(exits.size(), 0);
    }

    void pastingIsQuietAndPlain()
    {
        EditPage p;
        p.page.startNewText(QPoint(10, 10));
        QSignalSpy shown(&p.page, &DocPage::ShowNote);
        // The clipboard takes ownership in setMimeData, so the test does not delete it.
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<b>x</b>"));
        // The same character that raises the note when typed is pasted here without one and enters
        // the text as an image.
        data->setText(QString(QChar(0x4E2D)) + QStringLiteral("x\ny"));
        QGuiApplication::clipboard()->setMimeData(data);
        p.edit()->paste();
        QCOMPARE(shown.size(), 0);
        // The count runs on across lines, and neither the break nor the placeholder uses a number,
        // so y gets 2 after x's 1.
        QCOMPARE(imageNames(p.edit()),
                 (QStringList {QString(QChar(0x4E2D)) + " 0", "x 1", "|", "null", "y 2"}));

        // Copying gives the characters of the selected images, lines joined.
        p.edit()->selectAll();
        p.edit()->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString(QChar(0x4E2D)) + QStringLiteral("x\ny"));
    }

    void loadedLinesFollowTheGlyphs_data()
    {
        QTest::addColumn<double>("gapInLines");
        QTest::addColumn<int>("blocks");
        QTest::newRow("next line") << 1.0 << 2;
        QTest::newRow("one blank line") << 2.0 << 3;
        // A gap of n lines needs n - 1 blank ones between the two text lines, but no more than
        // 1000 are added, so a wild position cannot fill memory or hang the editor.
        QTest::newRow("gap from a hostile file") << 1e9 << 2 + 1000;
    }
    void loadedLinesFollowTheGlyphs()
    {
        QFETCH(double, gapInLines);
        QFETCH(int, blocks);
        EditPage p;
        p.page.startNewText(QPoint(10, 10));
        QPDFPlainTextEdit* e = p.edit();
        const QString text = QStringLiteral("ab");
        e->measureLineHeight(text, {-1, -1});
        // lineHeight is in zoomed pixels while glyph positions are in page units, hence the
        // division.
        const double step = e->lineHeight / e->zoom;
        glyph_pos_t a, b;
        a.x = 20;
        a.y = 30;
        b.x = 20;
        b.y = 30 + gapInLines * step;
        e->loadRuns(text, {-1, -1}, {a, b}, 6);
        QCOMPARE(e->document()->blockCount(), blocks);
        const QStringList names = imageNames(e);
        QCOMPARE(names.first(), QStringLiteral("a 0"));
        QCOMPARE(names.last(), QStringLiteral("b 1"));
        // Only the blank lines hold a placeholder: 3 blocks give 1. A line loaded with a glyph has
        // none, unlike one opened by Return.
        QCOMPARE(names.count(QStringLiteral("null")), blocks - 2);

        // Read back, each glyph is where it was loaded.
        e->collectRuns(p.page.textEditor()->framePosition());
        QCOMPARE(e->runText, text);
        // Past the bound b sits about a thousand lines down and not at its loaded place, so only
        // the text is compared for that row.
        if (gapInLines < 10) {
            QVERIFY(qAbs(e->runPositions[1].y - e->runPositions[0].y - gapInLines * step) < 1.0);
            QVERIFY(qAbs(e->runPositions[0].x - e->runPositions[1].x) < 1.0);
        }
    }

    void rebuildingEndsWhateverTheLineHeight_data()
    {
        QTest::addColumn<int>("lineHeight");
        QTest::addColumn<double>("gap");
        QTest::addColumn<int>("blocks");
        // The height is a divisor or a step when lines are counted, so zero must still end, here
        // with a single break.
        QTest::newRow("zero line height") << 0 << 40.0 << 2;
        // 40 / 20 is two lines down: one blank line between the two, 3 blocks in all.
        QTest::newRow("two lines down") << 20 << 40.0 << 3;
        QTest::newRow("gap from a hostile file") << 20 << 1e12 << 2 + 1000;
    }
    void rebuildingEndsWhateverTheLineHeight()
    {
        QFETCH(int, lineHeight);
        QFETCH(double, gap);
        QFETCH(int, blocks);
        EditPage p;
        p.page.startNewText(QPoint(10, 10));
        QPDFPlainTextEdit* e = p.edit();
        // The fields are set directly, so the rebuild meets heights that measuring a real font
        // would not give.
        e->lineHeight = lineHeight;
        e->runText = QStringLiteral("ab");
        glyph_pos_t a, b;
        b.y = gap;
        e->runPositions = {a, b};
        e->rebuildFromRuns();
        QCOMPARE(e->document()->blockCount(), blocks);
        // The rebuild uses up the positions; collectRuns has to run again before they can be read.
        QVERIFY(e->runPositions.isEmpty());
    }

    void deletingTheLastCharacterOfALineRemovesTheLine()
    {
        EditPage p;
        p.type(QPoint(10, 10), QStringLiteral("a"));
        sendKey(p.edit(), Qt::Key_Return, QStringLiteral("\r"));
        sendKey(p.edit(), Qt::Key_B, QStringLiteral("b"));
        QCOMPARE(p.edit()->document()->blockCount(), 2);
        sendKey(p.edit(), Qt::Key_Backspace, QString());  // b
        // The placeholder and its line go in one press, so no empty line is left that would need a
        // third Backspace.
        sendKey(p.edit(), Qt::Key_Backspace, QString());  // the line's placeholder
        QCOMPARE(p.edit()->document()->blockCount(), 1);
        QCOMPARE(imageNames(p.edit()), QStringList {"a 0"});
    }

    void styleReachesTheCommittedObject()
    {
        EditPage p;
        p.type(QPoint(50, 60), QStringLiteral("ab"));
        p.page.setBold(true);
        p.page.setItalic(true);
        QCOMPARE(p.page.model().undoStack.size(), 0);  // the editor's, not a step
        // A copy, because the size change below ends the edit this state comes from.
        const PdfShape state = p.page.currentShape();
        QVERIFY(state.bold && state.italic);
        // Mode 2 fills and strokes. The synthetic bold thickens the glyphs with a stroke in the
        // fill colour, as the checks on the committed object show.
        QCOMPARE(state.renderMode, 2);
        // Size: the edit is committed, then the new object grows.
        p.page.changeFontSize(1);
        QVERIFY(!p.page.textEditor());
        QCOMPARE(p.page.model().shapes.size(), 1);
        const PdfShape& s = p.page.model().shapes.first();
        QCOMPARE(s.text, QStringLiteral("ab"));
        QVERIFY(s.bold);
        QVERIFY(s.italic);
        QCOMPARE(s.renderMode, 2);
        QCOMPARE(s.strokeColor, s.fillColor);
        // 0.36 is 3% of the original 12 points; a width scaled along with the text would be 0.396.
        QVERIFY(qAbs(s.lineWidth - 0.36) < 1e-6);
        // 12 grown by a tenth; the italic skew qRound(12 x tan 15) = 3 with it.
        QVERIFY(qAbs(s.textMatrix.a - 13.2f) < 1e-4);
        // The skew is rounded before it grows: 3 x 1.1 = 3.3, where an unrounded 3.215 would give
        // 3.54.
        QVERIFY(qAbs(s.textMatrix.c - 3.3f) < 1e-4);
        // Two steps: the new object, then its size.
        QCOMPARE(p.page.model().undoStack.size(), 2);
        p.page.undo();
        // Read from the model again and not through s, since undo may replace the object that s
        // refers to.
        QVERIFY(qAbs(p.page.model().shapes.first().textMatrix.a - 12.0f) < 1e-4);
        p.page.undo();
        QVERIFY(p.page.model().shapes.isEmpty());
    }

    // A text mode chosen while text is edited in place is the editor's: its
    // text is drawn again at once in the mode and the commit keeps it. A
    // chosen mode ends the synthetic bold, as it does on objects.
    void textModeWhileEditing_data()
    {
        // These are PDF text rendering modes: 0 fills, 1 strokes, 2 does both and 3 draws nothing.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("existing");
        QTest::newRow("stroke, new text") << 1 << false << false;
        QTest::newRow("fill and stroke, new text") << 2 << false << false;
        QTest::newRow("invisible, new text") << 3 << false << false;
        QTest::newRow("stroke, object edited") << 1 << false << true;
        QTest::newRow("fill after bold, new text") << 0 << true << false;
        QTest::newRow("stroke after bold, object edited") << 1 << true << true;
    }
    void textModeWhileEditing()
    {
        QFETCH(int, mode);
        QFETCH(bool, bold);
        QFETCH(bool, existing);
        EditPage p;
        p.type(QPoint(50, 60), QStringLiteral("ab"));
        // Commits the text first and then reopens it as object 0, so the same checks run on an
        // edit of an existing object.
        if (existing) {
            p.escape();
            QCOMPARE(p.page.model().shapes.size(), 1);
            p.page.setCurrentShape(0);
            p.page.editText();
            QVERIFY(p.edit());
        }
        // Fill and stroke differ, so that a change of mode shows up in the pictures compared
        // below.
        p.page.setTextColor(QColor(Qt::black), QColor(Qt::blue));
        if (bold)
            p.page.setBold(true);
        const QList<QImage> before = glyphImages(p.edit());
        QCOMPARE(before.size(), 2);
        // Counted and not assumed to be 0, because the rows with an existing object have already
        // committed one.
        const int steps = int(p.page.model().undoStack.size());

        p.page.setTextMode(mode);
        QVERIFY(p.page.textEditor());
        QCOMPARE(p.page.model().undoStack.size(), steps);  // the editor's, not a step
        const PdfShape state = p.page.currentShape();
        QCOMPARE(state.renderMode, mode);
        QVERIFY(!state.bold);
        const QList<QImage> after = glyphImages(p.edit());
        QCOMPARE(after.size(), 2);
        // QImage compares by content, so pictures that were made again but look the same would
        // fail.
        QVERIFY2(after != before, "the text is drawn again in the new mode");
        QCOMPARE(p.edit()->runText, QStringLiteral("ab"));

        p.escape();
        QVERIFY(!p.page.textEditor());
        // Editing an existing object puts the text back into it and does not add a second one.
        QCOMPARE(p.page.model().shapes.size(), 1);
        const PdfShape& s = p.page.model().shapes.first();
        QCOMPARE(s.text, QStringLiteral("ab"));
        QCOMPARE(s.renderMode, mode);
        QVERIFY(!s.bold);
        QCOMPARE(s.fillColor, QColor(Qt::black));
        // Blue is expected only where bold was not set first, as bold text has its stroke in the
        // fill colour.
        if (!bold)
            QCOMPARE(s.strokeColor, QColor(Qt::blue));
    }

    void colourAndFontWhileEditing()
    {
        EditPage p;
        p.type(QPoint(50, 60), QStringLiteral("ab"));
        p.page.setTextColor(QColor(Qt::red), QColor(Qt::blue));
        // Re-rendered in the colour, the text is unchanged.
        QCOMPARE(p.edit()->runText, QStringLiteral("ab"));
        QCOMPARE(imageNames(p.edit()).size(), 2);
        const QByteArray times = programFontFile("Standart Font: Times");
        const int times_ = fontListAddFile(&p.fonts, QStringLiteral("Times"), QString::fromLocal8Bit(times));
        // Index 0 is Helvetica, added when the editor opened, so a valid new entry is above 0.
        QVERIFY(times_ > 0);
        // Attached after typing and colouring, so a signal seen here comes from the font change.
        QSignalSpy formats(&p.page, &DocPage::currentShapeChanged);
        p.page.setFont(fontListFace(&p.fonts, times_), times_);
        QVERIFY(!formats.isEmpty());
        QCOMPARE(formats.last().first().value<PdfShape>().fontIndex, times_);
        QCOMPARE(p.page.textEditor()->fontName(), QStringLiteral("Times"));
        p.escape();
        const PdfShape& s = p.page.model().shapes.first();
        QCOMPARE(s.fillColor, QColor(Qt::red));
        QCOMPARE(s.strokeColor, QColor(Qt::blue));
        QCOMPARE(s.fontIndex, times_);
        QCOMPARE(s.text, QStringLiteral("ab"));
        FT_Face face = fontListFace(&p.fonts, times_);
        // Glyph ids belong to one font, so the commit must hold those of Times and not the ones
        // found while typing in Helvetica.
        QCOMPARE(s.glyphIds.toList(), (QList<qint32> {qint32(FT_Get_Char_Index(face, 'a')), qint32(FT_Get_Char_Index(face, 'b'))}));
    }

    // A font picked in a box elsewhere in the window while text is typed
    // gives the keyboard back to the text.
    void fontChoiceGivesTheKeyboardBack()
    {
        EditPage p;
        // Declared after p and so destroyed before it; otherwise the page, as parent, would try to
        // delete an object on the stack.
        QLineEdit fontBox(&p.page);
        p.page.show();
        p.page.activateWindow();
        // A widget gets the focus only in an active window, so the test waits for that, at most
        // kHangMs.
        QVERIFY(QTest::qWaitForWindowActive(&p.page, kHangMs));
        p.type(QPoint(50, 60), QStringLiteral("ab"));
        fontBox.setFocus();
        // Makes sure the focus has really left the text; without this the last check could pass
        // with nothing done.
        QCOMPARE(QApplication::focusWidget(), &fontBox);
        const QByteArray times = programFontFile("Standart Font: Times");
        const int times_ = fontListAddFile(&p.fonts, QStringLiteral("Times"), QString::fromLocal8Bit(times));
        QVERIFY(times_ > 0);
        p.page.setFont(fontListFace(&p.fonts, times_), times_);
        QCOMPARE(QApplication::focusWidget(), p.edit());
    }

    void noDefaultFontOpensNoEditor()
    {
        DocFontList fonts;
        // Built without EditPage, because the font folder has to be one that does not exist.
        DocPage page(nullptr, 612, 792, QStringLiteral("/nonexistent/"), &fonts);
        page.model().loaded = true;
        // The failure arrives through ShowMessage, whereas a missing glyph uses ShowNote.
        QSignalSpy shown(&page, &DocPage::ShowMessage);
        page.startNewText(QPoint(10, 10));
        QVERIFY(!page.textEditor());
        // A failed start must leave no edit half open, or the page would go on treating an object
        // as being edited.
        QCOMPARE(page.editIndex(), -1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("Error loading default font"));
    }
};

QTEST_MAIN(TextEditorTest)
#include "tst_text_editor.moc"
