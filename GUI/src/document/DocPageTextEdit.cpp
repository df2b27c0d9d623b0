// Text edited where it stands: the page lays the in-place editor over a text
// object (or over the click point for a new text), hands it the object's
// font, glyphs, colours and matrix, and when editing ends writes the
// editor's runs back into the object, or into a new one, as one undo step.

#include "DocPage.h"

#include "DocFont.h"
#include "PageGeometry.h"
#include "QPDFTextWidget.h"
#include "StandardFonts.h"

#include <QFileInfo>
#include <QFont>
#include <QMouseEvent>

namespace {

const QString kHelveticaLabel = QStringLiteral("Standart Font: Helvetica");

} // namespace

int DocPage::newTextFontIndex()
{
    int index = -1;
    if (!m_defaultFontName.isEmpty()) {
        index = fontListFindByName(m_fontList, m_defaultFontName);
        if (index < 0) {
            const QString file = standardFontFile(m_defaultFontName, m_programDir);
            if (!file.isEmpty() && QFileInfo::exists(file))
                index = fontListAddFile(m_fontList, m_defaultFontName, file);
            else
                index = fontListAddQFont(m_fontList, m_defaultFontName, QFont(m_defaultFontName));
        }
    }
    if (index < 0) {
        const QString file = standardFontFile(kHelveticaLabel, m_programDir);
        index = fontListFindByPath(m_fontList, file);
        if (index < 0 && QFileInfo::exists(file))
            index = fontListAddFile(m_fontList, kHelveticaLabel, file);
    }
    return index;
}

void DocPage::startNewText(const QPoint& point)
{
    if (textEditor)
        textedit_exit_event(1);
    const int fontIndex = newTextFontIndex();
    FT_Face face = fontListFace(m_fontList, fontIndex);
    if (fontIndex < 0 || !face) {
        emit ShowMessage(tr("Error loading default font"));
        return;
    }

    textEditor = new QPDFTextWidget(this);
    editIndex = int(shapes.size());
    textEditor->setZoom(zoom);
    textEditor->setFontSize(1.0);
    textEditor->setFontList(m_fontList);
    textEditor->setFont(face, fontIndex);
    textEditor->setGeometry(QRect(point, point + QPoint(19, 19)), 10 * zoom);
    textEditor->setColorsRaw(QColor(Qt::black), QColor(Qt::black));
    textEditor->setTextMatrix(12, 0, 0, 12, 0, 0);
    textEditor->textEdit()->measureEmptyLine();
    openEditor();
}

void DocPage::editText()
{
    if (textEditor || currentIndex < 0 || currentIndex >= shapes.size())
        return;
    const PdfShape& s = shapes[currentIndex];
    if (s.type != PdfShape::Text)
        return;

    textEditor = new QPDFTextWidget(this);
    editIndex = currentIndex;
    textEditor->setColorsRaw(s.fillColor, s.strokeColor);
    const int x = qRound(s.rect.x()), y = qRound(s.rect.y());
    const int w = qRound(s.rect.width()), h = qRound(s.rect.height());
    const double baseline = s.glyphPositions.isEmpty() ? 0.0 : s.glyphPositions.first().y * zoom - (y - 2) - 2.0;
    textEditor->setGeometry(QRect(QPoint(x - 2, y - 2), QPoint(x + w - 1, y + h - 1)), baseline);
    GlyphCodeList codes;
    glyphMapForFont(codes, s.fontIndex);
    textEditor->setCodeList(codes);
    textEditor->setRenderMode(s.renderMode);
    textEditor->setLineWidth(s.lineWidth);
    textEditor->setFontList(m_fontList);
    textEditor->setZoom(zoom);
    textEditor->setFontSize(s.fontSize);
    const PdfShape::TextMatrix& m = s.textMatrix;
    textEditor->setTextMatrix(m.a, m.b, m.c, m.d, m.e, m.f);
    textEditor->setFont(s.face, s.fontIndex);
    textEditor->loadRuns(s.text, s.glyphIds, s.glyphPositions, x - 4);
    textEditor->setBold(s.bold, false);
    textEditor->setItalic(s.italic, false);
    openEditor();
}

void DocPage::openEditor()
{
    textEditor->show();
    textEditor->fitAndClean();
    textEditor->setFocusPolicy(Qt::ClickFocus);
    textEditor->textEdit()->setFocus();
    emit currentShapeChanged(shapeFromEditor());
    connect(textEditor, &QPDFTextWidget::exit_event, this, &DocPage::textedit_exit_event);
    connect(textEditor, &QPDFTextWidget::format_changed, this, &DocPage::textedit_format_changed);
    connect(textEditor, &QPDFTextWidget::ShowMessage, this, &DocPage::showMessage);
    update();
}

void DocPage::textedit_exit_event(const int& code)
{
    if (!textEditor) {
        editIndex = -1;
        return;
    }
    disconnect(textEditor, &QPDFTextWidget::exit_event, this, &DocPage::textedit_exit_event);
    disconnect(textEditor, &QPDFTextWidget::format_changed, this, &DocPage::textedit_format_changed);
    if (code > 0 && textEditor->isModified())
        commitTextEdit();
    editIndex = -1;
    // The editor may be the sender (Escape): it goes when control is back
    // in the event loop.
    QPDFTextWidget* done = textEditor;
    textEditor = nullptr;
    done->hide();
    done->deleteLater();
    update();
    emit reloadDoc();
}

void DocPage::textedit_format_changed()
{
    emit currentShapeChanged(shapeFromEditor());
}

void DocPage::commitTextEdit()
{
    if (editIndex < 0 || !textEditor)
        return;
    const QPoint origin = textEditor->framePosition();
    if (editIndex < shapes.size()) {
        // One step, its own: the record starts empty.
        undoRecord.clear();
        undoRecord.append(editIndex, shapes[editIndex], false);
        pushUndoRecord(undoRecord);
        PdfShape& s = shapes[editIndex];
        const QRect old = roundedRect(s.rect);
        s.setClipPath(QPainterPath());
        s.setPath(QPainterPath());
        textEditor->storeShape(&s, origin);
        s.updateTextBounds();
        update(old);
        update(roundedRect(s.rect));
    } else {
        PdfShape s;
        s.zoom = zoom;
        s.type = PdfShape::Text;
        s.setRect(QRectF(textEditor->geometry()));
        textEditor->storeShape(&s, origin);
        s.updateTextBounds();
        s.pendingPlacement = false;
        addShape(s, true);
        // The new object is one step: one undo removes it.
        undoRecord.clear();
        undoRecord.append(int(shapes.size()) - 1, shapes.last(), true);
        pushUndoRecord(undoRecord);
        update(roundedRect(s.rect));
    }
    editIndex = -1;
}

PdfShape DocPage::shapeFromEditor() const
{
    PdfShape s(PdfShape::None, QColor(), QString(), QRectF());
    if (!textEditor)
        return s;
    s.type = PdfShape::Text;
    s.fillColor = textEditor->fillColor();
    s.strokeColor = textEditor->strokeColor();
    s.fontIndex = textEditor->fontIndex();
    s.setItalic(textEditor->isItalic(), false);
    s.setBold(textEditor->isBold(), false);
    s.renderMode = textEditor->renderMode();
    s.lineWidth = textEditor->lineWidth();
    return s;
}

void DocPage::glyphMapForFont(GlyphCodeList& map, int fontIndex) const
{
    map.clear();
    for (const PdfShape& s : shapes) {
        if (s.type != PdfShape::Text || s.fontIndex != fontIndex)
            continue;
        const qsizetype n = std::min(s.text.size(), s.glyphIds.size());
        // Entries that draw nothing (a ligature's further letters, word
        // spaces) name no glyph for their character.
        for (qsizetype j = 0; j < n; ++j)
            if (s.glyphIds[j] >= 0)
                map.append({s.glyphIds[j], s.text.at(j)});
    }
}
