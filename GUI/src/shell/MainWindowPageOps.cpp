// The Document menu's page operations (page layout, move, rotate, delete,
// insert blank pages, insert pages from another PDF, extract pages) and the
// Document Properties command. Each runs its dialog (created without a
// parent, deleted afterwards) through execDialog, then acts on the
// document. Every change of the page set or of the properties marks the
// document modified. Page operations are not undone themselves; the edits
// made before them stay undoable on the pages they were made on (only a
// deleted page's edits go with it).
//
// The page loop must not run while pages move: it hands its objects over
// by page index. Before a page set changes, the window lets a running loop
// finish (taking no user input meanwhile), as a save does, so no page of
// the open document is left empty.

#include "Document.h"
#include "DocumentSave.h"
#include "QAttachment.h"
#include "QBookmarksTree.h"
#include "DialogDeletePages.h"
#include "DialogRotatePage.h"
#include "ExportPageDialog.h"
#include "FileSettingsDialog.h"
#include "ImportPageDialog.h"
#include "MainWindow.h"
#include "MovePagesDlg.h"
#include "NewPageDialog.h"
#include "PageLayoutDialog.h"
#include "ProductInfo.h"
#include "QPDFParser.h"
#include "QThumbnailsList.h"
#include "ScrollArea.h"
#include "SearchFormTab.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>

#include <algorithm>

int MainWindow::execDialog(QDialog* dialog)
{
    return m_runDialog ? m_runDialog(dialog) : dialog->exec();
}

void MainWindow::showPlainMessage(const QString& text)
{
    m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
    m_messageBox.setTextFormat(Qt::PlainText);  // file names are shown as typed
    m_messageBox.setText(text);
    m_messageBox.exec();
}

bool MainWindow::settlePages()
{
    finishLoading();
    if (m_document->pagesSettled())
        return true;
    showPlainMessage(tr("The pages are still being loaded. Try again when the document is loaded."));
    return false;
}

// ---- page layout ------------------------------------------------------------------

void MainWindow::on_actionPage_layout_triggered(bool)
{
    if (m_document->pageCount() == 0)
        return;
    PageLayoutDialog dialog(nullptr);
    double width = 0;
    double height = 0;
    float box[4] = {0, 0, 0, 0};
    m_document->currentPageLayout(&width, &height, box);
    dialog.setLayout(width, height, box, m_document->pageCount());
    if (execDialog(&dialog) != QDialog::Accepted || !settlePages())
        return;
    const bool current = dialog.getLayout(width, height, box);
    int from = 0;
    int to = 0;
    dialog.getPageRange(from, to);
    if (current) {
        from = m_document->currentPageIndex() + 1;
        to = from;
    }
    for (int i = from - 1; i <= to - 1; ++i)
        m_document->setPageLayout(width, height, box[0], box[1], box[2], box[3], false, i);
    m_document->layoutPages(false);
    m_modified = true;
}

// ---- moving and rotating ------------------------------------------------------------

void MainWindow::afterPagesTurnedOrMoved()
{
    enabledUndoRedoActions();
    m_thumbnails->resetThumbnails();  // every slot shows another page now
    on_actionActual_Size_triggered(false);
    scrollArea->scrollToWidgetTop();
    m_modified = true;
    PageChange();
}

void MainWindow::on_actionMove_Pages_triggered(bool)
{
    if (m_document->pageCount() == 0)
        return;
    MovePagesDlg dialog(nullptr);
    dialog.setPages(m_document->currentPageIndex() + 1, m_document->pageCount());
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    int from = 0;
    int to = 0;
    int destination = 0;
    dialog.getValues(&from, &to, &destination);
    if (from == -1) {
        from = m_document->currentPageIndex() + 1;
        to = from;
    }
    if (from == to && from == destination) {
        showPlainMessage(tr("This operation has no effect "));
        return;
    }
    if (!settlePages() || m_document->movePageRange(from, to, destination) != 0)
        return;
    m_searchTab->clearResults();  // hits name pages by their index
    afterPagesTurnedOrMoved();
}

void MainWindow::on_actionRotate_Pages_triggered(bool)
{
    if (m_document->pageCount() == 0)
        return;
    DialogRotatePage dialog(nullptr);
    dialog.setPages(m_document->currentPageIndex() + 1, m_document->pageCount());
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    int from = 0;
    int to = 0;
    const int direction = dialog.getValues(from, to);
    if (from == -1) {
        from = m_document->currentPageIndex() + 1;
        to = from;
    }
    if (!settlePages())
        return;
    m_document->model()->setResolution(72);
    m_searchTab->clearResults();  // hits name places on the pages as they stood
    m_document->rotatePages(from - 1, to - 1, direction);
    afterPagesTurnedOrMoved();
}

// ---- deleting -------------------------------------------------------------------------

QList<int> MainWindow::selectedPageIndexes() const
{
    // The pages selected in the thumbnail strip and the current page,
    // ascending; the strip's slots stand for the document's pages one by one.
    QList<int> pages;
    m_thumbnails->selectedPages(&pages);
    const int current = m_document->currentPageIndex();
    if (current >= 0 && !pages.contains(current)) {
        pages.insert(std::lower_bound(pages.begin(), pages.end(), current), current);
    }
    pages.removeIf([this](int i) { return i < 0 || i >= m_document->pageCount(); });
    return pages;
}

void MainWindow::on_actionDelete_Page_triggered(bool)
{
    if (m_document->pageCount() == 0)
        return;
    const QList<int> selected = selectedPageIndexes();
    DialogDeletePages dialog(nullptr);
    dialog.setPages(m_document->currentPageIndex() + 1, m_document->pageCount(), selected);
    if (execDialog(&dialog) != QDialog::Accepted || !settlePages())
        return;
    int from = 0;
    int to = 0;
    dialog.getPageRange(&from, &to);
    const int before = m_document->pageCount();
    if (from == -1) {
        from = m_document->currentPageIndex() + 1;
        to = from;
    }
    // A document keeps at least one page: a PDF file without one cannot be
    // written, and the window would be left with nothing to show.
    const bool all = from == -2 ? selected.size() >= before : from <= 1 && to >= before;
    if (all) {
        showPlainMessage(tr("A document must keep at least one page: the pages cannot all be deleted."));
        return;
    }
    m_searchTab->clearResults();  // hits name pages by their index
    if (from == -2) {
        m_document->deletePages(selected);
        m_thumbnails->removePages(selected);
    } else {
        m_document->deletePageRange(from - 1, to - 1);
        m_thumbnails->removeRange(from - 1, to - 1);
    }
    if (m_document->pageCount() != before) {
        m_modified = true;
        enabledUndoRedoActions();
    }
    PageChange();
}

// ---- inserting ---------------------------------------------------------------------------

void MainWindow::on_actionInsert_Page_triggered(bool)
{
    NewPageDialog dialog(nullptr);
    dialog.setWindowTitle(tr("Insert a blank page "));
    if (execDialog(&dialog) != QDialog::Accepted) {
        PageChange();
        return;
    }
    int position = 2;
    int width = 0;
    int height = 0;
    int count = 0;
    QRect contents;
    dialog.getValues(position, width, height, contents, count);
    if (!settlePages())
        return;
    m_searchTab->clearResults();  // hits name pages by their index
    const int current = m_document->currentPageIndex();
    int index = m_document->pageCount();
    if (position == 1)
        index = std::max(current, 0);
    else if (position == 2)
        index = current + 1;
    else if (position == 3)
        index = 0;
    m_document->model()->insertBlankPages(count, double(width), double(height), float(contents.left()),
                                          float(contents.top()), float(contents.right() + 1 - contents.left()),
                                          float(contents.bottom() + 1 - contents.top()), index);
    for (int i = 0; i < count; ++i)
        m_thumbnails->insertImage(index, true);
    m_document->layoutPages(true);
    if (m_document->currentPageIndex() < 0)
        m_document->gotoPage(0);
    enabledDocActions(true);
    m_modified = true;
    enabledUndoRedoActions();
    PageChange();
}

void MainWindow::on_actionImport_Page_s_triggered(bool)
{
    ImportPageDialog dialog(nullptr);
    if (execDialog(&dialog) != QDialog::Accepted || !settlePages())
        return;
    int from = 1;
    int to = 1;
    int position = 2;
    dialog.getValues(&from, &to, &position);
    const QString fileName = dialog.fileName;
    const int current = m_document->currentPageIndex();
    int insertAfter = m_document->pageCount() - 1;
    if (position == 1)
        insertAfter = current - 1;
    else if (position == 2)
        insertAfter = current;
    else if (position == 3)
        insertAfter = -1;

    const bool wasUpdating = updatingControls;
    updatingControls = true;
    const int before = m_document->pageCount();
    auto* importer = new QPDFParser(nullptr, m_attachmentSerial);
    importer->setDocument(m_document->model());
    importer->programDir = programDir;
    // File attachments on the imported pages join the Attachment tab, as on open.
    importer->attachmentsPanel = m_attachments;
    const int result = importer->importPages(fileName, QString(), from > 0 ? from - 1 : from, to, insertAfter);
    m_attachmentSerial = importer->attachmentNumber;
    delete importer;
    updatingControls = wasUpdating;
    if (result != 0) {
        showPlainMessage(tr("Error import from :\n") + fileName);
        return;
    }
    m_searchTab->clearResults();  // hits name pages by their index
    // The imported pages follow page insertAfter, loaded.
    for (int i = before; i < m_document->pageCount(); ++i)
        m_thumbnails->insertImage(insertAfter + 1, true);
    m_document->rezoomAllPages();
    if (m_document->currentPageIndex() < 0)
        m_document->gotoPage(0);
    enabledDocActions(true);
    if (m_document->pageCount() != before) {
        m_modified = true;
        enabledUndoRedoActions();
    }
    PageChange();
}

// ---- extracting ---------------------------------------------------------------------------

void MainWindow::on_actionExport_Page_s_triggered(bool)
{
    const int count = m_document->pageCount();
    if (count == 0)
        return;
    ExportPageDialog dialog(nullptr);
    dialog.setPageCount(count);
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    QString fileName;
    int from = 1;
    int to = count;
    bool onePerPage = false;
    if (dialog.getValues(&fileName, &from, &to, &onePerPage)) {
        from = m_document->currentPageIndex() + 1;
        to = from;
        onePerPage = false;
    }
    if (!canKeepProtection(fileName))
        return;
    // Every page written must hold its content, the text still in an open
    // in-place editor included.
    finishLoading();
    m_document->endTextEditing();
    file_settings_t options = saveOptions();
    m_document->model()->setPermissions(options);
    // The save road reads the outline and the files from the model: the side
    // panel's editors hand their records over first.
    m_document->model()->setOutline(m_bookmarksTree->outlineRecords());
    m_document->model()->setAttachmentRecords(m_attachments->hasAttachments() ? m_attachments->attachments()
                                                                          : QVector<AttachmentRecord>());
    // The pages are written under the wait cursor; the outcome is told
    // afterwards: "Export completed", or which file could not be written.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failedPath;
    PdfSaveResult result;
    if (!onePerPage) {
        result = savePdf(*m_document->model(), fileName, options, from - 1, to);
        if (!result.saved)
            failedPath = fileName;
    } else {
        // The dialog accepts only names ending in ".pdf": the page files are
        // the name without it, "_", the page index from 0 and ".pdf".
        const QString base = fileName.left(fileName.size() - 4);
        for (int i = from - 1; i < to && failedPath.isEmpty(); ++i) {
            const QString path = base + QLatin1Char('_') + QString::number(i) + QStringLiteral(".pdf");
            result = savePdf(*m_document->model(), path, options, i, i + 1);
            if (!result.saved)
                failedPath = path;
        }
    }
    QApplication::restoreOverrideCursor();
    if (!failedPath.isEmpty()) {
        showSaveFailed(failedPath, result.error);
        return;
    }
    showPlainMessage(tr("Export completed"));
}

// ---- document properties ----------------------------------------------------------------

void MainWindow::on_actionProperties_triggered(bool)
{
    FileSettings dialog(this);
    // A password is shown only when the user typed it for this document.
    const bool typedHere = passwordsTypedFor.has_value() && *passwordsTypedFor == m_currentFile;
    m_fileSettings.page_count = m_document->pageCount();
    if (m_keptProtection) {
        // The file's protection is shown; opened with the user password, it
        // is locked until the owner password is given.
        dialog.setValues(saveOptions(), false);
        dialog.showFileProtection(m_keptProtection->methodName());
        if (!m_keptProtection->openedWithOwnerPassword()) {
            const KeptProtection kept = *m_keptProtection;
            dialog.lockProtection([kept](const QString& password) { return kept.isOwnerPassword(password); });
        }
    }
    // A document without protection is offered the remembered passwords:
    // they stay out of sight, and protect it only when the user turns
    // protection on here.
    file_settings_t shown = m_fileSettings;
    const bool offered = !m_keptProtection && !shown.protect && shown.user_pw.isEmpty() && shown.owner_pw.isEmpty();
    if (offered) {
        shown.user_pw = m_offeredUserPassword;
        shown.owner_pw = m_offeredOwnerPassword;
    }
    if (!m_keptProtection)
        dialog.setValues(shown, typedHere && !offered);
    for (int i = 0, n = fontListSize(m_document->fontList()); i < n; ++i)
        dialog.addFontItem(m_document->model()->fontName(i), QStringLiteral("Type: TrueType"),
                           tr("Postscript Name: ") + m_document->model()->fontPostscriptName(i));
    if (execDialog(&dialog) == QDialog::Accepted) {
        file_settings_t values = dialog.values;
        values.kept_owner_entry.clear();
        values.unwritable_protection.clear();
        if (m_keptProtection && !dialog.protectionUnlocked()) {
            // Still locked: the window's own protection choice stays as it was.
            values.protect = m_fileSettings.protect;
            values.user_pw = m_fileSettings.user_pw;
            values.owner_pw = m_fileSettings.owner_pw;
            values.print = m_fileSettings.print;
            values.edit = m_fileSettings.edit;
            values.copy = m_fileSettings.copy;
            values.editnotes = m_fileSettings.editnotes;
            values.fillandsign = m_fileSettings.fillandsign;
            values.accessible = m_fileSettings.accessible;
            values.assemble = m_fileSettings.assemble;
            values.highprint = m_fileSettings.highprint;
        } else {
            if (m_keptProtection) {
                // The owner password is known: from now on the document's
                // protection is what the dialog holds, as for any document.
                // A user password the file hid from its owner stays to be
                // given: until then the file's protection is still kept.
                const bool ownerOpened = m_keptProtection->openedWithOwnerPassword();
                if (!ownerOpened)
                    passwordsTypedFor = m_currentFile;
                if (!(ownerOpened && !m_keptProtection->writable() && values.protect && values.user_pw.isEmpty()))
                    setKeptProtection(std::nullopt);
            }
            if (values.user_pw != shown.user_pw || values.owner_pw != shown.owner_pw)
                passwordsTypedFor = m_currentFile;
            // An offer not taken leaves no password with the document.
            if (offered && !values.protect) {
                if (values.user_pw == shown.user_pw)
                    values.user_pw.clear();
                if (values.owner_pw == shown.owner_pw)
                    values.owner_pw.clear();
            }
        }
        m_fileSettings = values;
        m_modified = true;
    }
}

void MainWindow::on_actionDocument_Info_triggered(bool checked)
{
    on_actionProperties_triggered(checked);
}
