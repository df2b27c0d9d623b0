// The save and close roads of the main window: Save, Save As, the backup
// copy, the modified-document question, Close and the window's close event.
//
// A save never harms the file it replaces: the new file is written beside
// it under a temporary name, takes the original's permissions, and only
// then does the original move to its backup name (or away) and the new file
// take its place. Any failure leaves the original as it was, shows "Save
// failed", and keeps the document modified.

#include "DocPage.h"
#include "DocumentExport.h"
#include "DocumentSave.h"
#include "Document.h"
#include "FileUtil.h"
#include "MainWindow.h"
#include "QThumbnailsList.h"
#include "SearchFormTab.h"

#include "PdfParser.h"
#include "LoaderThread.h"
#include "ProductInfo.h"
#include "QAttachment.h"
#include "QBookmarksTree.h"
#include "ScrollArea.h"
#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTreeWidget>
#include <QUrl>

#include <cstdio>
#include <sys/stat.h>

namespace {

const char kPdfFilter[] = "PDF Files (*.pdf)";
const char kXpsFilter[] = "XPS Files (*.xps)";

// Whether path can take a new file, tested without creating anything: an
// existing file must open for appending (which leaves it as it is), a new
// one needs a folder that exists and can be written.
bool canWrite(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        if (info.isDir())
            return false;
        QFile f(path);
        const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append);
        f.close();
        return ok;
    }
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

// The mode of a newly created file: read and write for all, less the bits
// the process's file-creation mask takes away.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Whether the PDF file at path is encrypted (false when it cannot be read).
bool isProtectedPdf(const QString& path)
{
    PdfParser parser(path, QString());
    return parser.IsEncrypted();
}

} // namespace

file_settings_t MainWindow::saveOptions() const
{
    file_settings_t options = m_fileSettings;
    if (m_keptProtection)
        m_keptProtection->applyTo(&options);
    return options;
}

bool MainWindow::canKeepProtection(const QString& path)
{
    if (!m_keptProtection || m_keptProtection->writable())
        return true;
    showSaveFailed(path, m_keptProtection->unwritableReason());
    return false;
}

QString MainWindow::backupName(const QString& path)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_backup.") + info.suffix();
}

void MainWindow::showSaveFailed(const QString& path, const QString& reason)
{
    m_messageBox.setWindowTitle(tr("Save failed"));
    // The writer's reason when it gave one, else the usual suspects.
    const QString text = tr("Can't save to the file:") + path +
                         (reason.isEmpty() ? tr("\nThe file may be read-only or used by another application.")
                                           : QLatin1Char('\n') + reason);
    m_messageBox.setText(text);
    m_messageBox.exec();
}

void MainWindow::finishLoading()
{
    // A PDF or an XPS load runs to its end: the loader's Exit() quits this
    // loop (pageLoopEnded); the page hand-overs queued before it are
    // delivered here. Stopping it instead would leave its last pages without
    // their objects, for an import, a page operation or a save to meet.
    if (!m_loadStopped && !m_stopWait) {
        QEventLoop wait;
        m_stopWait = &wait;
        if (!m_loadStopped)
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        m_stopWait = nullptr;
    }
    stopLoading();
}

bool MainWindow::writeDocumentTo(const QString& path, bool asXps)
{
    // What is typed in an open in-place editor is not in the model yet.
    m_document->endTextEditing();
    const QFileInfo target(path);
    const bool existed = target.exists();
    if (!canWrite(path)) {
        showSaveFailed(path, QString());
        return false;
    }
    if (!asXps && !canKeepProtection(path))
        return false;
    // Every page must hold its content before anything is written.
    finishLoading();

    const file_settings_t options = saveOptions();
    // Protection is a PDF matter; an XPS package carries none.
    const bool protecting = !asXps && options.protect &&
        !(options.user_pw.isEmpty() && options.owner_pw.isEmpty() && options.kept_owner_entry.isEmpty());
    // An unprotected copy beside a protected file would give away what the
    // protection keeps.
    bool backup = m_settings.createBackupFile && existed && !QFile::exists(backupName(path));
    bool backupWithheld = false;
    if (backup && protecting && !isProtectedPdf(path)) {
        backup = false;
        backupWithheld = true;
    }

    // The new file is written under a temporary name in the same folder.
    QString temporary;
    {
        QTemporaryFile slot(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".XXXXXX"));
        slot.setAutoRemove(false);
        if (!slot.open()) {
            showSaveFailed(path, slot.errorString());
            return false;
        }
        temporary = slot.fileName();
    }

    const QCursor cursorBefore = cursor();
    setCursor(Qt::WaitCursor);
    m_document->model()->setPermissions(options);
    // The save road reads the outline, the files and the notes from the
    // model: the side panel's editors and the note windows hand their
    // records over first.
    m_document->applyNoteEditors();
    m_document->model()->setOutline(m_bookmarksTree->outlineRecords());
    m_document->model()->setAttachmentRecords(m_attachments->hasAttachments() ? m_attachments->attachments()
                                                                          : QVector<AttachmentRecord>());
    const PdfSaveResult result = asXps ? saveXps(*m_document->model(), temporary, options, -1, -1)
                                       : savePdf(*m_document->model(), temporary, options, -1, -1);
    setCursor(cursorBefore);
    if (!result.saved) {
        QFile::remove(temporary);
        showSaveFailed(path, result.error);
        return false;
    }

    // The original's permissions pass to the new file; a new file gets what
    // the user's file-creation mask allows, as any program's new file does
    // (the temporary file was made private while it was being written).
    if (existed)
        QFile::setPermissions(temporary, QFile::permissions(path));
    else
        ::chmod(QFile::encodeName(temporary).constData(), newFileMode());
    const QString backupPath = backupName(path);
    const bool movedAway = backup && QFile::rename(path, backupPath);
    // rename(2) replaces an existing target in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        if (movedAway)
            QFile::rename(backupPath, path);  // the original goes back where it was
        QFile::remove(temporary);
        showSaveFailed(path, QString());
        return false;
    }
    m_isXpsFile = asXps;

    QStringList notes;
    if (result.protectionSkipped)
        notes << tr("The file was saved without protection: no password was given.");
    if (!result.keptLeftOut.isEmpty())
        notes << tr("The original file changed on disk since it was opened: what these entries held could not be "
                    "read again from it and was left out: %1.")
                     .arg(result.keptLeftOut.join(QStringLiteral(", ")));
    if (backupWithheld)
        notes << tr("No backup copy was made: the original file is not protected, and an unprotected copy "
                    "would defeat the protection of the new file.");
    if (!notes.isEmpty()) {
        m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        m_messageBox.setText(notes.join(QLatin1Char('\n')));
        m_messageBox.exec();
    }
    return true;
}

bool MainWindow::refuseSaveWithoutPages()
{
    if (m_document->pageCount() > 0)
        return false;
    // A PDF file needs a page; the user is told instead of nothing happening.
    m_messageBox.setWindowTitle(tr("Save failed"));
    m_messageBox.setText(tr("The document has no pages: there is nothing to save."));
    m_messageBox.exec();
    return true;
}

bool MainWindow::saveDocument()
{
    if (refuseSaveWithoutPages())
        return false;
    // A new document has no file yet. A document that came from a PDF file
    // stays PDF; any other is written as XPS when its name ends in ".xps".
    if (m_currentFile.size() < 4)
        return saveDocumentAs();
    const bool asXps = !m_isPdfFile && m_currentFile.endsWith(QLatin1String(".xps"), Qt::CaseInsensitive);
    if (!writeDocumentTo(m_currentFile, asXps))
        return false;
    m_documentName = m_currentFile;
    m_modified = false;
    setWindowTitle(QString::fromLatin1(g_productName) + QStringLiteral("- ") + m_currentFile);
    if (m_settings.openPdfAfterSaving)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_currentFile));
    return true;
}

bool MainWindow::saveDocumentAs()
{
    if (refuseSaveWithoutPages())
        return false;
    // A document from a PDF file is saved as PDF only; one from an XPS file
    // is offered XPS first.
    const QString pdfFilter = tr(kPdfFilter), xpsFilter = tr(kXpsFilter);
    const QString filters = m_isPdfFile ? pdfFilter
                            : m_isXpsFile ? xpsFilter + QStringLiteral(";;") + pdfFilter
                                        : pdfFilter + QStringLiteral(";;") + xpsFilter;
    QString proposed = m_settings.savePath;
    if (m_settings.destinationSaveAs == 1 && !m_currentFile.isEmpty())
        proposed = folderOfPath(m_currentFile);
    else if (m_settings.destinationSaveAs == 2)
        proposed = m_settings.strDestinationSaveAs;
    if (!m_currentFile.isEmpty())
        proposed += fileNameOfPath(m_currentFile);
    QString selected;
    const QString chosen = m_saveAsPrompt ? m_saveAsPrompt(proposed, filters, &selected)
                                        : QFileDialog::getSaveFileName(this, tr("Save As..."), proposed, filters,
                                                                       &selected, QFileDialog::DontResolveSymlinks);
    if (chosen.size() < 4)
        return false;
    // The chosen filter decides the format and the ending; without a choice
    // the first filter of the list counts.
    if (selected.isEmpty())
        selected = filters.section(QStringLiteral(";;"), 0, 0);
    const bool asXps = !m_isPdfFile && selected == xpsFilter;
    const QString ending = asXps ? QStringLiteral(".xps") : QStringLiteral(".pdf");
    QString path = chosen;
    if (path.right(4).toLower() != ending)
        path += ending;
    if (!writeDocumentTo(path, asXps))
        return false;
    // The new name, the title and the folder count only once the file is there.
    m_currentFile = path;
    m_documentName = m_currentFile;
    m_modified = false;
    m_settings.savePath = QFileInfo(m_currentFile).absoluteDir().absolutePath() + QLatin1Char('/');
    setWindowTitle(QString::fromLatin1(g_productName) + QStringLiteral("- ") + m_currentFile);
    if (m_settings.openPdfAfterSaving)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_currentFile));
    return true;
}

void MainWindow::on_actionSave_triggered(bool)
{
    saveDocument();
}

void MainWindow::on_actionSave_As_triggered(bool)
{
    saveDocumentAs();
}

bool MainWindow::checToSave()
{
    // Text still in an open in-place editor is a change to ask about.
    m_document->endTextEditing();
    if (!m_modified)
        return true;
    QMessageBox box;
    QString text = tr("The document %s has been modified. \nDo you want to save your changes?");
    text.replace(QStringLiteral("%s"), m_documentName);
    box.setText(text);
    QPushButton* save = box.addButton(tr("Save"), QMessageBox::ActionRole);
    QPushButton* discard = box.addButton(tr("Close Without Saving"), QMessageBox::ActionRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    QAbstractButton* clicked = nullptr;
    if (m_modifiedPrompt) {
        clicked = m_modifiedPrompt(&box);
    } else {
        box.exec();
        clicked = box.clickedButton();
    }
    // A document with a file is saved in place; a new one (or an XPS
    // document) asks for a name. True only when the file was written.
    if (clicked == save)
        return saveDocument();
    if (clicked == discard) {
        m_modified = false;
        return true;
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!checToSave()) {
        event->ignore();
        return;
    }
    stopLoading();
    // An update answer that comes after the window has closed is dropped.
    m_updateCheck->cancel();
    event->accept();
}

void MainWindow::on_actionClose_triggered(bool)
{
    if (!checToSave())
        return;
    stopLoading();
    enabledDocActions(false);
    msgWindow->hide();
    startDocumentProtection(std::nullopt);
    m_document->clear();
    m_thumbnails->clear();
    m_searchTab->clearResults();
    m_attachments->clear();
    m_bookmarksTree->clear();
    m_isPdfFile = false;
    m_isXpsFile = false;
    m_document->adjustSize();
    m_document->model()->setResolution(72);
    m_document->layoutPages(true);
    PageChange();
    enabledEditActions(false);
    enabledFontActions(false);
    ui->actionPaste->setEnabled(false);
    ui->actionSave->setEnabled(false);
    ui->actionPrint->setEnabled(false);
    scrollArea->setAlignment(Qt::AlignCenter);
    setCursor(Qt::ArrowCursor);
    repaint();
    m_modified = false;
    setWindowTitle(QString::fromLatin1(g_productName));
}
