// The in-place editor's frame: set-up forwarded to the editor, synthetic
// bold and italic, growing with the text, Escape and the thin blue frame.

#include "QPDFTextWidget.h"

#include "DocFont.h"
#include "PdfShape.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

QPDFTextWidget::QPDFTextWidget(QWidget* page)
    : QWidget(page)
{
    editor = new QPDFPlainTextEdit(this);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    editor->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // Without wrapping, the document is as wide as its longest line, which is the width
    // textChanged gives the frame.
    editor->setLineWrapMode(QTextEdit::NoWrap);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setFrameShape(QFrame::NoFrame);
    editor->viewport()->setAutoFillBackground(false);
    connect(editor, &QTextEdit::textChanged, this, &QPDFTextWidget::textChanged);
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &QPDFTextWidget::currentCharFormatChanged);
    connect(editor, &QPDFPlainTextEdit::ShowMessage, this, &QPDFTextWidget::showMessage);
}

QPDFTextWidget::~QPDFTextWidget()
{
    // Deleting a child widget also takes it off this widget's child list, so QWidget's destructor
    // doesn't delete it a second time.
    delete editor;
}

// r is in the page's coordinates, while the editor fills the frame from its own 0,0. framePos is
// read after the move, because reloadInFont needs the frame's new place.
void QPDFTextWidget::setGeometry(const QRect& r, double baseline)
{
    QWidget::setGeometry(r);
    editor->setGeometry(0, 0, r.width(), r.height());
    editor->setBaseline(baseline);
    framePos = pos();
}

// Uses the editor's zoom, so zoom has to be set first. The pixel size is the mean of a and d times
// zoom: 12 and 12 at zoom 1.5 give 18. The clamp keeps it from 1 to 16384 before it becomes an
// int.
void QPDFTextWidget::setTextMatrix(float a, float b, float c, float d, float e, float f)
{
    editor->setMatrix(a, b, c, d, e, f);
    const double s = (double(a) + double(d)) * 0.5 * editor->zoom;
    QFont font = editor->font();
    font.setPixelSize(std::max(1, int(std::trunc(std::clamp(s, 1.0, 16384.0)))));
    editor->setFont(font);
    // With a and d both 0, as in a quarter turn, s is 0: the font gets 1 pixel and the character
    // formats keep their size.
    if (s > 0) {
        QTextCharFormat format;
        format.setFontPointSize(std::min(s, 16384.0));
        QTextCursor all(editor->document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(format);
        // Covers what is typed next; the merge above reaches only text already in the document.
        editor->mergeCurrentCharFormat(format);
    }
}

void QPDFTextWidget::setFont(FT_Face face, int index)
{
    m_fontName = fontListName(fontList, index);
    editor->setFace(face, index);
}

void QPDFTextWidget::setFontAndReload(FT_Face face, int index)
{
    setFont(face, index);
    editor->reloadInFont(framePos);
    emit format_changed();
}

// Works on a throwaway shape and takes back only c, so the other matrix numbers stay. Images
// already in the text are not rendered again here.
void QPDFTextWidget::setItalic(bool on, bool apply)
{
    // The skew is the one a text object's italic gives.
    PdfShape probe;
    probe.setTextMatrix(editor->matrix[0], editor->matrix[1], editor->matrix[2], editor->matrix[3],
                        editor->matrix[4], editor->matrix[5]);
    probe.italic = editor->italic;
    probe.setItalic(on, apply);
    editor->italic = on;
    editor->matrix[2] = probe.textMatrix.c;
}

// As in setItalic, a throwaway shape does the work; stroke colour, render mode and line width come
// back from it, the fill colour does not.
void QPDFTextWidget::setBold(bool on, bool apply)
{
    PdfShape probe;
    probe.setTextMatrix(editor->matrix[0], editor->matrix[1], editor->matrix[2], editor->matrix[3],
                        editor->matrix[4], editor->matrix[5]);
    probe.fillColor = editor->fillColor;
    probe.strokeColor = editor->strokeColor;
    probe.renderMode = editor->renderMode;
    probe.lineWidth = editor->lineWidth;
    probe.setBold(on, apply);
    editor->bold = on;
    editor->strokeColor = probe.strokeColor;
    editor->renderMode = probe.renderMode;
    editor->lineWidth = probe.lineWidth;
}

// False for an emptied text even after edits; isEmptied reports that case.
bool QPDFTextWidget::isModified() const
{
    if (editor->document()->toPlainText().isEmpty())
        return false;
    return editor->document()->isModified();
}

bool QPDFTextWidget::isEmptied() const
{
    return editor->document()->isModified() && editor->document()->toPlainText().isEmpty();
}

void QPDFTextWidget::fitAndClean()
{
    textChanged();
    // Filling the editor counts as a change to the document, so the flag is cleared for isModified
    // to tell of later edits only.
    editor->document()->setModified(false);
    editor->update();
}

// Runs at every text change. A document 200.6 by 40 gives an editor of 200 by 55 and a frame of
// 210 by 55. Sizes are capped before the int conversion.
void QPDFTextWidget::textChanged()
{
    const QSizeF size = editor->document()->size();
    const int w = int(std::trunc(std::min(size.width(), 32767.0)));
    const int h = int(std::trunc(std::min(size.height() + 15, 32767.0)));
    editor->resize(w, h);
    const QSize frame(int(std::trunc(std::min(size.width() + 10, 32767.0))), h);
    setMinimumSize(frame);
    // Equal minimum and maximum pin the frame to this size.
    setMaximumSize(frame);
}

void QPDFTextWidget::currentCharFormatChanged(const QTextCharFormat&)
{
    emit format_changed();
}

void QPDFTextWidget::showMessage(QString text)
{
    emit ShowMessage(text);
}

void QPDFTextWidget::keyPressEvent(QKeyEvent* event)
{
    // Keys the editor passes up never reach the page.
    event->accept();
    if (event->key() == Qt::Key_Escape)
        emit exit_event(1);
}

void QPDFTextWidget::paintEvent(QPaintEvent*)
{
    // A turned run's frame is drawn turned, by the page.
    if (m_lineTurn.turned())
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::blue, 1));
    painter.setBrush(Qt::NoBrush);
    // drawRect's outline reaches one pixel past the QRect: at width 100 the corner is 98 and the
    // line falls on 99, the last visible column.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}

void QPDFTextWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    editor->setFocus();
}
