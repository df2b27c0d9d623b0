// Copy, cut and paste on a page. Selected text, the current text's text and
// the current image go to the system clipboard; page objects travel through
// the Document's own object list, which the Document fills from
// selectedShapes() and hands back to pasteFromClipboard().

#include "DocPage.h"

#include "PageGeometry.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>

namespace {

QString noDataMessage()
{
    return QCoreApplication::translate("DocPage", "The clipboard doesn't contain an data");
}

// The clipboard's picture as a QImage; null when it holds none that can be
// read.
QImage clipboardImage(const QMimeData& data)
{
    const QVariant v = data.imageData();
    if (v.metaType().id() == QMetaType::QImage)
        return v.value<QImage>();
    if (v.metaType().id() == QMetaType::QPixmap)
        return v.value<QPixmap>().toImage();
    if (v.canConvert<QImage>())
        return v.value<QImage>();
    return QImage();
}

} // namespace

void DocPage::copyToClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!m_selectedTextRects.isEmpty()) {
        clipboard->setText(m_selectedText);
    } else if (m_currentIndex >= 0 && m_currentIndex < shapes.size()) {
        const PdfShape& s = std::as_const(shapes)[m_currentIndex];
        if (s.type == PdfShape::Text)
            clipboard->setText(s.text);
        else if (s.type == PdfShape::Image)
            clipboard->setImage(s.image);
    }
    emit isCopyToClipboard();
}

void DocPage::cutToClipboard()
{
    if (m_currentIndex >= 0 && m_currentIndex < shapes.size()) {
        const PdfShape& s = std::as_const(shapes)[m_currentIndex];
        if (s.type == PdfShape::Text)
            QGuiApplication::clipboard()->setText(s.text);
        else if (s.type == PdfShape::Image)
            QGuiApplication::clipboard()->setImage(s.image);
    }
    emit isCutToClipboard();
}

void DocPage::selectedShapes(QList<PdfShape>* out) const
{
    if (!out)
        return;
    for (int i = 0; i < shapes.size(); ++i) {
        if (shapes[i].selected || i == m_currentIndex)
            out->append(shapes[i]);
    }
}

void DocPage::pasteFromClipboard(QList<PdfShape>* list)
{
    undoRecord.clear();
    if (list && !list->isEmpty()) {
        unSelectShapes();
        // Pasted annotations get fresh keys so that they do not merge with
        // the page's own; shapes that shared a key keep sharing one.
        bool havePrevious = false;
        int previousOld = -1;
        int previousNew = -1;
        for (const PdfShape& source : std::as_const(*list)) {
            PdfShape s = source;
            if (s.annotKey >= 0) {
                if (havePrevious && s.annotKey == previousOld) {
                    if (previousNew < 0)
                        previousNew = nextListKey();
                } else {
                    previousOld = s.annotKey;
                    previousNew = nextListKey();
                    havePrevious = true;
                }
                s.annotKey = previousNew;
            }
            // Copies from a document shown at another zoom take this page's.
            s.setZoom(zoom, false, true);
            s.selected = true;
            objectCounter += 1;
            s.objectId = QString::number(objectCounter);
            shapes.append(s);
            PdfShape recorded = s;
            recorded.selected = false;
            undoRecord.append(int(shapes.size()) - 1, recorded, true);
            update(paintedArea(s.rect));
        }
        m_pressedIndex = -1;
        m_currentIndex = int(shapes.size()) - 1;
        if (!undoRecord.isEmpty())
            pushUndoRecord(undoRecord);
        emit reloadDoc();
        return;
    }

    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data && data->hasImage()) {
        const QImage image = clipboardImage(*data);
        if (image.isNull()) {
            // Nothing readable: an empty image object would be invisible
            // and unsaveable.
            emit ShowMessage(noDataMessage());
            return;
        }
        unSelectShapes();
        placePastedImage(image);
        emit reloadDoc();
        return;
    }
    if (data && (data->hasHtml() || data->hasText())) {
        if (m_editIndex >= 0 && m_textEditor)
            return; // the in-place editor takes the paste
        unSelectShapes();
        emit addClipboardText(data->text());
        return;
    }
    emit ShowMessage(noDataMessage());
}

void DocPage::placePastedImage(const QImage& image)
{
    PdfShape s(PdfShape::Image, QColor(), QString(), QRectF(m_pressPoint, QSizeF(image.size())));
    s.setImage(image);
    s.setZoom(zoom, false, false);
    addShape(s, false);
    const int at = int(shapes.size()) - 1;
    undoRecord.clear();
    undoRecord.append(at, shapes[at], true);
    pushUndoRecord(undoRecord);
    update(paintedArea(shapes[at].rect));
}
