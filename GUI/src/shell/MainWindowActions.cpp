// Tool bars, the enabled state of the actions, page navigation and zoom,
// and the small Help and File commands of the main window.

#include "AboutDialog.h"
#include "Document.h"
#include "MainWindow.h"
#include "ScrollArea.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

QStringList MainWindow::unbuiltActions()
{
    return {
        QStringLiteral("actionPrint"), QStringLiteral("actionAdd_Text"),
        QStringLiteral("actionAdd_Image"), QStringLiteral("actionSend_to_Back"),
        QStringLiteral("actionBring_To_Front"), QStringLiteral("actionDelete"),
        QStringLiteral("actionGoto_Page"),
        QStringLiteral("actionAdd_Check_box"),
        QStringLiteral("actionAdd_Form_field"), QStringLiteral("actionAdd_Radio"),
        QStringLiteral("actionAdd_List_box"), QStringLiteral("actionAdd_Combo_box"),
        QStringLiteral("actionReduce_Size"), QStringLiteral("actionEnlarge_Size"),
        QStringLiteral("actionQuillmark_on_the_Web"), QStringLiteral("actionCheck_for_Update"),
        QStringLiteral("actionUndo"), QStringLiteral("actionAddButton"), QStringLiteral("actionPreferences"),
        QStringLiteral("actionHelp"), QStringLiteral("actionHighlight_Fields"),
        QStringLiteral("actionLock_Fields"), QStringLiteral("actionSignature_Field"),
        QStringLiteral("actionNew_PDF_from_Web"),
        QStringLiteral("actionRedo"), QStringLiteral("actionCut"), QStringLiteral("actionCopy"),
        QStringLiteral("actionPaste"), QStringLiteral("actionSelect_All"),
        QStringLiteral("actionEdit_Document"), QStringLiteral("actionAdd_Link"),
        QStringLiteral("actionHighlight_Text"), QStringLiteral("actionAdd_Sticky_Note"),
        QStringLiteral("actionStrikeOut"), QStringLiteral("actionUnderline"),
        QStringLiteral("actionSuggestions"), QStringLiteral("actionSelect_Text"),
        QStringLiteral("actionSave_as_Docx"), QStringLiteral("actionHTML"), QStringLiteral("actionFind"),
        QStringLiteral("actionFind_Next"),
        QStringLiteral("actionAdd_Formatted_Text"),
        QStringLiteral("actionEdit_Text"), QStringLiteral("actionTextInspector"),
        QStringLiteral("actionFormFields"),
    };
}

void MainWindow::setActionOn(QAction* action, bool on)
{
    if (action)
        action->setEnabled(on && !unbuilt.contains(action));
}

static QString richTip(const QString& title, const QString& text, const QString& icon = QString())
{
    const QString img = icon.isEmpty() ? QString() : QStringLiteral("<img src=\"%1\"/>").arg(icon);
    return QStringLiteral("<html><head/><body><p>%1<span style=\" font-weight:600;\">%2</span></p>"
                          "<p>%3</p></body></html>")
        .arg(img, title, text);
}

void MainWindow::createToolbarsMenu()
{
    toolbarsMenu = new QMenu(tr("Toolbars"), this);
    toolbarsMenu->addAction(ui->actionMain_Tool_Bar);
    toolbarsMenu->addAction(ui->actionFonts_Tool_Bar);
    toolbarsMenu->addAction(ui->actionTools_Tool_Bar);
    toolbarsMenu->addAction(ui->actionForm_Fields);
    toolbarsMenu->addAction(ui->actionView_Tool_Bar);
    ui->menuView->addMenu(toolbarsMenu);
    ui->menuView->addSeparator();
    ui->menuView->addAction(ui->actionStatusbar);
}

void MainWindow::createToolBars()
{
    recentFilesMenu = new QMenu(tr("Recent Files"));
    connect(recentFilesMenu, &QMenu::triggered, this, &MainWindow::MenuOpen_triggered);
    updateRecentFilesMenu();
    ui->menuFile->insertMenu(ui->actionSave, recentFilesMenu);
    ui->menuFile->insertSeparator(ui->actionSave);

    pageSpin = new QSpinBox;
    pageSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    pageSpin->setMaximum(1);
    pageSpin->setMinimumWidth(40);
    pageSpin->setEnabled(false);  // typing a page number comes with navigation by number
    pageCountLabel = new QLabel(QStringLiteral(" / 0"));

    zoomCombo = new QComboBox;
    for (int percent = 25; percent <= 600; percent += 25)
        zoomCombo->addItem(QString::number(percent) + QLatin1Char('%'));
    zoomCombo->setMaxVisibleItems(100);
    zoomCombo->setToolTip(tr("Zoom"));
    zoomCombo->setEditable(false);

    textModeCombo = new QComboBox;
    textModeCombo->addItems({QStringLiteral("Full text"), QStringLiteral("Stroke text"),
                             QStringLiteral("Full and Stroke"), QStringLiteral("Invisible")});
    textModeCombo->setToolTip(richTip(tr("Text Mode"), tr("Change the text mode")));
    const QString larger = QStringLiteral(":/prefix1/icons/FormatFontLarger32.png");
    const QString smaller = QStringLiteral(":/prefix1/icons/FormatFontSmaller32.png");
    fontGrowAction = new QAction(QIcon(larger), tr("Font+"), this);
    fontGrowAction->setToolTip(richTip(tr("Grow font"), tr("Increase the font size"), larger));
    fontShrinkAction = new QAction(QIcon(smaller), tr("Font-"), this);
    fontShrinkAction->setToolTip(richTip(tr("Shrink font"), tr("Reduce the font size"), smaller));
    italicAction = new QAction(QIcon(QStringLiteral(":/prefix1/msoffice/italic.png")), tr("Font Italic"), this);
    italicAction->setCheckable(true);
    boldAction = new QAction(QIcon(QStringLiteral(":/prefix1/msoffice/bold.png")), tr("Font Bold"), this);
    boldAction->setCheckable(true);

    auto makeBar = [this](const QString& title, const char* name) {
        QToolBar* bar = new QToolBar(title, this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(22, 22));
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };

    mainToolBar = makeBar(tr("Main"), "mainToolBar");
    mainToolBar->setAutoFillBackground(false);
    mainToolBar->addAction(ui->actionNew);
    openButton = new QToolButton(mainToolBar);
    openButton->setIcon(QIcon(QStringLiteral(":/prefix1/msoffice/open.png")));
    openButton->setText(tr("Open"));
    openButton->setToolTip(ui->actionOpen->toolTip());
    openButton->setStatusTip(tr("Open a PDF or XPS file"));
    openButton->setPopupMode(QToolButton::MenuButtonPopup);
    openButton->setMenu(recentFilesMenu);
    openButton->setEnabled(ui->actionOpen->isEnabled() && !unbuilt.contains(ui->actionOpen));
    connect(openButton, &QToolButton::clicked, this, &MainWindow::openFile);
    mainToolBar->addWidget(openButton);
    mainToolBar->addAction(ui->actionSave);
    mainToolBar->addAction(ui->actionPrint);
    mainToolBar->addSeparator();
    mainToolBar->addAction(ui->actionCut);
    mainToolBar->addAction(ui->actionCopy);
    mainToolBar->addAction(ui->actionPaste);
    mainToolBar->addSeparator();
    mainToolBar->addAction(ui->actionUndo);
    mainToolBar->addAction(ui->actionRedo);
    mainToolBar->addAction(ui->actionDelete);
    mainToolBar->addSeparator();
    mainToolBar->addAction(ui->actionSend_to_Back);
    mainToolBar->addAction(ui->actionBring_To_Front);
    mainToolBar->addSeparator();

    viewToolBar = makeBar(tr("View"), "viewToolBar");
    viewToolBar->addAction(ui->actionPrevious_Page);
    viewToolBar->addAction(ui->actionNext_Page);
    viewToolBar->addWidget(pageSpin);
    viewToolBar->addWidget(pageCountLabel);
    viewToolBar->addSeparator();
    viewToolBar->addAction(ui->actionZoom_Out);
    viewToolBar->addAction(ui->actionActual_Size);
    viewToolBar->addWidget(zoomCombo);
    viewToolBar->addAction(ui->actionZoom_In);

    toolsToolBar = makeBar(tr("Tools"), "toolBar");
    toolsToolBar->addAction(ui->actionEdit_Document);
    toolsToolBar->addAction(ui->actionEdit_Text);
    toolsToolBar->addAction(ui->actionLock_Fields);
    toolsToolBar->addAction(ui->actionSelect_Text);
    toolsToolBar->addSeparator();
    toolsToolBar->addAction(ui->actionAdd_Sticky_Note);
    toolsToolBar->addAction(ui->actionHighlight_Text);
    toolsToolBar->addAction(ui->actionStrikeOut);
    toolsToolBar->addAction(ui->actionUnderline);

    addToolBarBreak(Qt::TopToolBarArea);
    fontsToolBar = makeBar(tr("Font Attributes"), "toolBar_font");
    fontsToolBar->addAction(fontGrowAction);
    fontsToolBar->addAction(fontShrinkAction);
    fontsToolBar->addAction(boldAction);
    fontsToolBar->addAction(italicAction);
    fontsToolBar->addWidget(textModeCombo);

    formFieldsBar = makeBar(tr("Form Fields"), "formFieldsBar");
    formFieldsBar->addAction(ui->actionAdd_Formatted_Text);
    formFieldsBar->addAction(ui->actionAdd_Text);
    formFieldsBar->addAction(ui->actionAdd_Image);
    formFieldsBar->addSeparator();
    formFieldsBar->addAction(ui->actionAdd_Link);
    formFieldsBar->addAction(ui->actionAdd_Combo_box);
    formFieldsBar->addAction(ui->actionAdd_List_box);
    formFieldsBar->addAction(ui->actionAdd_Check_box);
    formFieldsBar->addAction(ui->actionAdd_Radio);
    formFieldsBar->addAction(ui->actionAddButton);
    formFieldsBar->addAction(ui->actionAdd_Form_field);
    formFieldsBar->addSeparator();

    connect(zoomCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (document->pageCount() == 0)
            return;
        scrollArea->verticalScrollBar()->setValue(document->setZoomStep(i + 1));
        setActionOn(ui->actionActual_Size, i != 3);
    });
    connect(ui->actionZoom_In, &QAction::triggered, this, [this] {
        if (document->pageCount() > 0 && zoomCombo->currentIndex() < zoomCombo->count() - 1)
            zoomCombo->setCurrentIndex(zoomCombo->currentIndex() + 1);
    });
    connect(ui->actionZoom_Out, &QAction::triggered, this, [this] {
        if (document->pageCount() > 0 && zoomCombo->currentIndex() > 0)
            zoomCombo->setCurrentIndex(zoomCombo->currentIndex() - 1);
    });

    const std::pair<QToolBar*, QAction*> bars[] = {
        {mainToolBar, ui->actionMain_Tool_Bar},   {fontsToolBar, ui->actionFonts_Tool_Bar},
        {toolsToolBar, ui->actionTools_Tool_Bar}, {formFieldsBar, ui->actionForm_Fields},
        {viewToolBar, ui->actionView_Tool_Bar},
    };
    for (const auto& [bar, action] : bars)
        connect(bar, &QToolBar::visibilityChanged, action, &QAction::setChecked);
}

void MainWindow::on_actionMain_Tool_Bar_triggered(bool)
{
    mainToolBar->setVisible(ui->actionMain_Tool_Bar->isChecked());
}

void MainWindow::on_actionTools_Tool_Bar_triggered(bool)
{
    toolsToolBar->setVisible(ui->actionTools_Tool_Bar->isChecked());
}

void MainWindow::on_actionFonts_Tool_Bar_triggered(bool)
{
    fontsToolBar->setVisible(ui->actionFonts_Tool_Bar->isChecked());
}

void MainWindow::on_actionForm_Fields_triggered(bool)
{
    formFieldsBar->setVisible(ui->actionForm_Fields->isChecked());
}

void MainWindow::on_actionView_Tool_Bar_triggered(bool)
{
    viewToolBar->setVisible(ui->actionView_Tool_Bar->isChecked());
}

void MainWindow::enabledEditActions(bool on)
{
    for (QAction* a : {ui->actionCut, ui->actionCopy, ui->actionDelete, ui->actionSend_to_Back,
                       ui->actionBring_To_Front})
        setActionOn(a, on);
    if (on) {
        setActionOn(ui->actionSave, true);
        setActionOn(ui->actionPrint, true);
    }
}

void MainWindow::enabledFontActions(bool on)
{
    textModeCombo->setEnabled(on);
    for (QAction* a : {fontGrowAction, fontShrinkAction, boldAction, italicAction})
        a->setEnabled(on);
    if (!on) {
        boldAction->setChecked(false);
        italicAction->setChecked(false);
    }
}

void MainWindow::enabledDocActions(bool on)
{
    for (QMenu* m : {ui->menuDocument, ui->menuComments, ui->menuView, ui->menuExport_to, ui->menuForms})
        m->setEnabled(on);
    for (QAction* a : {ui->actionSave, ui->actionSave_As, ui->actionProperties, ui->actionClose,
                       ui->actionSelect_All})
        setActionOn(a, on);
}

void MainWindow::PageChange()
{
    const bool wasUpdating = updatingControls;
    updatingControls = true;
    const int count = document->pageCount();
    const int current = document->currentPageIndex();
    pageCountLabel->setText(QStringLiteral(" / ") + QString::number(count));
    pageSpin->setMaximum(count);
    pageSpin->setValue(current + 1);

    setActionOn(ui->actionFirst_Page, count > 0 && current > 0);
    setActionOn(ui->actionPrevious_Page, count > 0 && current > 0);
    setActionOn(ui->actionNext_Page, count > 0 && current != count - 1);
    setActionOn(ui->actionLast_Page, count > 0 && current != count - 1);

    // Without a page nothing that works on a page may run, shortcuts
    // included (a disabled action ignores its shortcut).
    const bool hasPage = count > 0;
    for (QAction* a : {ui->actionZoom_In, ui->actionZoom_Out, ui->actionActual_Size, ui->actionGoto_Page,
                       ui->actionDelete_Page, ui->actionMove_Pages, ui->actionRotate_Pages,
                       ui->actionPage_layout, ui->actionExport_Page_s, ui->actionSave_As_Image,
                       ui->actionPrint, ui->actionAdd_Text, ui->actionAdd_Image,
                       ui->actionAdd_Formatted_Text, ui->actionAdd_Link, ui->actionAdd_Form_field,
                       ui->actionAdd_Check_box, ui->actionAdd_Radio, ui->actionAdd_Combo_box,
                       ui->actionAdd_List_box, ui->actionAddButton, ui->actionSignature_Field,
                       ui->actionAdd_Sticky_Note, ui->actionHighlight_Text, ui->actionStrikeOut,
                       ui->actionUnderline, ui->actionSelect_All, ui->actionPaste, ui->actionFind,
                       ui->actionFind_Next, ui->actionEnlarge_Size, ui->actionReduce_Size})
        setActionOn(a, hasPage);
    if (hasPage)
        setActionOn(ui->actionActual_Size, zoomCombo->currentIndex() != 3);
    zoomCombo->setEnabled(hasPage);

    scrollArea->scrollToWidgetTop();
    updatingControls = wasUpdating;
    enabledFontActions(false);
    enabledEditActions(false);
}

void MainWindow::on_actionActual_Size_triggered(bool)
{
    if (document->pageCount() == 0)
        return;
    {
        const QSignalBlocker block(zoomCombo);  // the document is zoomed just below
        zoomCombo->setCurrentIndex(3);
    }
    scrollArea->verticalScrollBar()->setValue(document->actualSize());
    setActionOn(ui->actionActual_Size, false);
}

void MainWindow::on_actionFirst_Page_triggered(bool)
{
    if (document->pageCount() == 0)
        return;
    document->firstPage();
    scrollArea->scrollToWidgetTop();
}

void MainWindow::on_actionPrevious_Page_triggered(bool)
{
    if (document->pageCount() == 0)
        return;
    document->previousPage();
    scrollArea->scrollToWidgetTop();
}

void MainWindow::on_actionNext_Page_triggered(bool)
{
    if (document->pageCount() == 0)
        return;
    document->nextPage();
    scrollArea->scrollToWidgetTop();
}

void MainWindow::on_actionLast_Page_triggered(bool)
{
    if (document->pageCount() == 0)
        return;
    document->lastPage();
    scrollArea->scrollToWidgetTop();
}

void MainWindow::on_actionExit_triggered(bool)
{
    close();
}

void MainWindow::on_actionAbout_Quillmark_triggered(bool)
{
    AboutDialog box(nullptr);
    box.exec();
}
