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

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

class TestMainWindowToolBars : public QObject {
    Q_OBJECT

    MemoryCredentials credentials;

    std::unique_ptr<MainWindow> makeWindow()
    {
        return std::make_unique<MainWindow>(nullptr, QStringLiteral(QUILL_TEST_TMP "/"), QString(), &credentials);
    }

    // The bar's contents as names: an action by its object name, a widget
    // by the window member holding it, "|" for a separator.
    static QStringList contents(MainWindow& w, QToolBar* bar)
    {
        const QList<std::pair<QObject*, QString>> members = {
            {w.openButton, "openButton"},      {w.pageSpin, "pageSpin"},
            {w.pageCountLabel, "pageCountLabel"}, {w.zoomCombo, "zoomCombo"},
            {w.fontCombo, "fontCombo"},        {w.fontColorCombo, "fontColorCombo"},
            {w.strokeColorCombo, "strokeColorCombo"}, {w.lineWidthSpin, "lineWidthSpin"},
            {w.textModeCombo, "textModeCombo"}, {w.searchEdit, "searchEdit"},
            {w.fontGrowAction, "fontGrowAction"}, {w.fontShrinkAction, "fontShrinkAction"},
            {w.boldAction, "boldAction"},      {w.italicAction, "italicAction"},
        };
        auto nameOf = [&](QObject* o) {
            for (const auto& [object, name] : members)
                if (object == o)
                    return name;
            return o->objectName();
        };
        QStringList out;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                out << QStringLiteral("|");
            else if (QWidget* widget = bar->widgetForAction(a); widget && !qobject_cast<QToolButton*>(widget))
                out << nameOf(widget);
            else if (widget == w.openButton)
                out << QStringLiteral("openButton");
            else
                out << nameOf(a);
        }
        return out;
    }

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
    void initTestCase() { useScratchSettings(QStringLiteral(QUILL_TEST_TMP "/settings")); }

    void toolBarsInOrder()
    {
        auto w = makeWindow();
        const QList<QToolBar*> bars = w->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
        QStringList names;
        for (QToolBar* bar : bars)
            names << bar->objectName();
        QCOMPARE(names, (QStringList{"mainToolBar", "viewToolBar", "toolBar", "toolBar_font", "formFieldsBar",
                                     "findToolBar"}));
        QCOMPARE(contents(*w, w->mainToolBar).join(' '),
                 QStringLiteral("actionNew openButton actionSave actionPrint | actionCut actionCopy actionPaste | "
                                "actionUndo actionRedo actionDelete | actionSend_to_Back actionBring_To_Front |"));
        QCOMPARE(contents(*w, w->viewToolBar).join(' '),
                 QStringLiteral("actionPrevious_Page actionNext_Page pageSpin pageCountLabel | actionZoom_Out "
                                "actionActual_Size zoomCombo actionZoom_In"));
        QCOMPARE(contents(*w, w->toolsToolBar).join(' '),
                 QStringLiteral("actionEdit_Document actionEdit_Text actionLock_Fields actionSelect_Text | "
                                "actionAdd_Sticky_Note actionHighlight_Text actionStrikeOut actionUnderline"));
        QCOMPARE(contents(*w, w->fontsToolBar).join(' '),
                 QStringLiteral("fontCombo fontGrowAction fontShrinkAction boldAction italicAction fontColorCombo "
                                "strokeColorCombo lineWidthSpin textModeCombo"));
        QCOMPARE(contents(*w, w->formFieldsBar).join(' '),
                 QStringLiteral("actionAdd_Formatted_Text actionAdd_Text actionAdd_Image | actionAdd_Link "
                                "actionAdd_Combo_box actionAdd_List_box actionAdd_Check_box actionAdd_Radio "
                                "actionAddButton actionAdd_Form_field |"));
        QCOMPARE(contents(*w, w->findToolBar), QStringList{"searchEdit"});
        // Two rows: the font bar starts the second.
        QVERIFY(w->toolBarBreak(w->fontsToolBar));
        QVERIFY(!w->toolBarBreak(w->viewToolBar));
        QCOMPARE(w->openButton->menu(), w->recentFilesMenu);
        QCOMPARE(w->fontColorCombo->count(), 18);
        QCOMPARE(w->fontCombo->itemText(14), QString());
    }

    // Tools that make an object are live on a page; those whose objects
    // are not made yet stay disabled, as other unbuilt commands do, also
    // after the page actions are refreshed.
    void creationTools_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("text") << "actionAdd_Text" << true;
        QTest::newRow("image") << "actionAdd_Image" << true;
        for (const char* name : {"actionAdd_Link", "actionAdd_Combo_box", "actionAdd_List_box",
                                 "actionAdd_Check_box", "actionAdd_Radio", "actionAddButton",
                                 "actionAdd_Form_field", "actionSignature_Field", "actionAdd_Sticky_Note",
                                 "actionHighlight_Text", "actionStrikeOut", "actionUnderline"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void creationTools()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        auto w = makeWindow();
        QVERIFY(w->document->pageCount() > 0);
        auto* a = w->findChild<QAction*>(name);
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), enabled);
        w->enabledDocActions(true);  // refreshes the page actions too
        QCOMPARE(a->isEnabled(), enabled);
        a->trigger();
        QCOMPARE(w->document->page(0)->tool() != 0, enabled);
    }

    void zoomBoxSteps()
    {
        auto w = makeWindow();
        QCOMPARE(w->zoomCombo->count(), 24);
        QCOMPARE(w->zoomCombo->itemText(0), QStringLiteral("25%"));
        QCOMPARE(w->zoomCombo->itemText(3), QStringLiteral("100%"));
        QCOMPARE(w->zoomCombo->itemText(23), QStringLiteral("600%"));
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
        w->currentShapeChanged(textShape(renderMode));
        QVERIFY(w->fontCombo->isEnabled());
        QVERIFY(w->boldAction->isEnabled());
        QVERIFY(w->boldAction->isChecked());
        QCOMPARE(w->textModeCombo->currentIndex(), renderMode);
        QCOMPARE(w->fontColorCombo->currentColor(), QColor(Qt::red));
        QCOMPARE(w->strokeColorCombo->currentColor(), QColor(Qt::blue));
        QCOMPARE(w->lineWidthSpin->value(), 1.5);
        QCOMPARE(w->strokeColorCombo->isEnabled(), strokeControls);
        QCOMPARE(w->lineWidthSpin->isEnabled(), strokeControls);
        QVERIFY(w->ui->actionCut->isEnabled());

        // Any other object turns the font controls off.
        w->currentShapeChanged(PdfShape(PdfShape::Image, QColor(), QString(), QRectF(0, 0, 5, 5)));
        QVERIFY(!w->fontCombo->isEnabled());
        QVERIFY(!w->boldAction->isChecked());
    }

    void textModeChoiceSwitchesStrokeControls()
    {
        auto w = makeWindow();
        w->currentShapeChanged(textShape(2));
        w->textMode(0);
        QVERIFY(!w->strokeColorCombo->isEnabled());
        QVERIFY(!w->lineWidthSpin->isEnabled());
        QVERIFY(!w->boldAction->isChecked());
        w->textMode(3);
        QVERIFY(w->strokeColorCombo->isEnabled());
        QVERIFY(w->lineWidthSpin->isEnabled());
    }

    void toolbarsMenuFollowsBars()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->ui->actionFonts_Tool_Bar->isChecked());
        w->fontsToolBar->hide();
        QVERIFY(!w->ui->actionFonts_Tool_Bar->isChecked());
        w->ui->actionFonts_Tool_Bar->trigger();
        QVERIFY(w->fontsToolBar->isVisible());
        QVERIFY(w->ui->actionFonts_Tool_Bar->isChecked());
        QCOMPARE(w->toolbarsMenu->actions().size(), 5);
    }
};

QTEST_MAIN(TestMainWindowToolBars)
#include "tst_main_window_toolbars.moc"
