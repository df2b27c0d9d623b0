// The side panel's bookmark and attachment commands: the "Bookmarks" and
// "Attachment" tabs report what the user did, and the window carries it
// out on the document. A change of the outline or of the attachments
// marks the document modified, as the save writes both.
//
// Adding a bookmark and its properties run the bookmark properties dialog
// (no parent, deleted afterwards) through execDialog; the dialog edits its
// own copy, and only after OK does the tree take the record.

#include "BookmarksDialogProp.h"
#include "Document.h"
#include "MainWindow.h"
#include "QBookmarksTree.h"
#include "QThumbnailsList.h"

#include <QAction>

void MainWindow::act_bookmark_item_cliked(int page)
{
    if (!m_document || page < 1 || page > m_document->pageCount())
        return;
    m_thumbnails->setCurrentPage(page - 1);
    m_document->gotoPage(page - 1);
}

void MainWindow::pb_delete_bookmark()
{
    if (!m_bookmarksTree->currentItem())
        return;
    m_bookmarksTree->deleteCurrentBookmark();
    m_modified = true;
}

void MainWindow::pb_add_bookmark()
{
    if (!documentActive)
        return;
    pdf_bookmarks record;
    record.level = -1;
    record.title = tr("untitled");
    record.page = -1;
    BookmarksDialogProp dialog;
    dialog.setNewBookmark(record);
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    m_bookmarksTree->insertBookmark(dialog.bookmark());
    m_modified = true;
}

void MainWindow::act_properties_bookmark(pdf_bookmarks bookmark)
{
    BookmarksDialogProp dialog;
    dialog.setBookmark(bookmark);
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    const pdf_bookmarks edited = dialog.bookmark();
    if (edited == bookmark)
        return;
    m_bookmarksTree->updateCurrentBookmark(edited);
    m_modified = true;
}

void MainWindow::deleteAttach(int id)
{
    // The panel has removed its row; the page object goes with it.
    if (m_document)
        m_document->deleteAttachment(id);
}

void MainWindow::editingFinishedAttach(QString text, int id)
{
    if (m_document)
        m_document->model()->renameAttachment(text, id);
}
