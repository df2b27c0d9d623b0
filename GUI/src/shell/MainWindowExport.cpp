// File > Export to > Images: the "Export to Image" dialog, then the
// document's image export under the wait cursor, then its outcome.

#include "Document.h"
#include "MainWindow.h"
#include "ProductInfo.h"
#include "SaveImageDialog.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>

void MainWindow::on_actionSave_As_Image_triggered(bool)
{
    if (document->pageCount() == 0)
        return;
    SaveImageDialog dialog(this);
    dialog.setPageCount(document->pageCount());
    dialog.setValues(exportImagePath, imageFormat, tiffFormat, jpegLevel);
    dialog.setPageWidth(int(document->currentPageWidth()));
    dialog.setPageHeight(int(document->currentPageHeight()));
    if (dialog.exec() != QDialog::Accepted)
        return;

    exportImagePath = dialog.fileName();
    imageFormat = dialog.format();
    int from = 1, to = 1;
    dialog.getPageRange(from, to);
    tiffFormat = dialog.tiffCompression();
    jpegLevel = dialog.jpegQuality();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Pages are rendered from their objects: let the loader finish handing
    // pages over first, so no page is read while it is being filled.
    while (!pdfLoadStopped)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Export pixels are page points x dpi / 72, whatever the screen.
    const double zoom = dialog.dpi / double(document->model()->resolution());
    const ImageExportResult result = document->saveAsImage(exportImagePath, imageFormat, from, to, zoom, tiffFormat,
                                                           jpegLevel, dialog.dpi, dialog.isMultiPage());
    QApplication::restoreOverrideCursor();

    if (result.ok()) {
        messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        messageBox.setText(tr("Export completed"));
        messageBox.exec();
        return;
    }
    QString text;
    if (!result.failedFiles.isEmpty())
        text = tr("Can't save to the file:") + result.failedFiles.join(QLatin1Char('\n'))
            + tr("\nThe file may be read-only or used by another application.");
    if (!result.keptPageFiles.isEmpty()) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += tr("These pages could not be added to the multi-page file and were kept as:\n")
            + result.keptPageFiles.join(QLatin1Char('\n'));
    }
    messageBox.setWindowTitle(tr("Export failed"));
    messageBox.setText(text);
    messageBox.exec();
}
