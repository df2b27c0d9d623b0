/*
 * Draws the page picture and its edge lines on the viewport, then lets QTextEdit paint the text
 * over them.
 */
#include "QTextEditor.h"

#include <QPainter>
#include <QScrollBar>

QTextEditor::QTextEditor(QWidget* parent)
    : QTextEdit(parent)
{
}

QTextEditor::~QTextEditor() = default;

void QTextEditor::setImage(const QImage& image)
{
    m_image = image;
    m_showImage = false;
}

void QTextEditor::setShowImage(bool show)
{
    m_showImage = show;
    viewport()->update();
}

void QTextEditor::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QTextEdit opens its own, since a widget takes
        // only one active painter at a time.
        QPainter painter(viewport());
        painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        if (m_showImage && !m_image.isNull())
            painter.drawImage(QPoint(0, 0), m_image);
        if (!m_image.isNull()) {
            const int w = m_image.width(), h = m_image.height();
            painter.drawLine(w, 0, w, h);
            painter.drawLine(w, h, 0, h);
        }
    }
    QTextEdit::paintEvent(event);
}
