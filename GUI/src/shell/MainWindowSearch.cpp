// Search: the side panel lists every place the searched text stands
// and shows a hit when its line is clicked; the Find tool bar field (with
// Find and Find Next) steps from the current page to the next hit,
// starting again at the first page after the last. Neither runs while a
// loader still fills the pages.

#include "Document.h"
#include "MainWindow.h"
#include "ProductInfo.h"
#include "ScrollArea.h"
#include "SearchFormTab.h"
#include "SearchLineEdit.h"

void MainWindow::searchAll(QString text, bool caseSensitive)
{
    if (loadRunning)
        return;
    searchTab->clearResults();
    document->searchAll(text, caseSensitive);
}

void MainWindow::searchRes(const QList<search_st_t> hits)
{
    searchTab->setResults(hits);
}

void MainWindow::gotoSearchResult(int page, int shapeNo, QString text, bool caseSensitive, int position)
{
    document->setViewHeight(scrollArea->height());
    document->gotoSearchResult(page, shapeNo, text, caseSensitive, position);
}

void MainWindow::findReturnPressed()
{
    if (loadRunning || document->pageCount() == 0)
        return;
    document->setViewHeight(scrollArea->height());
    const QString text = searchEdit->text();
    if (text.isEmpty()) {
        searchEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!document->findNext(text)) {
        messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        messageBox.setText(tr("Can't find :") + QLatin1Char(' ') + text);
        messageBox.exec();
    }
}

void MainWindow::on_actionFind_triggered(bool)
{
    findReturnPressed();
}

void MainWindow::on_actionFind_Next_triggered(bool)
{
    findReturnPressed();
}
