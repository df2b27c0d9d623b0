// The opening road of the main window: the Open dialog, a PDF file through
// its loader (with the password prompt), and the one page-loop road both
// formats share: start, end and stop of the loader on the window's one
// thread.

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
#include "LoaderThread.h"
#include "ProductInfo.h"
#include "QPDFParser.h"
#include "ScrollArea.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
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
        this, tr("Open File"), m_settings.openPath + QDir::separator(),
        tr("All Files (*.pdf *.xps);;PDF Files (*.pdf);;XPS Files (*.xps)"));
    if (!fileName.isEmpty() && checToSave()) {
        if (fileName.right(3).toLower() == QLatin1String("pdf")) {
            m_isPdfFile = true;
            m_isXpsFile = false;
            openPdfFile(fileName);
        } else {
            m_isPdfFile = false;
            m_isXpsFile = true;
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
    // Pages kept whole past a bound of their content are named once.
    m_document->model()->reportKeptPages();
}

void MainWindow::pdfOutlineReady()
{
    // Queued from the loader thread before its Exit(), which a stop waits
    // for before the loader goes: the sender is still the window's loader.
    auto* pdf = dynamic_cast<QPDFParser*>(m_loader);
    if (pdf && sender() == pdf) {
        m_bookmarksTree->addOutline(pdf->outline);
        // The page list is still the one the open made: names go to those
        // pages and follow them from here on.
        DocumentModel* model = m_document->model();
        model->setNamedDestinations(namedDestinationsOnPages(pdf->namedDestinationRows, model->pageIds()));
    }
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
    // Highlighting belongs to the document it was switched on for.
    on_actionHighlight_Fields_triggered(false);
    show();
    msgWindow->hide();
    m_printerHandOver = false;
    m_bookmarksTree->clear();
    m_attachments->clear();
    m_document->clear();
    m_thumbnails->clear();
    m_searchTab->clearResults();
    m_modified = false;
    startDocumentProtection(std::nullopt);
    m_document->model()->setResolution(72);
    setCursor(Qt::WaitCursor);

    auto* pdfParser = new QPDFParser(nullptr, m_attachmentSerial);
    pdfParser->setDocument(m_document->model());
    pdfParser->programDir = programDir;
    pdfParser->attachmentsPanel = m_attachments;
    connect(pdfParser, &QPDFParser::updatePage, this, &MainWindow::updatePage);
    connect(pdfParser, &QPDFParser::Exit, this, &MainWindow::pageLoopEnded);
    connect(pdfParser, &QPDFParser::outlineReady, this, &MainWindow::pdfOutlineReady);

    int result = pdfParser->open(fileName, QString());
    QString accepted;  // the password that opened the file
    if (result == -1) {
        m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        m_messageBox.setText(openErrorText);
        m_messageBox.exec();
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
            // After a wrong password the dialog says so.
            dialog->setRefused(attempt > 0);
            const int answer = m_passwordPrompt ? m_passwordPrompt(dialog) : dialog->exec();
            if (answer != QDialog::Accepted)
                break;
            result = pdfParser->open(fileName, dialog->password);
            accepted = dialog->password;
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
    m_documentName = fileName;
    // A protected file keeps its protection (KeptProtection.h).
    startDocumentProtection(keptProtectionFor(pdfParser->reader()->GetDecryptor(), accepted));
    m_fileSettings.page_count = pdfParser->reader()->GetPageCount();
    m_fileSettings.open_page = pdfParser->startPage;
    m_fileSettings.page_mode = pdfParser->pageMode;
    const PdfInfo& info = pdfParser->documentInfo;
    m_fileSettings.title = info.Title;
    m_fileSettings.author = info.Author;
    m_fileSettings.subject = info.Subject;
    m_fileSettings.keywords = info.Keywords;
    m_fileSettings.creator = info.Creator;
    m_fileSettings.producer = info.Producer;
    m_fileSettings.creation_date = info.CreationDate;
    m_fileSettings.has_metadata = pdfParser->hasMetadata;
    m_fileSettings.page_labels = pdfParser->pageLabels;
    if (m_fileSettings.open_page < 1)
        m_fileSettings.open_page = 1;
    if (m_fileSettings.open_page > m_fileSettings.page_count)
        m_fileSettings.open_page = m_fileSettings.page_count;

    on_actionActual_Size_triggered(false);
    m_document->firstPage();
    scrollArea->scrollToWidgetTop();
    // The document opens on the page its open action names.
    if (m_fileSettings.open_page > 1)
        m_document->gotoPage(m_fileSettings.open_page - 1);
    setCursor(Qt::ArrowCursor);
    addRecentFile(fileName);
    fontCombo->refresh();
    fillFontCombo();
    startPageLoop(pdfParser);

    setWindowTitle(QString::fromLatin1(g_productName) + QStringLiteral("- ") + fileName);
    m_currentFile = fileName;
    m_settings.openPath = QFileInfo(fileName).path();
    const QString name = fileNameOfPath(m_currentFile);
    proposeExportImageName(name.chopped(qMin(4, int(name.size()))));
    m_isPdfFile = true;
    m_isXpsFile = false;
}

void MainWindow::proposeExportImageName(const QString& baseName)
{
    m_settings.exportImagePath = folderOfPath(m_settings.exportImagePath) + baseName;
}

void MainWindow::rememberOwnPasswords()
{
    const file_settings_t& own = m_fileSettings;
    if (own.protect && !m_keptProtection && !(own.user_pw.isEmpty() && own.owner_pw.isEmpty())) {
        m_offeredUserPassword = own.user_pw;
        m_offeredOwnerPassword = own.owner_pw;
    }
}

void MainWindow::startDocumentProtection(std::optional<KeptProtection> kept)
{
    rememberOwnPasswords();
    m_fileSettings.protect = false;
    m_fileSettings.user_pw.clear();
    m_fileSettings.owner_pw.clear();
    passwordsTypedFor.reset();
    setKeptProtection(std::move(kept));
}

void MainWindow::setKeptProtection(std::optional<KeptProtection> kept)
{
    m_keptProtection = std::move(kept);
    if (!m_protectionNote)
        return;
    if (m_keptProtection && m_keptProtection->openedWithOwnerPassword())
        m_protectionNote->setText(tr("Protected: the file's protection is kept; change it under Document "
                                     "Properties, Security."));
    else
        m_protectionNote->setText(tr("Protected: opened with the user password. The protection is kept; "
                                     "the owner password is needed to change it."));
    m_protectionNote->setVisible(m_keptProtection.has_value());
}
