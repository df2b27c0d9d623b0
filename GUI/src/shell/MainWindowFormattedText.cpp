// Formatted text on a page: the rich-text editor window is opened over a
// picture of the current page, and the one-page PDF it prints on Apply is
// run through the loader's page-content import into that page, so that the
// text arrives as ordinary page objects with one undo step.

#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "QAttachment.h"
#include "QHtmlFormEditor.h"
#include "QPDFParser.h"
#include "ui_MainWindow.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

void MainWindow::on_actionAdd_Formatted_Text_triggered(bool)
{
    runFormattedTextEditor(false);
}

void MainWindow::addClipboardText(const QString&)
{
    runFormattedTextEditor(true);
}

void MainWindow::runFormattedTextEditor(bool pasteClipboard)
{
    const int current = m_document->currentPageIndex();
    DocPage* page = m_document->page(current);
    if (!documentActive || !page)
        return;
    // The picture shows the page as it stands, text still in an open
    // in-place editor included.
    m_document->endTextEditing();
    // The window waits for the editor while the rest of the program keeps
    // running: the page may be deleted or the document closed meanwhile.
    // Page ids are never handed out twice in a Document, so the id finds the
    // page again, or finds that it is gone.
    const int pageId = page->model().pageId;

    // The printed page goes to a folder of this run's own: a fresh name no
    // other program can guess or plant a file in, removed with everything
    // in it when this call returns.
    QTemporaryDir folder;
    if (!folder.isValid())
        return;

    QString printed;
    {
        QHtmlFormEditor editor;
        editor.setOutputFolder(folder.path());
        // The picture is the page at 96 pixels per inch, the scale at which
        // the editor prints: what lies over a point of the picture lands on
        // that point of the page.
        QImage picture(100, 100, QImage::Format_ARGB32);
        m_document->renderPageAtZoom(&picture, 96.0 / 72.0, current);
        editor.setPage(picture, QSizeF(m_document->currentPageWidth(), m_document->currentPageHeight()));
        if (pasteClipboard)
            editor.paste();
        printed = editor.run();
    }

    if (!printed.isEmpty())
        importFormattedText(printed, pageId);
    m_document->refreshCurrentPage();
    setDocumentModes(false);
    PageChange();
}

bool MainWindow::importFormattedText(const QString& pdfPath, int pageId)
{
    if (pdfPath.isEmpty() || !QFileInfo::exists(pdfPath))
        return false;
    // The page must hold its own objects before more are put on it, an edit
    // opened while the formatted-text editor ran included.
    finishLoading();
    m_document->endTextEditing();
    const int index = m_document->findPageById(pageId);
    DocPage* page = m_document->page(index);
    if (!page || !page->model().loaded)
        return false;

    page->unSelectShapes();
    page->model().clearNewFlags();
    const qsizetype before = page->model().shapes.size();
    auto importer = std::make_unique<QPDFParser>(nullptr, m_attachmentSerial);
    importer->setDocument(m_document->model());
    importer->programDir = programDir;
    importer->attachmentsPanel = m_attachments;
    const int result = importer->importPageContent(pdfPath, 0, index);
    m_attachmentSerial = importer->attachmentNumber;
    importer.reset();
    if (result != 0 || page->model().shapes.size() == before)
        return false;

    fillFontCombo();
    // The imported objects are built at zoom 1: they take the page's zoom
    // before the undo step records them.
    page->setZoom(m_document->zoom(), false);
    page->pushInsertUndo();
    page->update();
    m_modified = true;
    enabledUndoRedoActions();
    return true;
}
