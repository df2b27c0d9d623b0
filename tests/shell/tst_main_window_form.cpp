// The main window's form and frame: every action with its text and
// shortcut, the menus, the side panel's tabs and folding, the window title
// across a language change.

#include "MainWindow.h"
#include "ShellTestSupport.h"
#include "TabWidget.h"
#include "ui_MainWindow.h"

#include "hang_bound.h"

#include <QMenuBar>
#include <QSplitter>
#include <QTest>
#include <QTranslator>

namespace {

// One expected action. The pointers refer to string literals, so the rows own nothing and stay
// valid for the whole run.
struct ActionRow {
    // Serves both as the object name looked up in the window and as the label of the data row, so
    // it has to be unique in the table.
    const char* name;
    // Compared exactly, mnemonic markers included, as in "&About...".
    const char* text;
    // Parsed by QKeySequence; an empty string means the action must have no shortcut.
    const char* shortcut;
};

// Every action of the form in creation order, with its text and shortcut.
const ActionRow kActions[] = {
    {"actionNew", "New", "Ctrl+N"},
    {"actionOpen", "Open", "Ctrl+O"},
    {"actionSave", "Save", "Ctrl+S"},
    {"actionSave_As", "Save As...", "Ctrl+Alt+S"},
    {"actionPrint", "Print", "Ctrl+P"},
    {"actionClose", "Close", "Ctrl+W"},
    {"actionExit", "Exit", ""},
    {"actionAdd_Text", "Text", "Ctrl+T"},
    {"actionAdd_Image", "Image", "Ctrl+I"},
    {"actionSend_to_Back", "Send to Back", ""},
    {"actionBring_To_Front", "Bring To Front", ""},
    {"actionDelete", "Delete Object", "Del"},
    {"actionStatusbar", "Statusbar", ""},
    {"actionFirst_Page", "First Page", ""},
    {"actionPrevious_Page", "Previous Page", ""},
    {"actionNext_Page", "Next Page", ""},
    {"actionLast_Page", "Last Page", ""},
    {"actionGoto_Page", "Go to Page", ""},
    {"actionInsert_Page", "Insert a Blank Page(s)", "Ctrl+Shift+N"},
    {"actionDelete_Page", "Delete Page(s)", "Alt+Del"},
    {"actionAdd_Check_box", "Check box", ""},
    {"actionAdd_Form_field", "Edit Box", ""},
    {"actionAdd_Radio", "Radio button", ""},
    {"actionAdd_List_box", "List box", ""},
    {"actionAdd_Combo_box", "Combo box", ""},
    {"actionMain_Tool_Bar", "Main", ""},
    {"actionTools_Tool_Bar", "Tools", ""},
    {"actionFonts_Tool_Bar", "Font attributes", ""},
    {"actionReduce_Size", "Reduce Page Thumbnails", ""},
    {"actionEnlarge_Size", "Enlarge Page Thumbnails", ""},
    {"actionSave_As_Image", "Images", ""},
    {"actionProperties", "Properties", "Ctrl+D"},
    {"actionQuillmark_on_the_Web", "Home page", ""},
    {"actionAbout_Quillmark", "&About...", ""},
    {"actionCheck_for_Update", "Check for Update", ""},
    {"actionUndo", "Undo", "Ctrl+Z"},
    {"actionAddButton", "Button", ""},
    {"actionZoom_In", "Zoom In", "Ctrl++"},
    {"actionZoom_Out", "Zoom Out", "Ctrl+-"},
    {"actionActual_Size", "Actual Size", "Ctrl+*"},
    {"actionPreferences", "Settings", ""},
    {"actionHelp", "Contents", ""},
    {"actionHighlight_Fields", "Highlight Fields", "Ctrl+H"},
    {"actionLock_Fields", "Hand Tool", "Alt+3"},
    {"actionSignature_Field", "Signature Field", ""},
    {"actionNew_PDF_from_Web", "Create PDF from Web Page", ""},
    {"actionExport_Page_s", "Extract Page(s) to PDF", ""},
    {"actionImport_Page_s", "Insert Page(s) from PDF", ""},
    {"actionPage_layout", "Page layout", ""},
    {"actionRedo", "Redo", "Ctrl+Y"},
    {"actionCut", "Cut", "Ctrl+X"},
    {"actionCopy", "Copy", "Ctrl+C"},
    {"actionPaste", "Paste", "Ctrl+V"},
    {"actionSelect_All", "Select All", "Ctrl+A"},
    {"actionEdit_Document", "Edit Document", "Alt+1"},
    {"actionAdd_Link", "Link", "Ctrl+L"},
    {"actionHighlight_Text", "Highlight Text", "Ctrl+2"},
    {"actionAdd_Sticky_Note", "Add Sticky Note", "Ctrl+1"},
    {"actionStrikeOut", "Strikeout Text", "Ctrl+3"},
    {"actionUnderline", "Underline Text", "Ctrl+4"},
    {"actionSuggestions", "Suggestions...", ""},
    {"actionSelect_Text", "Select Text", "Alt+4"},
    {"actionForm_Fields", "Form Fields", ""},
    {"actionView_Tool_Bar", "View", ""},
    {"actionSave_as_Docx", "Word 2007( docx)", ""},
    {"actionHTML", "HTML", ""},
    {"actionFind", "Find", "Ctrl+F"},
    {"actionFind_Next", "Find Next", "F3"},
    {"actionRotate_Pages", "Rotate Pages", ""},
    {"actionMove_Pages", "Move Pages", "Ctrl+M"},
    {"actionAdd_Formatted_Text", "HTML", "Alt+5"},
    {"actionEdit_Text", "Edit Text", "Alt+2"},
    {"actionTextInspector", "Text Inspector", ""},
    {"actionFormFields", "Form Fields", ""},
    {"actionDocument_Info", "Document Info", ""},};

}  // namespace

// One window is built in initTestCase() and shared by all the tests, which Qt Test runs in the
// order they are declared. State therefore carries over: a test that checks a button, folds the
// panel or changes a text leaves that for the next one. A new test should put back what it
// changes, or be placed with this order in mind.
class TestMainWindowForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Has to come before the window is built, because the window takes its starting mode from
        // the settings and checkableStartStates() relies on the result.
        useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings"));
        // The window has no parent, so this class deletes it. It is given the address of a member,
        // which must outlive it.
        window = new MainWindow(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
    }
    // Runs while the credentials member still exists. If the window was never built the pointer is
    // null and the delete does nothing.
    void cleanupTestCase() { delete window; }

    // Qt Test pairs this with action() by the _data suffix and calls action() once for each row
    // added here, so a failure is reported under the action's own name.
    void action_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        for (const ActionRow& row : kActions)
            QTest::newRow(row.name) << QString::fromUtf8(row.name) << QString::fromUtf8(row.text)
                                    << QString::fromUtf8(row.shortcut);
    }
    void action()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        // The search is recursive, so this alone would accept an action nested deeper in the
        // window; formHasExactlyTheseActions() is stricter about the parent.
        auto* a = window->findChild<QAction*>(name);
        // Ends this row before the null pointer is used, and prints the missing name.
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text(), text);
        QCOMPARE(a->shortcut(), QKeySequence(shortcut));
        // Guards against a table string that parses to an empty sequence: the comparison above
        // would then pass for an action without a shortcut, while here true meets false.
        QCOMPARE(a->shortcut().isEmpty(), shortcut.isEmpty());
    }

    void formHasExactlyTheseActions()
    {
        QStringList fromForm;
        // Direct children only, so actions owned by the menus, such as their separators, are not
        // counted; the prefix drops any others.
        for (QAction* a : window->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
            if (a->objectName().startsWith(QLatin1String("action")))
                fromForm << a->objectName();
        QStringList expected;
        for (const ActionRow& row : kActions)
            expected << QString::fromUtf8(row.name);
        // Sorting both lists makes creation order irrelevant, while a missing, extra or duplicated
        // name still shows as a difference.
        fromForm.sort();
        expected.sort();
        QCOMPARE(fromForm, expected);
        // Adding an action to both the form and the table keeps the lists equal, so this number
        // has to be raised as well.
        QCOMPARE(expected.size(), 75);
    }

    void menuBarOrder()
    {
        QStringList titles;
        // The menu bar holds one action per menu, and its text is the menu's title.
        for (QAction* a : window->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, QStringList({"File", "Edit", "Insert", "Comments", "View", "Document", "Tools", "Help"}));
    }

    void fileMenuItems()
    {
        QStringList items;
        // Separators have no useful text, so each becomes "-". The two in a row after "Export to"
        // are both expected: QMenu may collapse them on screen, but actions() still returns both.
        for (QAction* a : window->form().menuFile->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, QStringList({"New", "Open", "-", "Recent Files", "-", "Save", "Save As...",
                                     "Export to", "-", "-", "Print", "-", "Properties", "-", "Close", "Exit"}));
    }

    void checkableStartStates()
    {
        QVERIFY(window->form().actionStatusbar->isChecked());
        QVERIFY(window->form().actionHighlight_Fields->isChecked());
        // The form leaves the four modes unchecked; the settings then switch
        // one on, Edit Document when they hold no other.
        QVERIFY(window->form().actionEdit_Document->isChecked());
        QVERIFY(!window->form().actionLock_Fields->isChecked());
        QVERIFY(window->form().actionEdit_Document->isCheckable());
        QVERIFY(!window->form().actionNew->isCheckable());
    }

    void statusbarActionHidesTheBar()
    {
        // isVisible() is true only when the parents are shown too. Without this the first check
        // would pass for nothing and the last would fail.
        window->show();
        window->form().actionStatusbar->setChecked(false);
        QVERIFY(!window->statusBar()->isVisible());
        // Also restores the checked state that translationInstalledAndRemoved() expects later.
        window->form().actionStatusbar->setChecked(true);
        QVERIFY(window->statusBar()->isVisible());
    }

    void sidePanelTabs()
    {
        QCOMPARE(window->sideTabs()->count(), 4);
        QStringList titles;
        // The fixed bound is fine because a count other than 4 has already ended the test.
        for (int i = 0; i < 4; ++i)
            titles << window->sideTabs()->tabText(i);
        QCOMPARE(titles, QStringList({"Pages", "Bookmarks", "Attachment", "Search"}));
        QCOMPARE(window->sideTabs()->tabPosition(), QTabWidget::West);
    }

    // Folded at start; a press on a tab opens the panel at 250 pixels on
    // that tab; a press on another tab only switches; a press on the
    // showing tab folds it again.
    void sidePanelFolding()
    {
        window->show();
        // The splitter sizes read below are real only once the window is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window, kHangMs));
        QVERIFY(!window->sideTabs()->isExpanded());
        // The first size is the side panel's width: 28 pixels folded, 250 open.
        QCOMPARE(window->findChild<QSplitter*>(QStringLiteral("m_splitter"))->sizes().first(), 28);
        TabBar* bar = window->sideTabs()->sideTabBar();

        // Index 3 is "Search"; the click goes to the middle of its tab, in the bar's own
        // coordinates.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
        QCOMPARE(window->sideTabs()->currentIndex(), 3);
        QVERIFY(window->sideTabs()->isExpanded());
        QCOMPARE(window->findChild<QSplitter*>(QStringLiteral("m_splitter"))->sizes().first(), 250);

        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(window->sideTabs()->currentIndex(), 1);
        QCOMPARE(window->findChild<QSplitter*>(QStringLiteral("m_splitter"))->sizes().first(), 250);

        // The same click as before, but tab 1 is now the showing one, so it folds the panel and
        // leaves it as the test found it.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QVERIFY(!window->sideTabs()->isExpanded());
        QCOMPARE(window->findChild<QSplitter*>(QStringLiteral("m_splitter"))->sizes().first(), 28);
    }

    // The form empties the title on every retranslation; the window keeps
    // showing the product name.
    void titleSurvivesLanguageChange()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillmark"));
        // A planted text: if the event did nothing, tab 0 would still read "x" and the check for
        // "Pages" would fail.
        window->sideTabs()->setTabText(0, QStringLiteral("x"));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once, so the results can be checked without waiting.
        QCoreApplication::sendEvent(window, &change);
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillmark"));
        QCOMPARE(window->sideTabs()->tabText(0), QStringLiteral("Pages"));
        QCOMPARE(window->form().actionNew->text(), QStringLiteral("New"));
    }

    // A real translation retitles the tabs, the menus and the actions, may
    // move a shortcut, and leaves the window title alone; taking it away
    // brings the built-in texts back.
    void translationInstalledAndRemoved()
    {
        // A QTranslator removes itself from the application when destroyed, so a failed check that
        // returns early does not leave it installed.
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(QUILL_TEST_DATA "/shell/xx.qm")));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // Installing a translator posts the language change to the windows, so it arrives only
        // when events are processed. Once the tab has changed, the plain comparisons below need no
        // wait.
        QTRY_COMPARE_WITH_TIMEOUT(window->sideTabs()->tabText(0), QStringLiteral("Seiten"), kHangMs);
        QCOMPARE(window->form().actionNew->text(), QStringLiteral("Neu"));
        QCOMPARE(window->form().actionNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Q")));
        QCOMPARE(window->form().menuFile->title(), QStringLiteral("Datei"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillmark"));
        QVERIFY(window->form().actionStatusbar->isChecked());  // states are not touched

        QVERIFY(QCoreApplication::removeTranslator(&translator));
        // Removal reaches the window the same way, hence a second wait.
        QTRY_COMPARE_WITH_TIMEOUT(window->sideTabs()->tabText(0), QStringLiteral("Pages"), kHangMs);
        QCOMPARE(window->form().actionNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillmark"));
    }

private:
    // The window is given this object's address, so it must stay alive until cleanupTestCase() has
    // deleted the window.
    MemoryCredentials credentials;
    MainWindow* window = nullptr;
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindowForm)
#include "tst_main_window_form.moc"
