// Moving through the document: the page actions and the page box, the
// refresh of the page controls when the page changes, the zoom box with
// Zoom In, Zoom Out and Actual Size, Ctrl + wheel zoom, wheel scrolling,
// the Hand Tool drag and the note editors that follow the scrolling.

#include "DocPage.h"
#include "Document.h"
#include "MainWindow.h"
#include "QThumbnailsList.h"
#include "ScrollArea.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>

// ---- page actions ------------------------------------------------------------

void MainWindow::on_actionFirst_Page_triggered(bool)
{
    if (m_document->pageCount() == 0)
        return;
    // firstPage() moves the document and also returns the new index, so one call serves both the
    // document and the strip.
    m_thumbnails->setCurrentPage(m_document->firstPage());
    // Asked after the move, so the Undo action reflects the document as it stands on the new page.
    setActionOn(ui->actionUndo, m_document->canUndo());
    scrollArea->scrollToWidgetTop();
}

void MainWindow::on_actionPrevious_Page_triggered(bool)
{
    if (m_document->pageCount() == 0)
        return;
    m_thumbnails->setCurrentPage(m_document->previousPage());
    setActionOn(ui->actionUndo, m_document->canUndo());
    scrollArea->scrollToWidgetTop();
}

void MainWindow::on_actionNext_Page_triggered(bool)
{
    if (m_document->pageCount() == 0)
        return;
    m_thumbnails->setCurrentPage(m_document->nextPage());
    setActionOn(ui->actionUndo, m_document->canUndo());
    scrollArea->scrollToWidgetTop();
}

void MainWindow::on_actionLast_Page_triggered(bool)
{
    if (m_document->pageCount() == 0)
        return;
    m_thumbnails->setCurrentPage(m_document->lastPage());
    setActionOn(ui->actionUndo, m_document->canUndo());
    scrollArea->scrollToWidgetTop();
}

void MainWindow::Spin_valueChanged(int value)
{
    // PageChange() writes to this box under updatingControls, and that must not start another page
    // change. The box counts from 1 and the document from 0: with index 4 current, a value of 5
    // asks for nothing.
    if (updatingControls || m_document->pageCount() == 0 || value == m_document->currentPageIndex() + 1)
        return;
    m_thumbnails->setCurrentPage(value - 1);
    m_document->gotoPage(value - 1);
    scrollArea->scrollToWidgetTop();
}

void MainWindow::PageChange()
{
    // The former value is put back at the end, not false, so that a caller that had already raised
    // the guard keeps it.
    const bool wasUpdating = updatingControls;
    updatingControls = true;
    const int count = m_document->pageCount();
    const int current = m_document->currentPageIndex();
    pageCountLabel->setText(QStringLiteral(" / ") + QString::number(count));
    // The maximum goes first because a spin box clamps its value: going from 3 pages to 10, a
    // value of 8 set too early would end up as 3.
    pageSpin->setMaximum(count);
    pageSpin->setValue(current + 1);

    const PdfShape shape = m_document->currentShape();
    if (shape.type == PdfShape::None) {
        enabledFontActions(false);
        enabledEditActions(false);
    } else {
        enabledEditActions(true);
        // For a text shape the font actions stay as they are here; currentShapeChanged() receives
        // the shape at the end.
        if (shape.type != PdfShape::Text)
            enabledFontActions(false);
    }
    refreshPageActions();

    m_thumbnails->setCurrentPage(current);
    scrollArea->scrollToWidgetTop();
    updatingControls = wasUpdating;
    // Runs after the guard is restored, so it sees the caller's state of updatingControls.
    currentShapeChanged(shape);
}

// ---- zoom ----------------------------------------------------------------------------

void MainWindow::zoom_currentIndexChanged(int index)
{
    if (m_document->pageCount() == 0)
        return;
    // While this flag is up, scrollBy() leaves the note editors where they are: the scroll bar
    // moves because of the zoom, not because the user scrolled.
    m_zoomFromWheel = true;
    // Steps count from 1 and entries from 0, so entry 3 asks for step 4. The result is the scroll
    // position that suits the new zoom.
    scrollToZoomedPosition(m_document->setZoomStep(index + 1));
    // Entry 3 is the actual size, the one that on_actionActual_Size_triggered() selects, so the
    // action is off while it is chosen.
    setActionOn(ui->actionActual_Size, zoomCombo->currentIndex() != 3);
    m_zoomFromWheel = false;
}

void MainWindow::scrollToZoomedPosition(int position)
{
    QScrollBar* bar = scrollArea->verticalScrollBar();
    bar->setValue(position);
    // The bar clamps the position to its range and signals nothing when its value stays the same,
    // so the document is moved here if it does not match. A bar value of 400 means y = -400.
    if (m_document->y() != -bar->value())
        m_document->move(m_document->x(), -bar->value());
}

void MainWindow::on_actionZoom_In_triggered(bool)
{
    // Only the box is changed; the zoom itself follows from its index change. The last entry is
    // the upper limit.
    if (m_document->pageCount() > 0 && zoomCombo->currentIndex() < zoomCombo->count() - 1)
        zoomCombo->setCurrentIndex(zoomCombo->currentIndex() + 1);
}

void MainWindow::on_actionZoom_Out_triggered(bool)
{
    if (m_document->pageCount() > 0 && zoomCombo->currentIndex() > 0)
        zoomCombo->setCurrentIndex(zoomCombo->currentIndex() - 1);
}

void MainWindow::on_actionActual_Size_triggered(bool)
{
    if (m_document->pageCount() == 0)
        return;
    m_zoomFromWheel = true;
    zoomCombo->setCurrentIndex(3);
    // Raised again because zoom_currentIndexChanged(), run by a changed index, lowers the flag
    // when it ends. If entry 3 was already chosen no change is signalled, and actualSize() below
    // still does the work.
    m_zoomFromWheel = true;
    scrollToZoomedPosition(m_document->actualSize());
    setActionOn(ui->actionActual_Size, false);
    m_zoomFromWheel = false;
}

// ---- wheel, drag and scrolling ---------------------------------------------------

void MainWindow::scrollMouse(int delta)
{
    if (!m_document->ctrlHeld()) {
        QScrollBar* bar = scrollArea->verticalScrollBar();
        // A positive delta scrolls up by half its amount: 120 lowers the bar value by 60.
        bar->setValue(bar->value() - delta / 2);
        return;
    }
    if (m_document->pageCount() == 0)
        return;
    // With Ctrl held, a wheel event moves one zoom entry, however large its delta; past either end
    // of the list nothing happens.
    const int next = zoomCombo->currentIndex() + (delta > 0 ? 1 : -1);
    if (next < 0 || next >= zoomCombo->count())
        return;
    m_zoomFromWheel = true;
    zoomCombo->setCurrentIndex(next);
    m_zoomFromWheel = false;
}

void MainWindow::MoveDoc(int dx, int dy)
{
    // Subtracting makes the page follow the drag: a positive dy lowers the bar value, and the
    // content moves down.
    if (dy != 0)
        scrollArea->verticalScrollBar()->setValue(scrollArea->verticalScrollBar()->value() - dy);
    if (dx != 0)
        scrollArea->horizontalScrollBar()->setValue(scrollArea->horizontalScrollBar()->value() - dx);
}

void MainWindow::scrollBy(int dy)
{
    // Note editors follow plain scrolling only, not the bar movements that come with a zoom or
    // while Ctrl is held.
    if (!m_document || m_zoomFromWheel || m_document->ctrlHeld())
        return;
    m_document->moveNoteEditors(dy);
}

// ---- the strip follows the page list ---------------------------------------------

void MainWindow::syncThumbnails()
{
    m_thumbnails->clear();
    // Slots are added in page order, so that a slot's index is its page's index.
    for (int i = 0; i < m_document->pageCount(); ++i)
        m_thumbnails->addImage(m_document->pageData(i)->loaded);
    // An index kept from the former list could name another page in the rebuilt strip, so none is
    // current until the next line selects one.
    m_thumbnails->currentIndex = -1;
    m_thumbnails->setCurrentPage(m_document->currentPageIndex());
}
