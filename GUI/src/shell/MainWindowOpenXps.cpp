// The XPS opening road of the main window: the package is read on the GUI
// thread (empty pages, information, outline), then the XPS loader thread
// fills the pages. A print hand-over file opens as a modified document
// without a current file.

#include "Document.h"
#include "FileUtil.h"
#include "MainWindow.h"
#include "QThumbnailsList.h"
#include "QtFontComboBox.h"
#include "SearchFormTab.h"

#include "QBookmarksTree.h"
#include "ProductInfo.h"
#include "ScrollArea.h"
#include "XpsParser.h"

#include <QFileInfo>

void MainWindow::openXPSFile(const QString& fileName)
{
    clearDocument();
    // Highlighting belongs to the document it was switched on for.
    on_actionHighlight_Fields_triggered(false);
    show();
    setCursor(Qt::WaitCursor);

    auto* xpsLoader = new xpsParser(nullptr);
    connect(xpsLoader, &xpsParser::updatePage, this, &MainWindow::updatePage);
    connect(xpsLoader, &xpsParser::Exit, this, &MainWindow::pageLoopEnded);
    if (!xpsLoader->open(fileName, m_document->model())) {
        delete xpsLoader;
        m_document->clear();
        openFailed();
        return;
    }

    m_document->model()->setKeptDocument(nullptr);
    const PdfInfo info = xpsLoader->documentInfo();
    m_fileSettings.title = info.Title;
    m_fileSettings.author = info.Author;
    m_fileSettings.subject = info.Subject;
    m_fileSettings.keywords = info.Keywords;
    m_fileSettings.creator = info.Creator;
    m_fileSettings.producer = info.Producer;
    m_fileSettings.description = info.description;
    m_fileSettings.category = info.category;
    m_modified = false;
    m_bookmarksTree->addOutline(xpsLoader->outline());

    if (!m_printerHandOver) {
        setWindowTitle(QString::fromLatin1(g_productName) + QStringLiteral("- ") + fileName);
        m_currentFile = fileName;
        m_settings.openPath = QFileInfo(fileName).path();
        m_documentName = fileName;
        const QString name = fileNameOfPath(fileName);
        proposeExportImageName(name.chopped(qMin(4, int(name.size()))));
    } else {
        // "Letter.doc_printer" shows as "Letter", and its images are
        // proposed under that name.
        const QString shown = fileNameOfPath(fileName).chopped(qMin(12, int(fileNameOfPath(fileName).size())));
        setWindowTitle(QString::fromLatin1(g_productName) + QStringLiteral("- ") + shown);
        m_modified = true;
        m_documentName = shown;
        proposeExportImageName(shown);
    }

    on_actionActual_Size_triggered(false);
    m_document->firstPage();
    scrollArea->scrollToWidgetTop();
    // The font box lists the standard and system fonts again; the pages'
    // fonts join them as they arrive.
    fontCombo->refresh();
    fillFontCombo();
    enabledDocActions(true);
    if (!m_printerHandOver)
        addRecentFile(fileName);
    startPageLoop(xpsLoader);
    setCursor(Qt::ArrowCursor);
}
