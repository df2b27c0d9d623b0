// The XPS opening road of the main window: the package is read on the GUI
// thread (empty pages, information, outline), then the XPS loader thread
// fills the pages. A print hand-over file opens as a modified document
// without a current file.

#include "Document.h"
#include "MainWindow.h"
#include "QThumbnailsList.h"
#include "SearchFormTab.h"

#include "QBookmarksTree.h"
#include "ProductInfo.h"
#include "ScrollArea.h"
#include "XpsParser.h"

#include <QFileInfo>

namespace {

QString baseName(const QString& path)
{
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString folderPart(const QString& path)
{
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(cut + 1);
}

} // namespace

void MainWindow::openXPSFile(const QString& fileName)
{
    clearDocument();
    show();
    setCursor(Qt::WaitCursor);

    auto* xpsLoader = new xpsParser(nullptr);
    connect(xpsLoader, &xpsParser::updatePage, this, &MainWindow::updatePage);
    connect(xpsLoader, &xpsParser::Exit, this, &MainWindow::pageLoopEnded);
    if (!xpsLoader->open(fileName, document->model())) {
        delete xpsLoader;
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
        const QString shown = baseName(fileName).chopped(qMin(12, int(baseName(fileName).size())));
        setWindowTitle(QString::fromLatin1(g_productName) + QStringLiteral("- ") + shown);
        modified = true;
        documentName = shown;
    }
    exportImagePath = folderPart(exportImagePath) + baseName(currentFile).chopped(
        qMin(4, int(baseName(currentFile).size())));

    on_actionActual_Size_triggered(false);
    document->firstPage();
    scrollArea->scrollToWidgetTop();
    enabledDocActions(true);
    if (!printerHandOver)
        addRecentFile(fileName);
    startPageLoop(xpsLoader);
    setCursor(Qt::ArrowCursor);
}
