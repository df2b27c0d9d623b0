// The enabled state of the main window's actions (the edit, font, document
// and undo groups, the actions that need pages or wait for a load), and the
// small Help and File commands.

#include "AboutDialog.h"
#include "Document.h"
#include "MainWindow.h"
#include "QThumbnailsList.h"
#include "QtColorComboBox.h"
#include "QtFontComboBox.h"
#include "SearchFormTab.h"
#include "SearchLineEdit.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QSpinBox>

// Decides which of the window's actions can be used at a given moment. The menu actions are
// switched on through setActionOn, which turns a wanted "on" into "off" when no document is
// active, when a load runs, or when the action is in `unbuilt`. enabledDocActions sets
// `documentActive` and setLoadRunning sets `loadRunning`, each before it switches anything,
// because setActionOn reads both. refreshPageActions narrows the result by page count, current
// page, zoom entry and thumbnail size, so it must run again after one of these changes.
QStringList MainWindow::unbuiltActions()
{
    return {
        QStringLiteral("actionGoto_Page"),
        QStringLiteral("actionNew_PDF_from_Web"),
        QStringLiteral("actionTextInspector"),
        QStringLiteral("actionFormFields"),
    };
}

// Only a request to switch on is checked; switching off always goes through. A null action is
// ignored.
void MainWindow::setActionOn(QAction* action, bool on)
{
    if (!action)
        return;
    // Without a document shown nothing of the document menus runs; while a
    // load runs the page structure and search wait for it.
    if (on && !documentActive && documentMenuActions().contains(action))
        on = false;
    // A request refused during a load is not remembered. The actions come back when
    // setLoadRunning(false) runs refreshPageActions.
    if (on && loadRunning && loadSensitiveActions().contains(action))
        on = false;
    action->setEnabled(on && !unbuilt.contains(action));
}

// Collects the end entries of the five document menus, submenus included; an entry that opens a
// submenu is not itself in the list. The menus are walked afresh at each call.
QList<QAction*> MainWindow::documentMenuActions() const
{
    QList<QAction*> found;
    // The walk calls itself for submenus, which needs a named std::function; an `auto` lambda
    // cannot refer to itself.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator())
                found << a;
        }
    };
    for (QMenu* m : {ui->menuDocument, ui->menuComments, ui->menuView, ui->menuExport_to, ui->menuForms})
        walk(m);
    // The tool bars' own switches stay usable.
    for (QAction* a : {ui->actionMain_Tool_Bar, ui->actionFonts_Tool_Bar, ui->actionTools_Tool_Bar,
                       ui->actionForm_Fields, ui->actionView_Tool_Bar, ui->actionStatusbar})
        found.removeAll(a);
    return found;
}

// An action added here must also be in the list of refreshPageActions, or the end of a load would
// not switch it on again.
QList<QAction*> MainWindow::loadSensitiveActions() const
{
    return {ui->actionDelete_Page,   ui->actionInsert_Page,  ui->actionMove_Pages,
            ui->actionRotate_Pages,  ui->actionPage_layout,  ui->actionImport_Page_s,
            ui->actionExport_Page_s, ui->actionFind,         ui->actionFind_Next,
            ui->actionEnlarge_Size,  ui->actionReduce_Size};
}

// Save and Print go on whatever `on` says; only the five actions that work on a selection follow
// it.
void MainWindow::enabledEditActions(bool on)
{
    setActionOn(ui->actionSave, true);
    setActionOn(ui->actionPrint, true);
    for (QAction* a : {ui->actionCut, ui->actionCopy, ui->actionDelete, ui->actionSend_to_Back,
                       ui->actionBring_To_Front})
        setActionOn(a, on);
}

void MainWindow::enabledFontActions(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{textModeCombo, fontCombo, fontColorCombo,
                                                      strokeColorCombo, lineWidthSpin})
        w->setEnabled(on);
    for (QAction* a : {fontGrowAction, fontShrinkAction, boldAction, italicAction})
        a->setEnabled(on);
    // The check marks show the style of the selected text, so they must not linger once no text is
    // selected.
    if (!on) {
        boldAction->setChecked(false);
        italicAction->setChecked(false);
    }
}

void MainWindow::enabledUndoRedoActions()
{
    setActionOn(ui->actionRedo, m_document && m_document->canRedo());
    setActionOn(ui->actionUndo, m_document && m_document->canUndo());
}

void MainWindow::enabledDocActions(bool on)
{
    // Set before any switching, since setActionOn refuses the document menus' actions while this
    // is false.
    documentActive = on;
    for (QMenu* m : {ui->menuDocument, ui->menuComments, ui->menuView, ui->menuExport_to, ui->menuForms})
        m->setEnabled(on);
    for (QAction* a : {ui->actionSave, ui->actionSave_As, ui->actionProperties, ui->actionClose,
                       ui->actionSelect_All})
        setActionOn(a, on);
    // A disabled menu leaves its actions live for tool buttons and
    // shortcuts: switch the actions themselves.
    if (!on) {
        for (QAction* a : documentMenuActions())
            a->setEnabled(false);
        for (QAction* a : {ui->actionCut, ui->actionCopy, ui->actionPaste, ui->actionDelete,
                           ui->actionSend_to_Back, ui->actionBring_To_Front, ui->actionUndo,
                           ui->actionRedo, ui->actionPrint})
            a->setEnabled(false);
        enabledFontActions(false);
    } else {
        // The menus' actions all go on first and refreshPageActions then takes some back. In the
        // opposite order this loop would switch Next Page on again on the last page.
        for (QAction* a : documentMenuActions())
            setActionOn(a, true);
        refreshPageActions();
    }
}

void MainWindow::refreshPageActions()
{
    const int count = m_document->pageCount();
    const int current = m_document->currentPageIndex();
    const bool hasPage = documentActive && count > 0;
    // With 3 pages, index 0 leaves only Next and Last on, and index 2 only First and Previous. A
    // single page turns all four off, and so does an index of -1.
    setActionOn(ui->actionFirst_Page, hasPage && current > 0);
    setActionOn(ui->actionPrevious_Page, hasPage && current > 0);
    setActionOn(ui->actionNext_Page, hasPage && current >= 0 && current != count - 1);
    setActionOn(ui->actionLast_Page, hasPage && current >= 0 && current != count - 1);
    pageSpin->setEnabled(hasPage);

    // Without a page nothing that works on a page may run, shortcuts
    // included (a disabled action ignores its shortcut).
    for (QAction* a : {ui->actionZoom_In, ui->actionZoom_Out, ui->actionActual_Size, ui->actionGoto_Page,
                       ui->actionDelete_Page, ui->actionMove_Pages, ui->actionRotate_Pages,
                       ui->actionPage_layout, ui->actionExport_Page_s, ui->actionImport_Page_s,
                       ui->actionInsert_Page, ui->actionSave_As_Image, ui->actionPrint,
                       ui->actionAdd_Text, ui->actionAdd_Image, ui->actionAdd_Formatted_Text,
                       ui->actionAdd_Link, ui->actionAdd_Form_field, ui->actionAdd_Check_box,
                       ui->actionAdd_Radio, ui->actionAdd_Combo_box, ui->actionAdd_List_box,
                       ui->actionAddButton, ui->actionSignature_Field, ui->actionAdd_Sticky_Note,
                       ui->actionHighlight_Text, ui->actionStrikeOut, ui->actionUnderline,
                       ui->actionSelect_All, ui->actionPaste, ui->actionFind, ui->actionFind_Next,
                       ui->actionEnlarge_Size, ui->actionReduce_Size, ui->actionLock_Fields,
                       ui->actionEdit_Text, ui->actionEdit_Document, ui->actionSelect_Text,
                       ui->actionHighlight_Fields})
        setActionOn(a, hasPage);
    // Must follow the loop, which has just switched Actual Size on; entry 3 of the zoom list takes
    // it back.
    if (hasPage)
        setActionOn(ui->actionActual_Size, zoomCombo->currentIndex() != 3);
    zoomCombo->setEnabled(hasPage);
    // The strip's own limits.
    if (hasPage && m_thumbnails->cellSize >= 350)
        setActionOn(ui->actionEnlarge_Size, false);
    // At 60 or less Reduce goes off, at 350 or more Enlarge does. In between both keep what the
    // loop gave them, which is off during a load.
    if (hasPage && m_thumbnails->cellSize <= 60)
        setActionOn(ui->actionReduce_Size, false);
    // These are widgets, not actions, so setActionOn's load check does not reach them and the flag
    // is tested here.
    searchEdit->setEnabled(hasPage && !loadRunning);
    m_searchTab->setEnabled(hasPage && !loadRunning);
    enabledUndoRedoActions();
}

void MainWindow::setLoadRunning(bool running)
{
    // The flag goes first because refreshPageActions, called last, reads it to hold back or
    // release the actions that wait for a load.
    loadRunning = running;
    m_document->setLoaderActive(running);
    m_thumbnails->setLoadRunning(running);
    refreshPageActions();
}

void MainWindow::on_actionExit_triggered(bool)
{
    // close() sends a close event, which can still be refused, so Exit does not force the window
    // shut.
    close();
}

void MainWindow::on_actionAbout_Quillmark_triggered(bool)
{
    AboutDialog box(nullptr);
    box.exec();
}
