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
    m_searchTab->clearResults();
    m_document->searchAll(text, caseSensitive);
}

void MainWindow::searchRes(const QList<search_st_t> hits)
{
    m_searchTab->setResults(hits);
}

void MainWindow::gotoSearchResult(int page, int shapeNo, QString text, bool caseSensitive, int position)
{
    m_document->setViewHeight(scrollArea->height());
    m_document->gotoSearchResult(page, shapeNo, text, caseSensitive, position);
}

void MainWindow::findReturnPressed()
{
    if (loadRunning || m_document->pageCount() == 0)
        return;
    m_document->setViewHeight(scrollArea->height());
    const QString text = searchEdit->text();
    if (text.isEmpty()) {
        searchEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!m_document->findNext(text)) {
        m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        m_messageBox.setText(tr("Can't find :") + QLatin1Char(' ') + text);
        m_messageBox.exec();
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
