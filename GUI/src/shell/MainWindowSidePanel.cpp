// The side panel's bookmark and attachment commands: the "Bookmarks" and
// "Attachment" tabs report what the user did, and the window carries it
// out on the document. A change of the outline or of the attachments
// marks the document modified, as the save writes both.

#include "Document.h"
#include "MainWindow.h"
#include "QBookmarksTree.h"
#include "QThumbnailsList.h"

#include <QAction>

void MainWindow::act_bookmark_item_cliked(int page)
{
    if (!document || page < 1 || page > document->pageCount())
        return;
    thumbnails->setCurrentPage(page - 1);
    document->gotoPage(page - 1);
}

void MainWindow::pb_delete_bookmark()
{
    if (!bookmarksTree->currentItem())
        return;
    bookmarksTree->deleteCurrentBookmark();
    modified = true;
}

void MainWindow::disableUnbuiltBookmarkCommands()
{
    bookmarksTree->addBookmarkAction()->setEnabled(false);
    bookmarksTree->propertiesBookmarkAction()->setEnabled(false);
}

void MainWindow::deleteAttach(int id)
{
    // The panel has removed its row; the page object goes with it.
    if (document)
        document->deleteAttachment(id);
}

void MainWindow::editingFinishedAttach(QString text, int id)
{
    if (document)
        document->model()->renameAttachment(text, id);
}
