// The opening road of the main window: the Open dialog, a PDF file through
// its loader (with the password prompt), and the one page-loop road both
// formats share: start, end and stop of the loader on the window's one
// thread.

#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "QtFontComboBox.h"
#include "QThumbnailsList.h"
#include "SearchFormTab.h"

#include "QAttachment.h"
#include "QBookmarksTree.h"
#include "PasswordOpenDialog.h"
#include "PdfParser.h"
#include "LoaderThread.h"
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

// The part of a path after its last '/' or '\'.
QString baseName(const QString& path)
{
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// The part of a path up to and including its last '/' or '\' (empty when
// it has none).
QString folderPart(const QString& path)
{
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(cut + 1);
}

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

void MainWindow::startPageLoop(PageLoop* loader)
{
    m_loader = loader;
    m_loadStopped = false;
    syncThumbnails();
    setLoadRunning(true);
    m_loaderThread->startLoading(loader);
}

void MainWindow::pageLoopEnded()
{
    m_loadStopped = true;
    setLoadRunning(false);
    if (m_stopWait)
        m_stopWait->quit();
}

void MainWindow::stopLoading()
{
    if (m_stopWait)
        return;
    if (!m_loadStopped) {
        // Exit() comes queued from the loader thread (the PDF content run
        // looks at the stop flag every few thousand operators; the thread
        // delivers it also when the stop comes before the loop began); page
        // hand-overs posted before it are delivered in this loop too.
        QEventLoop wait;
        m_stopWait = &wait;
        m_loaderThread->stopProcess();
        if (!m_loadStopped)
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        m_stopWait = nullptr;
    }
    // Exit() is emitted from inside the page loop: the thread may still be
    // reading the loader. Let it end before the loader goes, and so that
    // the next start is not lost on a thread that is still running.
    m_loaderThread->wait();
    if (m_loader) {
        if (const auto* pdf = dynamic_cast<const QPDFParser*>(m_loader))
            m_attachmentSerial = pdf->attachmentNumber;
        delete m_loader;
        m_loader = nullptr;
    }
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

    auto* pdfParser = new QPDFParser(nullptr, m_attachmentSerial);
    pdfParser->setDocument(document->model());
    pdfParser->programDir = programDir;
    pdfParser->attachmentsPanel = attachments;
    connect(pdfParser, &QPDFParser::updatePage, this, &MainWindow::updatePage);
    connect(pdfParser, &QPDFParser::Exit, this, &MainWindow::pageLoopEnded);

    int result = pdfParser->open(fileName, QString());
    if (result == -1) {
        messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        messageBox.setText(openErrorText);
        messageBox.exec();
        delete pdfParser;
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
            delete pdfParser;
            initBlankDocument();
            scrollArea->setAlignment(Qt::AlignCenter);
            setCursor(Qt::ArrowCursor);
            repaint();
            return;
        }
    }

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
    startPageLoop(pdfParser);

    setWindowTitle(QString::fromLatin1(g_productName) + QStringLiteral("- ") + fileName);
    currentFile = fileName;
    openPath = QFileInfo(fileName).path();
    exportImagePath = folderPart(exportImagePath) + baseName(currentFile).chopped(
        qMin(4, int(baseName(currentFile).size())));
    isPdfFile = true;
    isXpsFile = false;
}
