// Text style of the chosen objects (every selected object and the current
// one): font, bold, italic, outline width, size, colour and render mode.
// Each change is one undo step holding the objects as they were. While text
// is edited in place the style belongs to the editor, not to the objects:
// it changes the editor's text and pushes no undo step.

#include "DocPage.h"

#include "PageGeometry.h"
#include "QPDFTextWidget.h"


// The page data restyles the chosen objects (PageModel::restyleObjects);
// the view repaints them and pushes the step, also when it is empty: the
// font tool bar's command is one step whatever it touched.
template <typename Change> void DocPage::restyleChosen(Change change, bool textOnly)
{
    const QVector<QRectF> changed = restyleObjects(m_currentIndex, textOnly, change);
    for (const QRectF& rect : changed)
        update(roundedRect(rect));
    pushUndoRecord(undoRecord);
}

void DocPage::setFont(FT_Face face, int fontIndex)
{
    if (fontIndex < 0)
        return;
    if (m_editIndex >= 0) {
        if (!m_textEditor)
            return;
        GlyphCodeList codes;
        glyphMapForFont(codes, fontIndex);
        m_textEditor->setCodeList(codes);
        m_textEditor->setFontAndReload(face, fontIndex);
        // The font was picked in a box elsewhere: typing goes on in the text.
        m_textEditor->textEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    restyleChosen(
        [face, fontIndex](const PdfShape& s, PdfShape* target) {
            if (!target)
                return s.fontIndex != fontIndex;
            target->setFont(face, fontIndex);
            target->relayoutForFont(fontIndex);
            return true;
        },
        true);
}

void DocPage::setBold(const bool& on)
{
    if (m_editIndex >= 0) {
        // The editor's text takes it; drawn again in its colours.
        if (m_textEditor) {
            m_textEditor->setBold(on, true);
            m_textEditor->setColors(m_textEditor->fillColor(), m_textEditor->strokeColor());
        }
        return;
    }
    if (m_currentIndex < 0 || m_currentIndex >= shapes.size())
        return;
    restyleChosen(
        [on](const PdfShape&, PdfShape* target) {
            if (target)
                target->setBold(on, true);
            return true;
        },
        false);
    emit reloadDoc();
}

void DocPage::setItalic(const bool& on)
{
    if (m_editIndex >= 0) {
        if (m_textEditor) {
            m_textEditor->setItalic(on, true);
            m_textEditor->setColors(m_textEditor->fillColor(), m_textEditor->strokeColor());
        }
        return;
    }
    if (m_currentIndex < 0 || m_currentIndex >= shapes.size())
        return;
    restyleChosen(
        [on](const PdfShape&, PdfShape* target) {
            if (target)
                target->setItalic(on, true);
            return true;
        },
        false);
    emit reloadDoc();
}

void DocPage::setLineWidth(const double& width)
{
    if (m_editIndex >= 0) {
        if (m_textEditor) {
            m_textEditor->setLineWidth(width);
            m_textEditor->setColors(m_textEditor->fillColor(), m_textEditor->strokeColor());
        }
        return;
    }
    if (shapes.isEmpty())
        return;
    restyleChosen(
        [width](const PdfShape&, PdfShape* target) {
            if (target)
                target->lineWidth = width;
            return true;
        },
        false);
    emit reloadDoc();
}

void DocPage::changeFontSize(const int& direction)
{
    if (m_editIndex >= 0)
        textedit_exit_event(1);
    if (shapes.isEmpty())
        return;
    const double step = direction < 0 ? -1.0 : 1.0;
    restyleChosen(
        [step](const PdfShape&, PdfShape* target) {
            if (target)
                target->scaleText(step);
            return true;
        },
        false);
    emit reloadDoc();
}

void DocPage::setTextColor(const QColor& fill, const QColor& stroke)
{
    if (m_editIndex >= 0) {
        if (m_textEditor) {
            m_textEditor->setColors(fill, stroke);
            m_textEditor->textEdit()->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    restyleChosen(
        [fill, stroke](const PdfShape&, PdfShape* target) {
            if (target) {
                target->fillColor = fill;
                target->strokeColor = stroke;
            }
            return true;
        },
        true);
}

void DocPage::setTextMode(int mode)
{
    if (m_editIndex >= 0) {
        // The editor's text takes the mode (a chosen mode ends the synthetic
        // bold, as on objects) and is drawn again in its colours; the commit
        // stores it with the text.
        if (!m_textEditor)
            return;
        m_textEditor->setBold(false, false);
        if (m_textEditor->renderMode() != mode) {
            m_textEditor->setRenderMode(mode);
            m_textEditor->setColors(m_textEditor->fillColor(), m_textEditor->strokeColor());
        }
        return;
    }
    restyleChosen(
        [mode](const PdfShape&, PdfShape* target) {
            if (target) {
                target->renderMode = mode;
                target->bold = false;
            }
            return true;
        },
        true);
}
