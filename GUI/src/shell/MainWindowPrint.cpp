// File > Print: the system print dialog over the document's pages, then the
// document's print road.

#include "Document.h"
#include "MainWindow.h"
#include "PrintFileName.h"

#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

void MainWindow::on_actionPrint_triggered(bool)
{
    const int count = m_document->pageCount();
    if (count == 0)
        return;
    // Opened with the user password, a protected file prints only when its
    // permissions allow it.
    if (m_keptProtection && !m_keptProtection->allowsPrinting()) {
        showPlainMessage(KeptProtection::printingRefusal());
        return;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    // The range offered stops at the last page; the document's print cuts
    // any range that still reaches past it.
    dialog.setMinMax(1, count);
    // The dialog would build the name for printing to a file from the
    // document name (the window title), in the working folder: offer the
    // document's own folder and name instead, never an existing file.
    if (auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        fileName->setText(printFileName(m_currentFile));
    if (execDialog(&dialog) == QDialog::Accepted) {
        // Pages are rendered from their objects: let the loader hand every
        // page over first, so that none is read while it is being filled.
        finishLoading();
        // Text still in an open in-place editor is printed with its page.
        m_document->endTextEditing();
        m_document->print(&printer);
    }
    setDocumentModes(false);
}
