// The main window's tool bars: their names and contents in order, the zoom
// box, the font tool bar following the current text object, and the Toolbars
// menu following the bars.

#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "QtColorComboBox.h"
#include "QtFontComboBox.h"
#include "SearchLineEdit.h"
#include "ShellTestSupport.h"
#include "ui_MainWindow.h"

#include "hang_bound.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// Checks the window through its own object tree: tests find bars, controls and actions by object
// name, then compare their order, state or values with literals, so renaming an object in the
// window fails a test here. Every test or data row that needs a window builds a new one with
// makeWindow(), so no bar or mode state carries over between them; the credentials store is the
// shared member. State is driven by direct calls such as currentShapeChanged(), textMode() and
// enabledDocActions(), or by triggering actions. Only the Toolbars menu test shows the window,
// because it depends on real visibility.
class TestMainWindowToolBars : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    // The window is handed the address of the `credentials` member, so it must not outlive this
    // object; each test holds it in a local pointer that is destroyed when the function returns.
    std::unique_ptr<MainWindow> makeWindow()
    {
        return std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
    }

    // The bar's contents as names: an action or a control by its object
    // name (a control's is the name of the window member holding it), "|"
    // for a separator.
    static QStringList contents(MainWindow& w, QToolBar* bar)
    {
        QStringList out;
        // The order of the cases matters. A plain action is represented in a tool bar by a
        // QToolButton, so any other widget is an embedded control and gives its own name. The open
        // button is also a QToolButton and would pass for a plain action, so it is recognised by
        // pointer before the fallback to the action's name.
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                out << QStringLiteral("|");
            else if (QWidget* widget = bar->widgetForAction(a); widget && !qobject_cast<QToolButton*>(widget))
                out << widget->objectName();
            else if (widget == w.findChild<QToolButton*>(QStringLiteral("openButton")))
                out << QStringLiteral("openButton");
            else
                out << a->objectName();
        }
        return out;
    }

    // The values are chosen so that a mix-up shows: fill and stroke colours differ, the width is
    // not a whole number, and bold is on so that a later unchecked bold action means something
    // cleared it.
    static PdfShape textShape(int renderMode)
    {
        PdfShape s(PdfShape::Text, QColor(Qt::red), QStringLiteral("abc"), QRectF(10, 10, 50, 20));
        s.renderMode = renderMode;
        s.strokeColor = QColor(Qt::blue);
        s.lineWidth = 1.5;
        s.bold = true;
        return s;
    }

private slots:
    // Qt Test runs this slot once before the other tests, so the settings path is set before any
    // window is constructed.
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void toolBarsInOrder()
    {
        auto w = makeWindow();
        // Children come back in the order they were added to the window, and the whole list is
        // compared, so an added, missing or reordered bar fails. Bars nested deeper are left out.
        const QList<QToolBar*> bars = w->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
        QStringList names;
        for (QToolBar* bar : bars)
            names << bar->objectName();
        QCOMPARE(names, (QStringList{"mainToolBar", "viewToolBar", "toolBar", "toolBar_font", "formFieldsBar",
                                     "findToolBar"}));
        // A trailing "|" in an expected string means the bar really ends with a separator, as this
        // one and the form fields bar do.
        QCOMPARE(contents(*w, w->findChild<QToolBar*>(QStringLiteral("mainToolBar"))).join(' '),
                 QStringLiteral("actionNew openButton actionSave actionPrint | actionCut actionCopy actionPaste | "
                                "actionUndo actionRedo actionDelete | actionSend_to_Back actionBring_To_Front |"));
        QCOMPARE(contents(*w, w->findChild<QToolBar*>(QStringLiteral("viewToolBar"))).join(' '),
                 QStringLiteral("actionPrevious_Page actionNext_Page pageSpin pageCountLabel | actionZoom_Out "
                                "actionActual_Size zoomCombo actionZoom_In"));
        QCOMPARE(contents(*w, w->findChild<QToolBar*>(QStringLiteral("toolBar"))).join(' '),
                 QStringLiteral("actionEdit_Document actionEdit_Text actionLock_Fields actionSelect_Text | "
                                "actionAdd_Sticky_Note actionHighlight_Text actionStrikeOut actionUnderline"));
        QCOMPARE(contents(*w, w->findChild<QToolBar*>(QStringLiteral("toolBar_font"))).join(' '),
                 QStringLiteral("fontCombo fontGrowAction fontShrinkAction boldAction italicAction fontColorCombo "
                                "strokeColorCombo lineWidthSpin textModeCombo"));
        QCOMPARE(contents(*w, w->findChild<QToolBar*>(QStringLiteral("formFieldsBar"))).join(' '),
                 QStringLiteral("actionAdd_Formatted_Text actionAdd_Text actionAdd_Image | actionAdd_Link "
                                "actionAdd_Combo_box actionAdd_List_box actionAdd_Check_box actionAdd_Radio "
                                "actionAddButton actionAdd_Form_field |"));
        QCOMPARE(contents(*w, w->findChild<QToolBar*>(QStringLiteral("findToolBar"))), QStringList{"searchEdit"});
        // Two rows: the font bar starts the second.
        QVERIFY(w->toolBarBreak(w->findChild<QToolBar*>(QStringLiteral("toolBar_font"))));
        QVERIFY(!w->toolBarBreak(w->findChild<QToolBar*>(QStringLiteral("viewToolBar"))));
        // Compares pointers: the button must open the very menu object the window returns, not one
        // with equal entries.
        QCOMPARE(w->findChild<QToolButton*>(QStringLiteral("openButton"))->menu(), w->recentFilesMenu());
        QCOMPARE(w->findChild<QtColorComboBox*>(QStringLiteral("fontColorCombo"))->count(), 18);
        QCOMPARE(w->findChild<QtFontComboBox*>(QStringLiteral("fontCombo"))->itemText(14), QString());
    }

    // Tools that make an object are live on a page and arm their tool id;
    // those whose objects are not made yet stay disabled, as other unbuilt
    // commands do, also after the page actions are refreshed.
    void creationTools_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tool");  // 0: not built, stays off
        // The ids run from 1 to 14 with no 0 among them, so every action listed is expected to be
        // enabled. The lookup covers the whole window, which matters for actionSignature_Field, as
        // it is in none of the bars listed in toolBarsInOrder().
        const std::pair<const char*, int> rows[] = {
            {"actionAdd_Text", 1}, {"actionAdd_Image", 2}, {"actionAdd_Check_box", 3},
            {"actionAdd_Radio", 4}, {"actionAdd_Combo_box", 5}, {"actionAdd_List_box", 6},
            {"actionAdd_Form_field", 7}, {"actionAddButton", 8}, {"actionSignature_Field", 9},
            {"actionAdd_Link", 10}, {"actionAdd_Sticky_Note", 11}, {"actionHighlight_Text", 12},
            {"actionStrikeOut", 13}, {"actionUnderline", 14}};
        for (const auto& [name, tool] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << tool;
    }
    void creationTools()
    {
        QFETCH(QString, name);
        QFETCH(int, tool);
        auto w = makeWindow();
        // A new window must already have a page, since page(0) is dereferenced below.
        QVERIFY(w->document()->pageCount() > 0);
        auto* a = w->findChild<QAction*>(name);
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), tool != 0);
        w->enabledDocActions(true);  // refreshes the page actions too
        QCOMPARE(a->isEnabled(), tool != 0);
        // Triggering a disabled action does nothing, so a row with tool 0 would expect the page's
        // tool to stay 0.
        a->trigger();
        QCOMPARE(w->document()->page(0)->tool(), tool);
    }

    void zoomBoxSteps()
    {
        auto w = makeWindow();
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->count(), 24);
        // Item i reads (i + 1) * 25 %: item 0 is 25, item 3 is 100 and item 23 is 600.
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->itemText(0), QStringLiteral("25%"));
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->itemText(3), QStringLiteral("100%"));
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("zoomCombo"))->itemText(23), QStringLiteral("600%"));
    }

    // The stroke colour and the line width mean nothing for filled text.
    void fontBarFollowsTextObject_data()
    {
        QTest::addColumn<int>("renderMode");
        QTest::addColumn<bool>("strokeControls");
        QTest::newRow("fill") << 0 << false;
        QTest::newRow("stroke") << 1 << true;
        QTest::newRow("fill and stroke") << 2 << true;
    }
    void fontBarFollowsTextObject()
    {
        QFETCH(int, renderMode);
        QFETCH(bool, strokeControls);
        auto w = makeWindow();
        // The slot is called directly with a shape that belongs to no page, so only the window's
        // reaction is tested.
        w->currentShapeChanged(textShape(renderMode));
        QVERIFY(w->findChild<QtFontComboBox*>(QStringLiteral("fontCombo"))->isEnabled());
        QVERIFY(w->findChild<QAction*>(QStringLiteral("boldAction"))->isEnabled());
        QVERIFY(w->findChild<QAction*>(QStringLiteral("boldAction"))->isChecked());
        // The render mode doubles as the index in the mode box, so the box's entries must keep the
        // order of the modes.
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("textModeCombo"))->currentIndex(), renderMode);
        QCOMPARE(w->findChild<QtColorComboBox*>(QStringLiteral("fontColorCombo"))->currentColor(), QColor(Qt::red));
        // Colour and width are compared in the fill row too: the controls take the shape's values
        // even when they end up disabled.
        QCOMPARE(w->findChild<QtColorComboBox*>(QStringLiteral("strokeColorCombo"))->currentColor(), QColor(Qt::blue));
        QCOMPARE(w->findChild<QDoubleSpinBox*>(QStringLiteral("lineWidthSpin"))->value(), 1.5);
        QCOMPARE(w->findChild<QtColorComboBox*>(QStringLiteral("strokeColorCombo"))->isEnabled(), strokeControls);
        QCOMPARE(w->findChild<QDoubleSpinBox*>(QStringLiteral("lineWidthSpin"))->isEnabled(), strokeControls);
        QVERIFY(w->form().actionCut->isEnabled());

        // Any other object turns the font controls off.
        w->currentShapeChanged(PdfShape(PdfShape::Image, QColor(), QString(), QRectF(0, 0, 5, 5)));
        QVERIFY(!w->findChild<QtFontComboBox*>(QStringLiteral("fontCombo"))->isEnabled());
        // The text shape had checked bold, so this proves the state is cleared.
        QVERIFY(!w->findChild<QAction*>(QStringLiteral("boldAction"))->isChecked());
    }

    void textModeChoiceSwitchesStrokeControls()
    {
        auto w = makeWindow();
        // Starts from fill and stroke, where the stroke controls are on, so their going off below
        // comes from textMode().
        w->currentShapeChanged(textShape(2));
        w->textMode(0);
        QVERIFY(!w->findChild<QtColorComboBox*>(QStringLiteral("strokeColorCombo"))->isEnabled());
        QVERIFY(!w->findChild<QDoubleSpinBox*>(QStringLiteral("lineWidthSpin"))->isEnabled());
        // The shape is bold and had the action checked; the textMode() call is what leaves it
        // unchecked.
        QVERIFY(!w->findChild<QAction*>(QStringLiteral("boldAction"))->isChecked());
        // Mode 3 has no row in fontBarFollowsTextObject_data(); here it must turn the stroke
        // controls back on.
        w->textMode(3);
        QVERIFY(w->findChild<QtColorComboBox*>(QStringLiteral("strokeColorCombo"))->isEnabled());
        QVERIFY(w->findChild<QDoubleSpinBox*>(QStringLiteral("lineWidthSpin"))->isEnabled());
    }

    void toolbarsMenuFollowsBars()
    {
        auto w = makeWindow();
        // A child of a hidden window is never visible, so without this the isVisible() check below
        // could not pass.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kHangMs));
        QVERIFY(w->form().actionFonts_Tool_Bar->isChecked());
        // Hiding the bar itself tests the path from bar to menu; triggering the action afterwards
        // tests the path from menu to bar.
        w->findChild<QToolBar*>(QStringLiteral("toolBar_font"))->hide();
        QVERIFY(!w->form().actionFonts_Tool_Bar->isChecked());
        w->form().actionFonts_Tool_Bar->trigger();
        QVERIFY(w->findChild<QToolBar*>(QStringLiteral("toolBar_font"))->isVisible());
        QVERIFY(w->form().actionFonts_Tool_Bar->isChecked());
        // Five actions for the six bars found in toolBarsInOrder(), so at least one bar has no
        // entry of its own.
        QCOMPARE(w->findChild<QMenu*>(QStringLiteral("toolbarsMenu"))->actions().size(), 5);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code is included below, after
// the class; without it the meta-object is missing at link time.
QTEST_MAIN(TestMainWindowToolBars)
#include "tst_main_window_toolbars.moc"
