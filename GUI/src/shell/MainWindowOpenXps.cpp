// The XPS opening road of the main window: the package is read on the GUI
// thread (empty pages, information, outline), then the XPS loader thread
// fills the pages. A print hand-over file opens as a modified document
// without a current file.

#include "Document.h"
#include "FileUtil.h"
#include "MainWindow.h"
#include "QThumbnailsList.h"
#include "SearchFormTab.h"

#include "QBookmarksTree.h"
#include "ProductInfo.h"
#include "ScrollArea.h"
#include "XpsParser.h"
#include "XpsThread.h"

#include <QEventLoop>
#include <QFileInfo>

void MainWindow::isXPSExit()
{
    xpsLoadStopped = true;
    setLoadRunning(false);
    if (stopWait)
        stopWait->quit();
}

void MainWindow::stopXpsLoading()
{
    if (!xpsLoadStopped) {
        // The thread delivers the loop's Exit() also when the stop comes
        // before the loop began (it then runs the loop with the flag set).
        QEventLoop wait;
        stopWait = &wait;
        xpsThread->stopProcess();
        if (!xpsLoadStopped)
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        stopWait = nullptr;
    }
    xpsThread->wait();
    delete xpsLoader;
    xpsLoader = nullptr;
}

void MainWindow::openXPSFile(const QString& fileName)
{
    clearDocument();
    show();
    setCursor(Qt::WaitCursor);

    xpsLoader = new xpsParser(nullptr);
    connect(xpsLoader, &xpsParser::updatePage, this, &MainWindow::updatePage);
    connect(xpsLoader, &xpsParser::Exit, this, &MainWindow::isXPSExit);
    if (!xpsLoader->open(fileName, document->model())) {
        delete xpsLoader;
        xpsLoader = nullptr;
        xpsLoadStopped = true;
        document->clear();
        openFailed();
        return;
    }

    const PdfInfo info = xpsLoader->documentInfo();
    fileSettings.title = info.Title;
    fileSettings.author = info.Author;
    fileSettings.subject = info.Subject;
    fileSettings.keywords = info.Keywords;
    fileSettings.creator = info.Creator;
    fileSettings.producer = info.Producer;
    fileSettings.description = info.description;
    fileSettings.category = info.category;
    modified = false;
    bookmarksTree->addOutline(xpsLoader->outline());

    if (!printerHandOver) {
        setWindowTitle(QString::fromLatin1(g_productName) + QStringLiteral("- ") + fileName);
        currentFile = fileName;
        openPath = QFileInfo(fileName).path();
        documentName = fileName;
    } else {
        // "Letter.doc_printer" shows as "Letter".
        const QString shown = fileNameOfPath(fileName).chopped(qMin(12, int(fileNameOfPath(fileName).size())));
        setWindowTitle(QString::fromLatin1(g_productName) + QStringLiteral("- ") + shown);
        modified = true;
        documentName = shown;
    }
    exportImagePath = folderOfPath(exportImagePath) + fileNameOfPath(currentFile).chopped(
        qMin(4, int(fileNameOfPath(currentFile).size())));

    on_actionActual_Size_triggered(false);
    document->firstPage();
    scrollArea->scrollToWidgetTop();
    enabledDocActions(true);
    if (!printerHandOver)
        addRecentFile(fileName);
    xpsLoadStopped = false;
    syncThumbnails();
    setLoadRunning(true);
    xpsThread->startLoading(xpsLoader);
    setCursor(Qt::ArrowCursor);
}
