// The document roads of the main window: the command-line file, the blank
// document, File > New, and the pages a loader hands over.

#include "DocPage.h"
#include "Document.h"
#include "FileUtil.h"
#include "MainWindow.h"
#include "QThumbnailsList.h"
#include "SearchFormTab.h"

#include "QAttachment.h"
#include "QBookmarksTree.h"
#include "ProductInfo.h"
#include "ScrollArea.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

#include <unistd.h>

bool MainWindow::isPrinterHandOver(const QString& fileName)
{
    if (!fileName.endsWith(QLatin1String("_printer")))
        return false;
    const QFileInfo info(fileName);
    // A link could point anywhere; only the file itself counts.
    if (info.isSymLink() || !info.exists() || !info.isFile())
        return false;
    const QString temp = QDir(tempDirPath()).canonicalPath();
    if (temp.isEmpty() || info.absoluteDir().canonicalPath() != temp)
        return false;
    return info.ownerId() == uint(::getuid());
}

void MainWindow::openCommandLineFile(const QString& fileName)
{
    m_printerFile.clear();
    m_printerHandOver = false;
    if (isPrinterHandOver(fileName)) {
        m_printerFile = fileName;
        m_printerHandOver = true;
        openXPSFile(m_printerFile);
        m_isPdfFile = false;
        m_isXpsFile = false;
    } else if (fileExists(fileName)) {
        // The file keeps the kind its opening gave it, so that Save knows
        // a PDF from an XPS document as for a file opened from the menu.
        openFileByType(fileName);
    } else {
        initBlankDocument();
    }
}

void MainWindow::openFileByType(const QString& fileName)
{
    const QString ending = fileName.right(3).toLower();
    if (ending == QLatin1String("pdf")) {
        m_isPdfFile = true;
        m_isXpsFile = false;
        openPdfFile(fileName);
    } else if (ending == QLatin1String("xps")) {
        m_isPdfFile = false;
        m_isXpsFile = true;
        openXPSFile(fileName);
    } else {
        // Opening nothing would leave a window without a page.
        clearDocument();
        openFailed();
    }
}

void MainWindow::openFailed()
{
    show();
    enabledDocActions(false);
    m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
    m_messageBox.setText(openErrorText);
    m_messageBox.exec();
    initBlankDocument();
    scrollArea->setAlignment(Qt::AlignCenter);
    setCursor(Qt::ArrowCursor);
    repaint();
}

void MainWindow::clearDocument()
{
    // A running page loop must not reach pages that are about to go.
    stopLoading();
    msgWindow->hide();
    m_bookmarksTree->clear();
    m_attachments->clear();
    m_document->clear();
    m_document->model()->setNamedDestinations({});
    m_thumbnails->clear();
    m_searchTab->clearResults();
    m_document->model()->setResolution(72);
    startDocumentProtection(std::nullopt);
}

void MainWindow::initBlankDocument()
{
    startDocumentProtection(std::nullopt);
    m_fileSettings.clearInformation();
    enabledDocActions(true);
    m_fileSettings.page_count = 1;
    m_fileSettings.open_page = 1;
    m_isPdfFile = false;
    m_isXpsFile = false;
    m_currentFile.clear();
    m_document->model()->setResolution(72);
    m_document->model()->setKeptDocument(nullptr);
    m_modified = false;
    m_document->addPage(420.0, 595.0, 0.0f, 0.0f, 420.0f, 595.0f);
    on_actionActual_Size_triggered(false);
    m_document->layoutPages(true);
    syncThumbnails();
    repaint();
    PageChange();
    msgWindow->hide();
    setWindowTitle(QString::fromLatin1(g_productName));
}

void MainWindow::on_actionNew_triggered(bool)
{
    show();
    NewDocumentValues values;
    if (!m_newDocumentPrompt || !m_newDocumentPrompt(&values))
        return;  // cancelled: the open document stays as it was
    if (!checToSave())
        return;  // the changes of the open document come first
    applyNewDocument(values);
    m_documentName = untitledName();
    m_isPdfFile = false;
    m_isXpsFile = false;
    scrollArea->setAlignment(Qt::AlignCenter);
    setCursor(Qt::ArrowCursor);
    repaint();
}

void MainWindow::newPDF()
{
    on_actionNew_triggered(false);
}

void MainWindow::applyNewDocument(const NewDocumentValues& v)
{
    clearDocument();
    m_document->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_document->adjustSize();
    m_document->model()->setResolution(72);
    const QRect& c = v.contents;
    for (int i = 0; i < v.count; ++i)
        m_document->addPage(double(v.width), double(v.height), float(c.left()), float(c.top()),
                          float(c.right() + 1 - c.left()), float(c.bottom() + 1 - c.top()));
    on_actionActual_Size_triggered(false);
    m_document->layoutPages(true);
    syncThumbnails();
    m_document->firstPage();
    enabledDocActions(true);
    m_fileSettings.page_count = v.count;
    m_modified = false;
    m_currentFile.clear();
    setWindowTitle(QString::fromLatin1(g_productName));
    m_fileSettings.clearInformation();
    PageChange();
}

void MainWindow::updatePage(int i)
{
    // The loader hands its objects to the document itself; a page that was
    // already handed over is left as it is.
    m_document->updatePage(i);
    m_thumbnails->setPageLoaded(i);
}

void MainWindow::updateDoc()
{
    if (m_printerHandOver && !m_printerFile.isEmpty()) {
        m_printerHandOver = false;
        removeFile(m_printerFile);
        m_printerFile.clear();
    }
    fillFontCombo();
    m_document->layoutPages(false);
    m_thumbnails->setAllLoaded();
    m_thumbnails->setCurrentPage(m_document->currentPageIndex());
    scrollArea->scrollToWidgetTop();
    msgWindow->setVisible(hasFormFields());
}

bool MainWindow::hasFormFields() const
{
    return m_document->hasFormFields();
}

void MainWindow::needReloadDoc(int page)
{
    if (updatingControls)
        return;
    // The page named may be another than the current one (an undo or redo
    // there): its thumbnail is drawn again from its objects.
    m_thumbnails->refreshPage(page);
    PageChange();
    // The bar goes when the last form field has been removed; it is never
    // shown from here.
    if (msgWindow->isVisible())
        msgWindow->setVisible(hasFormFields());
}
