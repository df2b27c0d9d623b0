// File > Export to: Images (the "Export to Image" dialog, then the
// document's image export under the wait cursor, then its outcome), DOCX and
// HTML (a file dialog, then the document's export; a failure is reported).

#include "Document.h"
#include "DocumentExport.h"
#include "MainWindow.h"
#include "PageImageExport.h"
#include "ProductInfo.h"
#include "SaveImageDialog.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>

void MainWindow::on_actionSave_As_Image_triggered(bool)
{
    if (m_document->pageCount() == 0)
        return;
    SaveImageDialog dialog(this);
    dialog.setPageCount(m_document->pageCount());
    dialog.setValues(m_settings.exportImagePath, m_settings.imageFormat, m_settings.tiffFormat, m_settings.jpegLevel);
    // The page's size in points as they are, so the sizes shown are the
    // sizes written (a cut to whole points lost up to 4 pixels at 300 dpi).
    dialog.setPageWidth(m_document->currentPageWidth());
    dialog.setPageHeight(m_document->currentPageHeight());
    if (dialog.exec() != QDialog::Accepted)
        return;

    m_settings.exportImagePath = dialog.fileName();
    m_settings.imageFormat = dialog.format();
    int from = 1, to = 1;
    dialog.getPageRange(from, to);
    m_settings.tiffFormat = dialog.tiffCompression();
    m_settings.jpegLevel = dialog.jpegQuality();

    // Text still in an open in-place editor belongs on the pages written.
    m_document->endTextEditing();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Pages are rendered from their objects: let the loader finish handing
    // pages over first, so no page is read while it is being filled.
    while (!m_loadStopped)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Export pixels are page points x dpi / 72, whatever the screen.
    const double zoom = dialog.dpi / double(m_document->model()->resolution());
    const ImageExportResult result =
        savePageImages([this](int index, double z) { return m_document->pageImageAtZoom(index, z); },
                       m_settings.exportImagePath, m_settings.imageFormat, from, to, zoom, m_settings.tiffFormat,
                       m_settings.jpegLevel, dialog.dpi, dialog.isMultiPage());
    QApplication::restoreOverrideCursor();

    if (result.ok()) {
        m_messageBox.setWindowTitle(QString::fromLatin1(g_productName));
        m_messageBox.setText(tr("Export completed"));
        m_messageBox.exec();
        return;
    }
    QString text;
    if (!result.failedFiles.isEmpty())
        text = tr("Can't save to the file:") + result.failedFiles.join(QLatin1Char('\n'))
            + (result.reason.isEmpty() ? tr("\nThe file may be read-only or used by another application.")
                                       : QLatin1Char('\n') + result.reason);
    if (!result.keptPageFiles.isEmpty()) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += tr("These pages could not be added to the multi-page file and were kept as:\n")
            + result.keptPageFiles.join(QLatin1Char('\n'));
    }
    m_messageBox.setWindowTitle(tr("Export failed"));
    m_messageBox.setText(text);
    m_messageBox.exec();
}

void MainWindow::exportDocument(const QString& title, const QString& filter, const QString& ending, bool docx)
{
    if (m_document->pageCount() == 0)
        return;
    QString selected;
    const QString chosen = m_saveAsPrompt ? m_saveAsPrompt(m_settings.savePath, filter, &selected)
                                        : QFileDialog::getSaveFileName(this, title, m_settings.savePath, filter,
                                                                       &selected, QFileDialog::DontResolveSymlinks);
    if (chosen.size() < 4) {
        setDocumentModes(false);
        return;
    }
    QString name = chosen;
    if (name.right(ending.size()).toLower() != ending)
        name += ending;

    m_document->endTextEditing();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The pages are read from their objects: the loader hands every page
    // over first.
    while (!m_loadStopped)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const file_settings_t options = m_fileSettings;
    const PdfSaveResult result =
        docx ? saveDocx(*m_document->model(), name, options, -1, -1)
             : saveHtml(*m_document->model(), name, options, -1, -1);
    QApplication::restoreOverrideCursor();
    m_settings.savePath = QFileInfo(name).absoluteDir().absolutePath() + QLatin1Char('/');
    if (!result.saved)
        showSaveFailed(name, result.error);
    setDocumentModes(false);
}

void MainWindow::on_actionSave_as_Docx_triggered(bool)
{
    exportDocument(tr("Save As Docx"), QStringLiteral("Docx Files (*.docx)"), QStringLiteral(".docx"), true);
}

void MainWindow::on_actionHTML_triggered(bool)
{
    exportDocument(tr("Save As HTML"), QStringLiteral("HTML Files (*.html)"), QStringLiteral(".html"), false);
}
