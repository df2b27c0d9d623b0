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
    printerFile.clear();
    printerHandOver = false;
    if (isPrinterHandOver(fileName)) {
        printerFile = fileName;
        printerHandOver = true;
        openXPSFile(printerFile);
        isPdfFile = false;
        isXpsFile = false;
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
        isPdfFile = true;
        isXpsFile = false;
        openPdfFile(fileName);
    } else if (ending == QLatin1String("xps")) {
        isPdfFile = false;
        isXpsFile = true;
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
    messageBox.setWindowTitle(QString::fromLatin1(g_productName));
    messageBox.setText(openErrorText);
    messageBox.exec();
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
    bookmarksTree->clear();
    attachments->clear();
    document->clear();
    thumbnails->clear();
    searchTab->clearResults();
    document->model()->setResolution(72);
}

void MainWindow::initBlankDocument()
{
    fileSettings.clearInformation();
    enabledDocActions(true);
    fileSettings.page_count = 1;
    fileSettings.open_page = 1;
    isPdfFile = false;
    isXpsFile = false;
    currentFile.clear();
    document->model()->setResolution(72);
    modified = false;
    document->addPage(420.0, 595.0, 0.0f, 0.0f, 420.0f, 595.0f);
    on_actionActual_Size_triggered(false);
    document->layoutPages(true);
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
    if (!newDocumentPrompt || !newDocumentPrompt(&values))
        return;  // cancelled: the open document stays as it was
    if (!checToSave())
        return;  // the changes of the open document come first
    applyNewDocument(values);
    documentName = untitledName();
    isPdfFile = false;
    isXpsFile = false;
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
    document->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    document->adjustSize();
    document->model()->setResolution(72);
    const QRect& c = v.contents;
    for (int i = 0; i < v.count; ++i)
        document->addPage(double(v.width), double(v.height), float(c.left()), float(c.top()),
                          float(c.right() + 1 - c.left()), float(c.bottom() + 1 - c.top()));
    on_actionActual_Size_triggered(false);
    document->layoutPages(true);
    syncThumbnails();
    document->firstPage();
    enabledDocActions(true);
    fileSettings.page_count = v.count;
    modified = false;
    currentFile.clear();
    setWindowTitle(QString::fromLatin1(g_productName));
    fileSettings.clearInformation();
    PageChange();
}

void MainWindow::updatePage(int i)
{
    // The loader hands its objects to the document itself; a page that was
    // already handed over is left as it is.
    document->updatePage(i);
    thumbnails->setPageLoaded(i);
}

void MainWindow::updateDoc()
{
    if (printerHandOver && !printerFile.isEmpty()) {
        printerHandOver = false;
        removeFile(printerFile);
        printerFile.clear();
    }
    fillFontCombo();
    document->layoutPages(false);
    thumbnails->setAllLoaded();
    thumbnails->setCurrentPage(document->currentPageIndex());
    scrollArea->scrollToWidgetTop();
    msgWindow->setVisible(hasFormFields());
}

bool MainWindow::hasFormFields() const
{
    for (DocPage* page : document->pages())
        if (page->hasFormFields())
            return true;
    return false;
}

void MainWindow::needReloadDoc(int)
{
    if (updatingControls)
        return;
    PageChange();
    // The bar goes when the last form field has been removed; it is never
    // shown from here.
    if (msgWindow->isVisible())
        msgWindow->setVisible(hasFormFields());
}
