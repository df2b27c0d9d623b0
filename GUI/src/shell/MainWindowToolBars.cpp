// The six tool bars with the page box, zoom box, font, colour, line-width
// and text-mode controls, the Open button with its Recent Files menu, the
// Toolbars submenu, and the slots that pass the text controls' values to
// the document.

#include "DocFont.h"
#include "Document.h"
#include "FileUtil.h"
#include "MainWindow.h"
#include "ProductInfo.h"
#include "QThumbnailsList.h"
#include "QtColorComboBox.h"
#include "QtFontComboBox.h"
#include "SearchLineEdit.h"
#include "StandardFonts.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

namespace {

// Builds a tool tip with a bold title and the text in a paragraph below, with the icon before the
// title if one is given. Title and text go in as HTML without escaping, so a "<" in them would be
// read as markup.
QString richTip(const QString& title, const QString& text, const QString& icon = QString())
{
    // Without an icon this is an empty string, which still has to be passed so that %2 and %3 keep
    // their places.
    const QString img = icon.isEmpty() ? QString() : QStringLiteral("<img src=\"%1\"/>").arg(icon);
    // The three-argument arg() fills all places in one pass, so a "%1" inside a title or text is
    // not replaced by a later argument.
    return QStringLiteral("<html><head/><body><p>%1<span style=\" font-weight:600;\">%2</span></p>"
                          "<p>%3</p></body></html>")
        .arg(img, title, text);
}

// Runs body with the window's re-entrancy guard set, unless it is already
// set (the window is filling the controls itself).
template <typename Body>
void guarded(bool& flag, Body body)
{
    // The call is dropped, not postponed: a signal that arrives while the controls are being
    // filled is only an echo of that filling.
    if (flag)
        return;
    // Setting a spin box or combo box from code can emit its change signal at once, inside body.
    // The set flag makes the slot reached that way return straight away.
    flag = true;
    body();
    // A return inside body leaves only the lambda, so the flag is still cleared here.
    flag = false;
}

}  // namespace

// Lists five bars; the Find bar has no entry. The items are appended to the View menu, so their
// place there depends on when this is called.
void MainWindow::createToolbarsMenu()
{
    toolbarsMenu = new QMenu(tr("Toolbars"), this);
    toolbarsMenu->setObjectName(QStringLiteral("toolbarsMenu"));
    toolbarsMenu->addAction(ui->actionMain_Tool_Bar);
    toolbarsMenu->addAction(ui->actionFonts_Tool_Bar);
    toolbarsMenu->addAction(ui->actionTools_Tool_Bar);
    toolbarsMenu->addAction(ui->actionForm_Fields);
    toolbarsMenu->addAction(ui->actionView_Tool_Bar);
    ui->menuView->addMenu(toolbarsMenu);
    ui->menuView->addSeparator();
    ui->menuView->addAction(ui->actionStatusbar);
}

// Builds the controls first, then the bars that hold them, then sets names and connections.
// Widgets made without a parent get one when addWidget() puts them on a bar. It must run before
// readSettings(), whose restoreState() needs the named bars.
void MainWindow::createToolBars()
{
    pageSpin = new QSpinBox;
    pageSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(pageSpin, &QSpinBox::valueChanged, this, &MainWindow::Spin_valueChanged);
    pageSpin->clearFocus();
    // A new spin box stands at 0 with the range 0 to 99. Narrowing it to 0 to 1 leaves the value
    // at 0, so the connection above does not fire.
    pageSpin->setMaximum(1);
    pageSpin->setMinimumWidth(40);
    pageCountLabel = new QLabel(QStringLiteral(" / 0"));

    m_recentFilesMenu = new QMenu(tr("Recent Files"));
    // One connection on the menu serves all its entries, since triggered carries the chosen
    // action. Entries can be replaced without connecting each one.
    connect(m_recentFilesMenu, &QMenu::triggered, this, &MainWindow::MenuOpen_triggered);

    fontCombo = new QtFontComboBox;
    connect(fontCombo, &QtFontComboBox::activatedFont, this, &MainWindow::textFamily);
    fontCombo->setToolTip(richTip(tr("Font family"), tr("Change the font family")));
    fontCombo->setFixedSize(220, 26);
    fontCombo->setMaxVisibleItems(10);
    fontCombo->refresh();
    fontCombo->setEditable(true);

    textModeCombo = new QComboBox;
    // The order matters: the index is passed to setTextMode() and is set from a shape's
    // renderMode. It follows the PDF text rendering modes, 0 fill, 1 stroke, 2 both and 3
    // invisible.
    textModeCombo->addItems({QStringLiteral("Full text"), QStringLiteral("Stroke text"),
                             QStringLiteral("Full and Stroke"), QStringLiteral("Invisible")});
    textModeCombo->setToolTip(richTip(tr("Text Mode"), tr("Change the text mode")));
    // activated is emitted for a user's choice only, so setCurrentIndex() from code does not come
    // back as a mode change.
    connect(textModeCombo, qOverload<int>(&QComboBox::activated), this, &MainWindow::textMode);

    // Both colour boxes report to the same slot, which reads the two current colours itself.
    strokeColorCombo = new QtColorComboBox(nullptr, nullptr, false);
    connect(strokeColorCombo, qOverload<const QColor&>(&QtColorComboBox::activated), this,
            &MainWindow::textColor);
    strokeColorCombo->setStandardColors();
    strokeColorCombo->setColorDialogEnabled(true);
    strokeColorCombo->setToolTip(richTip(tr("Font Stroke color"), tr("Change the font stroke color")));
    fontColorCombo = new QtColorComboBox(nullptr, nullptr, false);
    connect(fontColorCombo, qOverload<const QColor&>(&QtColorComboBox::activated), this,
            &MainWindow::textColor);
    fontColorCombo->setStandardColors();
    fontColorCombo->setColorDialogEnabled(true);
    fontColorCombo->setToolTip(richTip(tr("Font color"), tr("Change the font color")));
    strokeColorCombo->setFixedSize(45, 26);
    fontColorCombo->setFixedSize(45, 26);

    const QString larger = QStringLiteral(":/prefix1/icons/FormatFontLarger32.png");
    const QString smaller = QStringLiteral(":/prefix1/icons/FormatFontSmaller32.png");
    fontGrowAction = new QAction(QIcon(larger), tr("Font+"), this);
    fontGrowAction->setToolTip(richTip(tr("Grow font"), tr("Increase the font size"), larger));
    connect(fontGrowAction, &QAction::triggered, this, &MainWindow::font_zoom_in);
    fontShrinkAction = new QAction(QIcon(smaller), tr("Font-"), this);
    fontShrinkAction->setToolTip(richTip(tr("Shrink font"), tr("Reduce the font size"), smaller));
    connect(fontShrinkAction, &QAction::triggered, this, &MainWindow::font_zoom_out);
    italicAction = new QAction(QIcon(QStringLiteral(":/prefix1/msoffice/italic.png")), tr("Font Italic"), this);
    // A checkable action has already switched its state when triggered arrives, so the slot can
    // read isChecked() as the wanted value.
    italicAction->setCheckable(true);
    connect(italicAction, &QAction::triggered, this, &MainWindow::set_font_italic);
    boldAction = new QAction(QIcon(QStringLiteral(":/prefix1/msoffice/bold.png")), tr("Font Bold"), this);
    boldAction->setCheckable(true);
    connect(boldAction, &QAction::triggered, this, &MainWindow::set_font_bold);

    lineWidthSpin = new QDoubleSpinBox;
    // Keeps the width above zero. The spin box shows two decimals by default, so 0.01 is the
    // smallest step it can display.
    lineWidthSpin->setMinimum(0.01);
    lineWidthSpin->setSingleStep(0.1);
    // Set before the connection is made, so the starting width is not sent to the document as a
    // user's change.
    lineWidthSpin->setValue(0.3);
    connect(lineWidthSpin, &QDoubleSpinBox::valueChanged, this, &MainWindow::set_line_size);

    // Both calls insert before Save, so the File menu reads Recent Files, separator, Save.
    ui->menuFile->insertMenu(ui->actionSave, m_recentFilesMenu);
    ui->menuFile->insertSeparator(ui->actionSave);

    // Makes a bar owned by the window and adds it to the top area; the order of the calls is the
    // default order of the bars. The object name is what saveState() and restoreState() know a bar
    // by, so renaming one loses its saved place.
    auto makeBar = [this](const QString& title, const char* name) {
        QToolBar* bar = new QToolBar(title, this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };

    mainToolBar = makeBar(tr("Main"), "mainToolBar");
    mainToolBar->setAutoFillBackground(false);
    openButton = new QToolButton(mainToolBar);
    openButton->setIcon(QIcon(QStringLiteral(":/prefix1/msoffice/open.png")));
    openButton->setText(tr("Open"));
    openButton->setToolTip(ui->actionOpen->toolTip());
    openButton->setStatusTip(tr("Open a PDF or XPS file"));
    mainToolBar->addAction(ui->actionNew);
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
    zoomCombo = new QComboBox;
    viewToolBar->addWidget(zoomCombo);
    // Gives 24 entries, where index i stands for (i + 1) * 25 percent: index 0 is 25%, index 3 is
    // 100% and index 23 is 600%.
    for (int percent = 25; percent <= 600; percent += 25)
        zoomCombo->insertItem(zoomCombo->count(), QString::number(percent) + QLatin1Char('%'));
    // More than the 24 entries, so the list can open without scrolling.
    zoomCombo->setMaxVisibleItems(100);
    zoomCombo->setToolTip(tr("Zoom"));
    zoomCombo->setEditable(false);
    // Connected only after the list is filled, because inserting the first item moves the current
    // index from -1 to 0 and would call the slot.
    connect(zoomCombo, &QComboBox::currentIndexChanged, this, &MainWindow::zoom_currentIndexChanged);
    viewToolBar->addAction(ui->actionZoom_In);
    viewToolBar->setVisible(true);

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

    // Starts a second row, so the font, form field and find bars stand below the others by
    // default.
    addToolBarBreak(Qt::TopToolBarArea);
    fontsToolBar = makeBar(tr("Font Attributes"), "toolBar_font");
    fontsToolBar->addWidget(fontCombo);
    fontsToolBar->addAction(fontGrowAction);
    fontsToolBar->addAction(fontShrinkAction);
    fontsToolBar->addAction(boldAction);
    fontsToolBar->addAction(italicAction);
    fontsToolBar->addWidget(fontColorCombo);
    fontsToolBar->addWidget(strokeColorCombo);
    fontsToolBar->addWidget(lineWidthSpin);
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
    formFieldsBar->setVisible(true);

    searchEdit = new SearchLineEdit(nullptr);
    connect(searchEdit, &QLineEdit::returnPressed, this, &MainWindow::findReturnPressed);
    findToolBar = makeBar(tr("Find"), "findToolBar");
    searchEdit->setFixedWidth(140);
    searchEdit->setStyleSheet(QStringLiteral("QLineEdit {padding: 0 16px;} "));
    findToolBar->addWidget(searchEdit);

    // The Find bar is left out, as it holds only the text field and no icons.
    for (QToolBar* bar : {mainToolBar, toolsToolBar, fontsToolBar, formFieldsBar, viewToolBar})
        bar->setIconSize(QSize(22, 22));

    // The controls go by their members' names (found so by object name).
    pageSpin->setObjectName(QStringLiteral("pageSpin"));
    pageCountLabel->setObjectName(QStringLiteral("pageCountLabel"));
    fontCombo->setObjectName(QStringLiteral("fontCombo"));
    textModeCombo->setObjectName(QStringLiteral("textModeCombo"));
    strokeColorCombo->setObjectName(QStringLiteral("strokeColorCombo"));
    fontColorCombo->setObjectName(QStringLiteral("fontColorCombo"));
    fontGrowAction->setObjectName(QStringLiteral("fontGrowAction"));
    fontShrinkAction->setObjectName(QStringLiteral("fontShrinkAction"));
    italicAction->setObjectName(QStringLiteral("italicAction"));
    boldAction->setObjectName(QStringLiteral("boldAction"));
    lineWidthSpin->setObjectName(QStringLiteral("lineWidthSpin"));
    openButton->setObjectName(QStringLiteral("openButton"));
    zoomCombo->setObjectName(QStringLiteral("zoomCombo"));
    searchEdit->setObjectName(QStringLiteral("searchEdit"));

    // Splits the button: a click on its face runs the Open command, while the arrow beside it
    // drops down the recent files.
    openButton->setPopupMode(QToolButton::MenuButtonPopup);
    openButton->setMenu(m_recentFilesMenu);
    connect(openButton, &QToolButton::clicked, this, &MainWindow::on_actionOpen_triggered);
    updateRecentFilesMenu();

    // Bars can also be shown or hidden without their menu action, by the window's own context menu
    // or by restoreState(). These connections keep the checks right in those cases.
    connect(mainToolBar, &QToolBar::visibilityChanged, this, &MainWindow::main_visibilityChanged);
    connect(fontsToolBar, &QToolBar::visibilityChanged, this, &MainWindow::fonts_visibilityChanged);
    connect(toolsToolBar, &QToolBar::visibilityChanged, this, &MainWindow::tools_visibilityChanged);
    connect(formFieldsBar, &QToolBar::visibilityChanged, this, &MainWindow::forms_visibilityChanged);
    connect(viewToolBar, &QToolBar::visibilityChanged, this, &MainWindow::view_visibilityChanged);
}

// Offers the fonts of the model in the font box. A position in the box is not a model index, which
// is why setShapeFontFamily() looks the font up again by name.
void MainWindow::fillFontCombo()
{
    const int n = fontListSize(m_document->fontList());
    for (int i = 0; i < n; ++i)
        fontCombo->findOrAddFont(m_document->model()->fontName(i));
}

// ---- text formatting ---------------------------------------------------------

void MainWindow::set_line_size(double value)
{
    // valueChanged is also emitted when code sets the box, as set_font_bold() does; the guard
    // keeps such a value from being written back to the document.
    guarded(updatingControls, [&] { m_document->setLineWidth(value); });
}

// Takes the wanted state from the action, which has already switched when this runs.
void MainWindow::set_font_italic()
{
    guarded(updatingControls, [&] { m_document->setItalic(italicAction->isChecked()); });
}

void MainWindow::set_font_bold()
{
    guarded(updatingControls, [&] {
        m_document->setBold(boldAction->isChecked());
        // Bold is drawn with an outline: the mode, stroke and width shown
        // follow the object.
        const PdfShape shape = m_document->currentShape();
        // Has to follow setBold(), as the shape is read back to show what the document made of it.
        // The guard is still set, so filling the width box does not call set_line_size().
        textModeCombo->setCurrentIndex(shape.renderMode);
        strokeColorCombo->setCurrentColor(shape.strokeColor);
        lineWidthSpin->setValue(shape.lineWidth);
        // Every mode but 0 counts as stroked, so mode 2 enables the stroke colour and width while
        // mode 0 greys them out. textMode() uses the same test.
        const bool stroked = shape.renderMode != 0;
        strokeColorCombo->setEnabled(stroked);
        lineWidthSpin->setEnabled(stroked);
    });
}

// Passes a step of +1, not a size; the document works out the new size.
void MainWindow::font_zoom_in(bool)
{
    guarded(updatingControls, [&] { m_document->changeFontSize(1); });
}

void MainWindow::font_zoom_out(bool)
{
    guarded(updatingControls, [&] { m_document->changeFontSize(-1); });
}

// The colour passed in is ignored, because it does not tell which of the two boxes sent it. Both
// current colours go to the document each time, the unchanged one as it is shown.
void MainWindow::textColor(QColor)
{
    guarded(updatingControls, [&] {
        m_document->setTextColor(fontColorCombo->currentColor(), strokeColorCombo->currentColor());
    });
}

// The mode is the index chosen in the text mode box.
void MainWindow::textMode(int mode)
{
    guarded(updatingControls, [&] {
        m_document->setTextMode(mode);
        // Choosing a mode by hand ends Bold, which sets a mode of its own. setChecked() does not
        // emit triggered, so set_font_bold() is not run by this.
        boldAction->setChecked(false);
        strokeColorCombo->setEnabled(mode != 0);
        lineWidthSpin->setEnabled(mode != 0);
    });
}

// The name passed in is not used; setShapeFontFamily() reads the font box itself.
void MainWindow::textFamily(QString)
{
    if (!updatingControls)
        setShapeFontFamily();
}

// Gives the selected text the font named in the font box. The name is looked for in the model
// first; if missing, it is added from the program's font file or from a system family. The guard
// flag is handled by hand instead of through guarded(), since it must be cleared before the
// controls are refreshed at the end. Every return after it is set must clear it.
void MainWindow::setShapeFontFamily()
{
    if (updatingControls)
        return;
    updatingControls = true;
    // In any state but 2 no font is looked up or applied; only the undo and redo actions are
    // brought up to date.
    if (m_document->textSelectionState() != 2) {
        updatingControls = false;
        enabledUndoRedoActions();
        return;
    }
    const QString name = fontCombo->currentText();
    // -1 means the model does not have the font yet. A font that is already there is reused, not
    // added a second time.
    int index = m_document->model()->findFontByName(name);
    if (index == -1) {
        // Only the fourteen standard labels name files of the program's
        // fonts folder; any other name is a system family, found by the
        // system's font lookup, never taken as a path.
        const QString path = standardFontLabels().contains(name) ? standardFontFile(name, programDir)
                                                                 : QString();
        if (!path.isEmpty() && fileExists(path)) {
            index = m_document->model()->addFontFile(name, path);
        } else if (!standardFontLabels().contains(name)) {
            // The family is checked first because QFont quietly substitutes another font for an
            // unknown name, and the text would then get a font the user did not choose.
            if (QFontDatabase::families(QFontDatabase::Any).contains(name))
                index = m_document->model()->addQtFont(name, QFont(name));
            else
                index = -2;
        } else {
            // A standard label whose file is not found ends as an error, even if the system has a
            // family of that name.
            index = -2;
        }
        // -2 marks a name for which no source was found, apart from the -1 of a failed lookup, and
        // is the case that tells the user.
        if (index == -2) {
            m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
            m_messageBox.setText(QStringLiteral("Error loading font : \n") + name);
            m_messageBox.exec();
            // Cleared only after the message is closed: exec() runs its own event loop, and
            // control signals that arrive meanwhile are still ignored.
            updatingControls = false;
            return;
        }
    }
    // A font that was found but could not be added leaves a negative index. The text then keeps
    // its font, without a message.
    if (index < 0) {
        updatingControls = false;
        enabledUndoRedoActions();
        return;
    }
    m_document->setShapeFont(index);
    updatingControls = false;
    // The shape is read again after the change and shown with the flag already clear.
    currentShapeChanged(m_document->currentShape());
    enabledUndoRedoActions();
}

// ---- tool bar visibility and thumbnail size --------------------------------------

void MainWindow::on_actionMain_Tool_Bar_triggered(bool)
{
    // Showing or hiding the bar emits visibilityChanged, which sets the same check again. As the
    // check does not change, the exchange ends there.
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

// This bar and the View bar have no "Show" key of their own in the settings; their visibility
// comes back through the saved window layout alone.
void MainWindow::on_actionForm_Fields_triggered(bool)
{
    formFieldsBar->setVisible(ui->actionForm_Fields->isChecked());
}

void MainWindow::on_actionView_Tool_Bar_triggered(bool)
{
    viewToolBar->setVisible(ui->actionView_Tool_Bar->isChecked());
}

// Follows the bar, whoever showed or hid it. setChecked() does not emit triggered, so the slot
// that sets the visibility is not called back.
void MainWindow::main_visibilityChanged(bool visible)
{
    ui->actionMain_Tool_Bar->setChecked(visible);
}

void MainWindow::fonts_visibilityChanged(bool visible)
{
    ui->actionFonts_Tool_Bar->setChecked(visible);
}

void MainWindow::tools_visibilityChanged(bool visible)
{
    ui->actionTools_Tool_Bar->setChecked(visible);
}

void MainWindow::forms_visibilityChanged(bool visible)
{
    ui->actionForm_Fields->setChecked(visible);
}

void MainWindow::view_visibilityChanged(bool visible)
{
    ui->actionView_Tool_Bar->setChecked(visible);
}

// The result of enlargeItems() decides whether Enlarge stays available. After a step up there is
// room to go down again, so Reduce is switched on in any case.
void MainWindow::on_actionEnlarge_Size_triggered(bool)
{
    setActionOn(ui->actionEnlarge_Size, m_thumbnails->enlargeItems());
    setActionOn(ui->actionReduce_Size, true);
}

// Mirror of the enlarge command: the result of reduceItems() switches Reduce, and Enlarge becomes
// available again.
void MainWindow::on_actionReduce_Size_triggered(bool)
{
    setActionOn(ui->actionReduce_Size, m_thumbnails->reduceItems());
    setActionOn(ui->actionEnlarge_Size, true);
}
