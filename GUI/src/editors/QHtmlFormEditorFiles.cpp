// The formatted-text window: HTML files, printing the text to PDF (Apply),
// the close question and the wait of a caller.
#include "QHtmlFormEditor.h"

#include "HtmlFileText.h"
#include "QTextEditor.h"
#include "input_bounds.h"

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include <cmath>

namespace {

const QString kHtmlFilter = QStringLiteral("HTML-Files (*.htm *.html);;All Files (*)");

// Lays out a window that was never shown as showing it would: each layout
// takes its widget's size, and every widget hears of its own (the text
// editor wraps its text at its width only then; before, the text has no
// width and prints as an empty page).
void layOutUnshown(QWidget* widget)
{
    widget->ensurePolished();
    if (QLayout* layout = widget->layout())
        layout->activate();
    QResizeEvent resized(widget->size(), QSize());
    QCoreApplication::sendEvent(widget, &resized);
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow())
            layOutUnshown(w);
    }
}

} // namespace

void QHtmlFormEditor::setCurrentFileName(const QString& fileName)
{
    m_fileName = fileName;
    m_textEdit->document()->setModified(false);
    const QString shown = fileName.isEmpty() ? QStringLiteral("untitled.html") : QFileInfo(fileName).fileName();
    setWindowTitle(tr("%1[*] - %2").arg(shown, tr("Quillmark")));
    setWindowModified(false);
}

void QHtmlFormEditor::fileOpen()
{
    const QString name = QFileDialog::getOpenFileName(this, tr("Open File..."), QString(), kHtmlFilter);
    if (name.isEmpty())
        return;
    if (!load(name))
        QMessageBox::warning(this, tr("Open File..."), tr("Can't read the file:") + QLatin1Char('\n') + name);
}

bool QHtmlFormEditor::load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > bounds::kMaxHtmlFileBytes)
        return false;
    const QByteArray bytes = file.read(bounds::kMaxHtmlFileBytes);
    const QString text = decodeHtmlBytes(bytes);
    if (Qt::mightBeRichText(text)) {
        m_textEdit->setHtml(text);
    } else {
        const qsizetype nul = text.indexOf(QChar(0));
        m_textEdit->setPlainText(nul < 0 ? text : text.left(nul));
    }
    setCurrentFileName(fileName);
    // A loaded text is something Apply can place and closing asks about.
    m_textEdit->document()->setModified(true);
    return true;
}

bool QHtmlFormEditor::fileSaveAs()
{
    const QString name = QFileDialog::getSaveFileName(this, tr("Save as..."), QString(), kHtmlFilter);
    if (name.isEmpty())
        return false;
    return saveHtml(name);
}

bool QHtmlFormEditor::saveHtml(const QString& fileName)
{
    QString target = fileName;
    if (!target.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) &&
        !target.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        target += QLatin1String(".html");

    // The writer closes the device it writes to, so it writes into memory;
    // the file is written beside the target and renamed over it only when
    // complete.
    QBuffer html;
    QTextDocumentWriter writer(&html, "html");
    QSaveFile file(target);
    const bool written = writer.write(m_textEdit->document()) && file.open(QIODevice::WriteOnly) &&
                         file.write(html.data()) == html.data().size() && file.commit();
    if (!written) {
        QMessageBox::warning(this, tr("Save failed"), tr("Can't save to the file:") + QLatin1Char('\n') + target);
        return false;
    }
    setCurrentFileName(target);
    return true;
}

void QHtmlFormEditor::fileSave()
{
    if (printToPdf())
        close();
}

bool QHtmlFormEditor::printToPdf()
{
    // Until the window is first shown, its widgets have not heard their sizes.
    if (!isVisible() && m_textEdit->testAttribute(Qt::WA_PendingResizeEvent))
        layOutUnshown(this);
    QTextDocument* document = m_textEdit->document();
    // One document pixel is one printer pixel at 96 dpi: 0.75 pt. The page is
    // rounded up to whole points so that nothing of the last line is cut.
    const QSizeF pixels = document->size();
    const QSizeF points(std::max(1.0, std::ceil(pixels.width() * 0.75)),
                        std::max(1.0, std::ceil(pixels.height() * 0.75)));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(96);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer.setOutputFileName(pdfOutputPath);

    QPainter painter;
    bool printed = !pdfOutputPath.isEmpty() && painter.begin(&printer);
    if (printed) {
        document->drawContents(&painter);
        printed = painter.end();
    }
    if (!printed) {
        QMessageBox::warning(this, tr("Apply"), tr("Can't write the file:") + QLatin1Char('\n') + pdfOutputPath);
        return false;
    }
    document->setModified(false);
    return true;
}

void QHtmlFormEditor::closeEvent(QCloseEvent* event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

bool QHtmlFormEditor::maybeSave()
{
    if (!m_textEdit->document()->isModified())
        return true;
    const QMessageBox::StandardButton answer =
        QMessageBox::warning(this, tr("Quillmark"), tr("The document has been modified.\nDo you want to apply your changes?"),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return printToPdf();
    return answer != QMessageBox::Cancel;
}

void QHtmlFormEditor::setOutputFolder(const QString& folder)
{
    pdfOutputPath = QDir(folder).filePath(QStringLiteral("formatted-text.pdf"));
}

QString QHtmlFormEditor::run()
{
    if (!pdfOutputPath.isEmpty())
        QFile::remove(pdfOutputPath);
    show();
    centerOnScreen();
    while (isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !pdfOutputPath.isEmpty() && QFileInfo::exists(pdfOutputPath) ? pdfOutputPath : QString();
}
