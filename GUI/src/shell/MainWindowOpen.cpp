// The opening road of the main window: the Open dialog, a PDF file through
// its loader (with the password prompt), and the stopping of a running load.

#include "DocPage.h"
#include "FileUtil.h"
#include "Document.h"
#include "MainWindow.h"
#include "QtFontComboBox.h"
#include "QThumbnailsList.h"
#include "SearchFormTab.h"

#include "QAttachment.h"
#include "QBookmarksTree.h"
#include "PasswordOpenDialog.h"
#include "PdfParser.h"
#include "PdfThread.h"
#include "ProductInfo.h"
#include "QPDFParser.h"
#include "ScrollArea.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeWidget>

namespace {

// A protected file gets this many tries before the road gives up.
constexpr int kPasswordAttempts = 3;

}  // namespace

void MainWindow::on_actionOpen_triggered(bool)
{
    show();
    updatingControls = true;
    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("Open File"), openPath + QDir::separator(),
        tr("All Files (*.pdf *.xps);;PDF Files (*.pdf);;XPS Files (*.xps)"));
    if (!fileName.isEmpty() && checToSave()) {
        if (fileName.right(3).toLower() == QLatin1String("pdf")) {
            isPdfFile = true;
            isXpsFile = false;
            openPdfFile(fileName);
        } else {
            isPdfFile = false;
            isXpsFile = true;
            openXPSFile(fileName);
        }
    }
    updatingControls = false;
}

void MainWindow::openFile()
{
    on_actionOpen_triggered(false);
}

void MainWindow::isPDFExit()
{
    pdfLoadStopped = true;
    setLoadRunning(false);
    if (stopWait)
        stopWait->quit();
}

void MainWindow::stopLoading()
{
    if (stopWait)
        return;
    if (!pdfLoadStopped) {
        // Exit() comes queued from the loader thread (the content run looks
        // at the stop flag every few thousand operators); page hand-overs
        // posted before it are delivered in this loop too.
        QEventLoop wait;
        stopWait = &wait;
        pdfThread->stopProcess();
        if (!pdfLoadStopped)
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        stopWait = nullptr;
    }
    // Exit() is emitted from inside the page loop: the thread may still be
    // reading the loader. Let it end before the loader goes, and so that
    // the next start is not lost on a thread that is still running.
    pdfThread->wait();
    if (pdfParser) {
        attachmentSerial = pdfParser->attachmentNumber;
        delete pdfParser;
        pdfParser = nullptr;
    }
    stopXpsLoading();
}

void MainWindow::openPdfFile(const QString& fileName)
{
    stopLoading();
    show();
    msgWindow->hide();
    printerHandOver = false;
    bookmarksTree->clear();
    attachments->clear();
    document->clear();
    thumbnails->clear();
    searchTab->clearResults();
    modified = false;
    document->model()->setResolution(72);
    setCursor(Qt::WaitCursor);

    pdfParser = new QPDFParser(nullptr, attachmentSerial);
    pdfParser->setDocument(document->model());
    pdfParser->programDir = programDir;
    pdfParser->attachmentsPanel = attachments;
    connect(pdfParser, &QPDFParser::updatePage, this, &MainWindow::updatePage);
    connect(pdfParser, &QPDFParser::Exit, this, &MainWindow::isPDFExit);

    int result = pdfParser->open(fileName, QString());
    if (result == -1) {
        pdfLoadStopped = true;
        messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        messageBox.setText(openErrorText);
        messageBox.exec();
        delete pdfParser;
        pdfParser = nullptr;
        initBlankDocument();
        setCursor(Qt::ArrowCursor);
        scrollArea->setAlignment(Qt::AlignCenter);
        repaint();
        return;
    }
    if (result == 1) {
        // One dialog serves every attempt, so the last entry stays in it.
        auto* dialog = new PasswordOpenDialog(nullptr);
        for (int attempt = 0; attempt < kPasswordAttempts && result != 0; ++attempt) {
            dialog->setText(fileName);
            const int answer = passwordPrompt ? passwordPrompt(dialog) : dialog->exec();
            if (answer != QDialog::Accepted)
                break;
            result = pdfParser->open(fileName, dialog->password);
        }
        delete dialog;
        if (result != 0) {
            enabledDocActions(false);
            pdfLoadStopped = true;
            delete pdfParser;
            pdfParser = nullptr;
            initBlankDocument();
            scrollArea->setAlignment(Qt::AlignCenter);
            setCursor(Qt::ArrowCursor);
            repaint();
            return;
        }
    }

    pdfLoadStopped = false;
    enabledDocActions(true);
    documentName = fileName;
    fileSettings.page_count = pdfParser->reader()->GetPageCount();
    fileSettings.open_page = pdfParser->startPage;
    fileSettings.page_mode = pdfParser->pageMode;
    const PdfInfo& info = pdfParser->documentInfo;
    fileSettings.title = info.Title;
    fileSettings.author = info.Author;
    fileSettings.subject = info.Subject;
    fileSettings.keywords = info.Keywords;
    fileSettings.creator = info.Creator;
    fileSettings.producer = info.Producer;
    fileSettings.creation_date = info.CreationDate;
    fileSettings.has_metadata = pdfParser->hasMetadata;
    fileSettings.page_labels = pdfParser->pageLabels;
    if (fileSettings.open_page < 1)
        fileSettings.open_page = 1;
    if (fileSettings.open_page > fileSettings.page_count)
        fileSettings.open_page = fileSettings.page_count;

    bookmarksTree->addOutline(pdfParser->outline);

    on_actionActual_Size_triggered(false);
    document->firstPage();
    scrollArea->scrollToWidgetTop();
    // The document opens on the page its open action names.
    if (fileSettings.open_page > 1)
        document->gotoPage(fileSettings.open_page - 1);
    setCursor(Qt::ArrowCursor);
    addRecentFile(fileName);
    fontCombo->refresh();
    fillFontCombo();
    syncThumbnails();
    setLoadRunning(true);
    pdfThread->startLoading(pdfParser);

    setWindowTitle(QString::fromLatin1(g_productName) + QStringLiteral("- ") + fileName);
    currentFile = fileName;
    openPath = QFileInfo(fileName).path();
    exportImagePath = folderOfPath(exportImagePath) + fileNameOfPath(currentFile).chopped(
        qMin(4, int(fileNameOfPath(currentFile).size())));
    isPdfFile = true;
    isXpsFile = false;
}
