// The main window's side of editing: the editing modes, the one-shot
// insertion tools, the Edit commands (undo, redo, clipboard, select all,
// delete, restacking), the font tool bar following the current object, the
// keyboard (Escape, Ctrl), the image placed with the Image tool and the
// form-field properties dialog the pages hand a control's record to.

#include "DocPage.h"
#include "Document.h"
#include "FormDialogProp.h"
#include "MainWindow.h"
#include "ProductInfo.h"
#include "QThumbnailsList.h"
#include "QtColorComboBox.h"
#include "QtFontComboBox.h"
#include "ScrollArea.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainterPath>
#include <QStatusBar>
#include <QToolButton>

// ---- editing modes ----------------------------------------------------------

void MainWindow::setModeChecks(QAction* checked)
{
    // The four modes behave as one exclusive group: the chosen action is checked and the other
    // three are cleared. Clicking the mode already in force would toggle its mark off; setting it
    // here puts the mark back.
    for (QAction* a : {ui->actionLock_Fields, ui->actionEdit_Text, ui->actionEdit_Document,
                       ui->actionSelect_Text}) {
        // setChecked has no effect on an action that is not checkable, so this comes first.
        a->setCheckable(true);
        a->setChecked(a == checked);
    }
}

// Each mode is a combination of three document flags, and each handler sets all three so that
// nothing is left over from the mode before. Here only the field lock is on.
void MainWindow::on_actionLock_Fields_triggered(bool)
{
    m_document->setSelectTextMode(false);
    m_document->setLockFields(true);
    m_document->setEditTextMode(false);
    setModeChecks(ui->actionLock_Fields);
}

// Only text editing is on; the fields are unlocked.
void MainWindow::on_actionEdit_Text_triggered(bool)
{
    m_document->setSelectTextMode(false);
    m_document->setLockFields(false);
    m_document->setEditTextMode(true);
    setModeChecks(ui->actionEdit_Text);
}

// The plain editing mode: all three flags are off.
void MainWindow::on_actionEdit_Document_triggered(bool)
{
    m_document->setSelectTextMode(false);
    m_document->setLockFields(false);
    m_document->setEditTextMode(false);
    setModeChecks(ui->actionEdit_Document);
}

// The one mode with two flags on: fields are locked while text is being selected.
void MainWindow::on_actionSelect_Text_triggered(bool)
{
    m_document->setLockFields(true);
    m_document->setSelectTextMode(true);
    m_document->setEditTextMode(false);
    setModeChecks(ui->actionSelect_Text);
}

// ---- insertion tools ----------------------------------------------------------

void MainWindow::clearTools()
{
    m_document->clearTool();
}

// Arms a tool on every page; without pages there is nothing to arm.
static void armTool(Document* document, int id)
{
    // The tool stays armed until clearTools runs, which happens after an image placement, on a
    // change of the current shape, or on Escape.
    if (document && document->pageCount() > 0)
        document->setTool(id);
}

// The ids 1 to 14 must stay distinct, and 0 cannot be used for a tool: keyPressEvent reads 0 as
// "no tool armed".
void MainWindow::on_actionAdd_Text_triggered(bool) { armTool(m_document, 1); }
void MainWindow::on_actionAdd_Image_triggered(bool) { armTool(m_document, 2); }
void MainWindow::on_actionAdd_Check_box_triggered(bool) { armTool(m_document, 3); }
void MainWindow::on_actionAdd_Radio_triggered(bool) { armTool(m_document, 4); }
void MainWindow::on_actionAdd_Combo_box_triggered(bool) { armTool(m_document, 5); }
void MainWindow::on_actionAdd_List_box_triggered(bool) { armTool(m_document, 6); }
void MainWindow::on_actionAdd_Form_field_triggered(bool) { armTool(m_document, 7); }
void MainWindow::on_actionAddButton_triggered(bool) { armTool(m_document, 8); }
void MainWindow::on_actionSignature_Field_triggered(bool) { armTool(m_document, 9); }
void MainWindow::on_actionAdd_Link_triggered(bool) { armTool(m_document, 10); }
void MainWindow::on_actionAdd_Sticky_Note_triggered(bool) { armTool(m_document, 11); }
void MainWindow::on_actionHighlight_Text_triggered(bool) { armTool(m_document, 12); }
void MainWindow::on_actionStrikeOut_triggered(bool) { armTool(m_document, 13); }
void MainWindow::on_actionUnderline_triggered(bool) { armTool(m_document, 14); }

// The caller's record is changed in place and nothing is returned, so a caller that needs to know
// whether something changed must compare with a copy taken beforehand.
void MainWindow::editFormProperties(pdf_field_prop_t& record, const QVector<QString>& otherFieldNames)
{
    // The dialog edits a copy; closing it in any way keeps what was
    // changed (it has nothing to cancel).
    FormDialogProp dialog;
    dialog.setProperties(record);
    dialog.setFieldNames(otherFieldNames);
    execDialog(&dialog);
    record = dialog.properties();
}

// ---- edit commands -------------------------------------------------------------

void MainWindow::on_actionUndo_triggered(bool)
{
    if (m_document)
        m_document->undo();
    // A step moves between the two histories, so both actions are looked at again: undoing the
    // only step turns Undo off and Redo on.
    enabledUndoRedoActions();
}

void MainWindow::on_actionRedo_triggered(bool)
{
    if (m_document)
        m_document->redo();
    enabledUndoRedoActions();
}

void MainWindow::on_actionDelete_triggered(bool)
{
    if (m_document)
        m_document->deleteSelectedShapes();
}

void MainWindow::on_actionBring_To_Front_triggered(bool)
{
    if (m_document)
        m_document->bringToFront();
}

void MainWindow::on_actionSend_to_Back_triggered(bool)
{
    if (m_document)
        m_document->sendToBack();
}

void MainWindow::on_actionSelect_All_triggered(bool)
{
    // There may be no current page, and a page the loader has not yet handed over has `loaded`
    // false; in both cases the command does nothing. Copy follows the same rule.
    DocPage* p = m_document ? m_document->page(m_document->currentPageIndex()) : nullptr;
    if (p && p->model().loaded)
        p->selectAllShapes();
}

void MainWindow::on_actionCopy_triggered(bool)
{
    DocPage* p = m_document ? m_document->page(m_document->currentPageIndex()) : nullptr;
    if (p && p->model().loaded)
        p->copyToClipboard();
}

void MainWindow::on_actionCut_triggered(bool)
{
    // The object clipboard only; the system clipboard keeps what it holds.
    if (m_document && m_document->pageCount() > 0)
        m_document->CutToClipboard();
}

void MainWindow::on_actionPaste_triggered(bool)
{
    // When Paste comes from a shortcut, Ctrl may still be held; its special mode is dropped before
    // objects are inserted.
    setDocumentModes(false);
    if (m_document && m_document->pageCount() > 0)
        m_document->isPasteFromClipboard();
}

void MainWindow::on_actionHighlight_Fields_triggered(bool on)
{
    if (!m_document)
        return;
    // The message is only a notice: once it is closed, highlighting is still switched on, with or
    // without fields.
    if (on && !m_document->hasFormFields()) {
        m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        m_messageBox.setText(tr("This document does not contain any form fields."));
        m_messageBox.exec();
    }
    // The menu action, the button and the document must agree, whichever of them started the
    // change. setChecked does not emit triggered(), so this slot does not call itself again.
    ui->actionHighlight_Fields->setChecked(on);
    highlightFieldsButton->setChecked(on);
    m_document->setHighlightFields(on);
}

// ---- following the selection -----------------------------------------------------

void MainWindow::IsSelectedText()
{
    // The order matters: this call also switches Copy off, and the next line brings it back as the
    // one edit command for selected text.
    enabledEditActions(false);
    setActionOn(ui->actionCopy, true);
}

void MainWindow::IsUnSelected()
{
    enabledFontActions(false);
    enabledEditActions(false);
}

// Brings the edit actions, the font tool bar and the thumbnail in line with the current object. A
// shape of type None leaves the edit actions as they are; IsUnSelected is what switches them off.
void MainWindow::currentShapeChanged(const PdfShape& shape)
{
    if (updatingControls)
        return;
    // Filling the combos and the spin box below can emit their change signals. While this flag is
    // set, this method and needReloadDoc return at once, so showing a value is not taken for an
    // edit. There must be no early return before the flag is cleared at the end.
    updatingControls = true;
    // Selecting changes nothing in the document: `modified` is left to the
    // real changes (Document::contentChanged).
    if (shape.type != PdfShape::None)
        enabledEditActions(true);
    if (shape.type == PdfShape::Text) {
        enabledFontActions(true);
        fontColorCombo->setCurrentColor(shape.fillColor);
        fontCombo->setCurrentFont(m_document->model()->fontName(shape.fontIndex));
        // Only the low two bits pick the entry, so modes 4 to 7 show as 0 to 3: mode 6 gives entry
        // 2, and mode 4 gives entry 0.
        textModeCombo->setCurrentIndex(shape.renderMode & 3);
        strokeColorCombo->setCurrentColor(shape.strokeColor);
        boldAction->setChecked(shape.bold);
        italicAction->setChecked(shape.italic);
        lineWidthSpin->setValue(shape.lineWidth);
        // Entry 0 uses neither stroke colour nor line width. This has to come after
        // enabledFontActions(true), which has just enabled both controls.
        if ((shape.renderMode & 3) == 0) {
            strokeColorCombo->setEnabled(false);
            lineWidthSpin->setEnabled(false);
        }
    } else {
        enabledFontActions(false);
    }
    enabledUndoRedoActions();
    // A tool serves once: when the current object changes, it is disarmed on the pages.
    clearTools();
    const int i = m_document->currentPageIndex();
    m_thumbnails->refreshPage(i);
    m_thumbnails->setCurrentPage(i);
    updatingControls = false;
}

void MainWindow::showMessage(const QString& text)
{
    QMessageBox box;
    box.setWindowTitle(tr("Quillmark"));
    box.setText(text);
    box.exec();
}

// Takes page indexes from 0 and shows page numbers from 1, so the list 0, 4 reads "1, 5". At least
// one list should hold a page, since with both empty the box has no text.
void MainWindow::pagesKeptWhole(const QList<int>& keptWhole, const QList<int>& cutShort)
{
    const auto numbers = [](const QList<int>& pages) {
        QStringList list;
        for (int i : pages)
            list << QString::number(i + 1);
        return list.join(QLatin1String(", "));
    };
    QString text;
    if (!keptWhole.isEmpty())
        text = tr("Pages kept whole: %1.\nThese pages hold more than this program edits object by object. "
                  "They are shown and saved whole, as the file has them, and cannot be edited object by object.")
                   .arg(numbers(keptWhole));
    // The two parts are independent; the blank line goes in only when both are shown.
    if (!cutShort.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1String("\n\n");
        text += tr("Pages cut short: %1.\nThese pages hold more than this program can load, and they could not be "
                   "kept whole: what lies past the limit is not shown and is left out of a save.")
                    .arg(numbers(cutShort));
    }
    // open() returns at once, so the box must outlive this method: it is made on the heap and
    // deletes itself when closed. showMessage, by contrast, waits in exec().
    auto* box = new QMessageBox(QMessageBox::Information, tr("Quillmark"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The status bar shows a single line, so line breaks become spaces. The note goes away by itself
// after 6000 ms, and nothing waits for it.
void MainWindow::showNote(const QString& text)
{
    constexpr int kNoteMs = 6000;
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    statusBar()->showMessage(line, kNoteMs);
}

// ---- image placement ----------------------------------------------------------------

void MainWindow::new_control(const PdfShape::Type& type, const QPoint& pos)
{
    if (type != PdfShape::Image)
        return;
    // Without a prompt, or when it is cancelled, the name is empty: nothing is placed, but the
    // steps at the end still run.
    const QString fileName = m_imageFilePrompt ? m_imageFilePrompt(m_settings.openImagePath) : QString();
    if (!fileName.isEmpty()) {
        // Remembered before the image is loaded, so the next prompt starts from this path even if
        // the load fails.
        m_settings.openImagePath = fileName;
        QImage image;
        if (image.load(fileName)) {
            // The picture's top-left corner goes to the click, and it shows
            // at its own pixel size, so its proportions are its own (the
            // picture fills the box it is given). Both are screen pixels:
            // the page holds them in page units (screen pixels / zoom), as
            // typed text and pasted objects are held.
            const double z = m_document->zoom() > 0 ? m_document->zoom() : 1.0;
            // At zoom 2, a click at (200, 100) with a picture of 400 x 300 pixels gives a box at
            // (100, 50) of 200 x 150 page units.
            const QRectF rect(pos.x() / z, pos.y() / z, image.width() / z, image.height() / z);
            DocPage* page = m_document->page(m_document->currentPageIndex());
            // Must be read before addImage. With 5 objects on the page the new one gets index 5,
            // and a count of exactly 6 afterwards shows that it was added; otherwise no undo step
            // is recorded.
            const qsizetype before = page ? page->model().shapes.size() : 0;
            ImageRun run;
            run.rect = rect;
            run.image = image;
            m_document->model()->addImage(run, -1, true);
            if (page)
                page->setZoom(z, false);
            // The builder records no undo step: the placement, the page's
            // new last object, is recorded here, and the window marks the change.
            if (page && page->model().shapes.size() == before + 1)
                page->recordPlacedObject(int(before));
            enabledUndoRedoActions();
            m_modified = true;
        } else {
            m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
            m_messageBox.setText(tr("ERORR Load Image !"));
            m_messageBox.exec();
        }
    }
    // Reached after a placement, a cancelled prompt and a failed load alike, so the Image tool
    // does not stay armed.
    PageChange();
    clearTools();
}

// ---- keyboard ------------------------------------------------------------------------

void MainWindow::setDocumentModes(bool ctrlHeld)
{
    // The document and the scroll area follow the Ctrl state together. The thumbnail strip's keys
    // are cleared in both cases, even when Ctrl goes down.
    m_document->setCtrlHeld(ctrlHeld);
    scrollArea->setWheelForward(ctrlHeld);
    m_thumbnails->clearControlKeys();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape: {
        setDocumentModes(false);
        // Escape disarms a tool only if the current page has one; the Ctrl state is dropped either
        // way.
        DocPage* p = m_document->page(m_document->currentPageIndex());
        if (p && p->tool() != 0)
            clearTools();
        break;
    }
    case Qt::Key_Control:
        setDocumentModes(true);
        break;
    default:
        // Any other key ends the Ctrl mode, even with Ctrl still held, so a key combination does
        // not leave it on.
        setDocumentModes(false);
        break;
    }
    // Must come after the switch, since each branch goes through setDocumentModes, which clears
    // the strip's keys.
    m_thumbnails->setControlKey(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    // The release of any key ends the mode, not just that of Ctrl.
    setDocumentModes(false);
}

void MainWindow::leaveEvent(QEvent* event)
{
    QMainWindow::leaveEvent(event);
    // Once the pointer has left, the release of Ctrl may go to another window and not arrive here,
    // so the mode is ended now.
    setDocumentModes(false);
}
