// Text edited where it stands: the page lays the in-place editor over a text
// object (or over the click point for a new text), hands it the object's
// font, glyphs, colours and matrix, and when editing ends writes the
// editor's runs back into the object, or into a new one, as one undo step;
// a run whose text was all deleted is deleted, as one undo step too.

#include "DocPage.h"
#include "EditedSpans.h"

#include "DocFont.h"
#include "PageGeometry.h"
#include "PagePaint.h"
#include "QPDFTextWidget.h"
#include "StandardFonts.h"

#include <QFileInfo>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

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
    if (m_textEditor)
        textedit_exit_event(1);
    const int fontIndex = newTextFontIndex();
    FT_Face face = fontListFace(m_fontList, fontIndex);
    if (fontIndex < 0 || !face) {
        emit ShowMessage(tr("Error loading default font"));
        return;
    }

    m_textEditor = new QPDFTextWidget(this);
    m_editIndex = int(shapes.size());
    m_textEditor->setZoom(zoom);
    m_textEditor->setFontSize(1.0);
    m_textEditor->setFontList(m_fontList);
    m_textEditor->setFont(face, fontIndex);
    m_textEditor->setGeometry(QRect(point, point + QPoint(19, 19)), 10 * zoom);
    m_textEditor->setColorsRaw(QColor(Qt::black), QColor(Qt::black));
    m_textEditor->setTextMatrix(12, 0, 0, 12, 0, 0);
    m_textEditor->textEdit()->measureEmptyLine();
    openEditor();
}

void DocPage::editText()
{
    if (m_textEditor || m_currentIndex < 0 || m_currentIndex >= shapes.size())
        return;
    if (shapes[m_currentIndex].type != PdfShape::Text)
        return;
    // A turned or slanted run is edited level, from its first glyph on.
    const TextLineTurn turn = TextLineTurn::of(shapes[m_currentIndex]);
    PdfShape s = shapes[m_currentIndex];
    if (turn.turned()) {
        turn.toLevel(&s);
        s.updateTextBounds();
    }

    m_textEditor = new QPDFTextWidget(this);
    m_textEditor->setLineTurn(turn);
    m_editIndex = m_currentIndex;
    m_textEditor->setColorsRaw(s.fillColor, s.strokeColor);
    const int x = qRound(s.rect.x()), y = qRound(s.rect.y());
    const int w = qRound(s.rect.width()), h = qRound(s.rect.height());
    const double baseline = s.glyphPositions.isEmpty() ? 0.0 : s.glyphPositions.first().y * zoom - (y - 2) - 2.0;
    m_textEditor->setGeometry(QRect(QPoint(x - 2, y - 2), QPoint(x + w - 1, y + h - 1)), baseline);
    // A Type 3 run holds the glyphs traced when it was loaded; the font's
    // latest program holds every glyph any of its runs shows, under the
    // same ids, so a letter shown anywhere in the font can be typed.
    const int fontIndex = fontListLatestProgram(m_fontList, s.fontIndex);
    FT_Face face = fontIndex != s.fontIndex ? fontListFace(m_fontList, fontIndex) : s.face;
    GlyphCodeList codes;
    glyphMapForFont(codes, fontIndex);
    m_textEditor->setCodeList(codes);
    m_textEditor->setRenderMode(s.renderMode);
    m_textEditor->setLineWidth(s.lineWidth);
    m_textEditor->setFontList(m_fontList);
    m_textEditor->setZoom(zoom);
    m_textEditor->setFontSize(s.fontSize);
    const PdfShape::TextMatrix& m = s.textMatrix;
    m_textEditor->setTextMatrix(m.a, m.b, m.c, m.d, m.e, m.f);
    m_textEditor->setFont(face, fontIndex);
    m_textEditor->loadRuns(s.text, s.glyphIds.toList(), s.glyphPositions.toList(), x - 4);
    m_textEditor->setBold(s.bold, false);
    m_textEditor->setItalic(s.italic, false);
    openEditor();
}

void DocPage::openEditor()
{
    m_textEditor->show();
    m_textEditor->fitAndClean();
    m_textEditor->setFocusPolicy(Qt::ClickFocus);
    m_textEditor->textEdit()->setFocus();
    emit currentShapeChanged(shapeFromEditor());
    connect(m_textEditor, &QPDFTextWidget::exit_event, this, &DocPage::textedit_exit_event);
    connect(m_textEditor, &QPDFTextWidget::format_changed, this, &DocPage::textedit_format_changed);
    // A refused character is a note, not a box: typing goes on.
    connect(m_textEditor, &QPDFTextWidget::ShowMessage, this, &DocPage::ShowNote);
    if (m_textEditor->lineTurn().turned()) {
        // The page draws the turned run from the editor's text: again at
        // every change of the text or of the caret.
        QPDFPlainTextEdit* edit = m_textEditor->textEdit();
        connect(edit, &QTextEdit::textChanged, this, qOverload<>(&QWidget::update));
        connect(edit, &QTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    }
    update();
}

void DocPage::drawTurnedEdit(QPainter& painter, const PagePaintSettings& settings)
{
    if (!m_textEditor || !m_textEditor->lineTurn().turned() || m_editIndex < 0)
        return;
    const TextLineTurn& turn = m_textEditor->lineTurn();
    const double z = zoom > 0 ? zoom : 1.0;
    PdfShape shown = m_editIndex < shapes.size() ? shapes[m_editIndex] : PdfShape();
    shown.type = PdfShape::Text;
    shown.zoom = zoom;
    m_textEditor->storeShape(&shown, m_textEditor->framePosition());
    shown.updateTextBounds();
    QRectF rect = shown.rect;
    paintPageObject(painter, shown, zoom, settings, rect);

    // A point of the level editor (page pixels) where the turned run shows it.
    auto turned = [&](const QPointF& p) {
        double x = 0, y = 0;
        turn.levelToPage(p.x() / z, p.y() / z, &x, &y);
        return QPointF(x * z, y * z);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF frame(m_textEditor->geometry());
    painter.setPen(QPen(Qt::blue, 1));
    painter.drawPolygon(QPolygonF({turned(frame.topLeft()), turned(frame.topRight()), turned(frame.bottomRight()),
                                   turned(frame.bottomLeft())}));
    QPDFPlainTextEdit* edit = m_textEditor->textEdit();
    if (edit->hasFocus()) {
        const QRectF caret = QRectF(edit->cursorRect()).translated(frame.topLeft() + QPointF(edit->pos()));
        painter.setPen(QPen(palette().text().color(), 2));
        painter.drawLine(turned(QPointF(caret.center().x(), caret.top())),
                         turned(QPointF(caret.center().x(), caret.bottom())));
    }
    painter.restore();
}

void DocPage::textedit_exit_event(const int& code)
{
    if (!m_textEditor) {
        m_editIndex = -1;
        return;
    }
    disconnect(m_textEditor, &QPDFTextWidget::exit_event, this, &DocPage::textedit_exit_event);
    disconnect(m_textEditor, &QPDFTextWidget::format_changed, this, &DocPage::textedit_format_changed);
    // A run whose text was all deleted is deleted with it; a new text left
    // empty never was an object.
    const QString emptied = code > 0 && m_editIndex >= 0 && m_editIndex < shapes.size() && m_textEditor->isEmptied()
                                ? shapes[m_editIndex].objectId
                                : QString();
    if (code > 0 && m_textEditor->isModified())
        commitTextEdit();
    m_editIndex = -1;
    // The editor may be the sender (Escape): it goes when control is back
    // in the event loop.
    QPDFTextWidget* done = m_textEditor;
    m_textEditor = nullptr;
    done->hide();
    done->deleteLater();
    update();
    if (!emptied.isEmpty())
        deleteShapeById(emptied);  // which tells the document
    else
        emit reloadDoc();
}

void DocPage::textedit_format_changed()
{
    emit currentShapeChanged(shapeFromEditor());
}

void DocPage::commitTextEdit()
{
    if (m_editIndex < 0 || !m_textEditor)
        return;
    const QPoint origin = m_textEditor->framePosition();
    if (m_editIndex < shapes.size()) {
        // One step, its own: the record starts empty.
        undoRecord.clear();
        undoRecord.append(m_editIndex, shapes[m_editIndex], false);
        PdfShape& s = shapes[m_editIndex];
        const QString before = s.text;
        const QRect old = roundedRect(s.rect);
        s.setClipPath(QPainterPath());
        s.setPath(QPainterPath());
        m_textEditor->storeShape(&s, origin);
        s.updateTextBounds();
        // A changed text no longer reads as the spans around it said: they
        // lose their replacement text, for every run they hold, in this step.
        if (s.text != before) {
            EditedSpans spans(s.optionalContent);
            for (int i = 0; !spans.empty() && i < shapes.size(); ++i) {
                if (!spans.holds(shapes[i].optionalContent))
                    continue;
                if (i != m_editIndex)
                    undoRecord.append(i, shapes[i], false);
                shapes[i].optionalContent = spans.without(shapes[i].optionalContent);
            }
        }
        pushUndoRecord(undoRecord);
        update(old);
        update(roundedRect(s.rect));
    } else {
        PdfShape s;
        s.zoom = zoom;
        s.type = PdfShape::Text;
        s.setRect(QRectF(m_textEditor->geometry()));
        m_textEditor->storeShape(&s, origin);
        s.updateTextBounds();
        s.pendingPlacement = false;
        addShape(s, true);
        // The new object is one step: one undo removes it.
        undoRecord.clear();
        undoRecord.append(int(shapes.size()) - 1, shapes.last(), true);
        pushUndoRecord(undoRecord);
        update(roundedRect(s.rect));
    }
    m_editIndex = -1;
}

PdfShape DocPage::shapeFromEditor() const
{
    PdfShape s(PdfShape::None, QColor(), QString(), QRectF());
    if (!m_textEditor)
        return s;
    s.type = PdfShape::Text;
    s.fillColor = m_textEditor->fillColor();
    s.strokeColor = m_textEditor->strokeColor();
    s.fontIndex = m_textEditor->fontIndex();
    s.setItalic(m_textEditor->isItalic(), false);
    s.setBold(m_textEditor->isBold(), false);
    s.renderMode = m_textEditor->renderMode();
    s.lineWidth = m_textEditor->lineWidth();
    return s;
}

void DocPage::glyphMapForFont(GlyphCodeList& map, int fontIndex) const
{
    map.clear();
    for (const PdfShape& s : shapes) {
        if (s.type != PdfShape::Text || !fontListSameFont(m_fontList, s.fontIndex, fontIndex))
            continue;
        const qsizetype n = std::min(s.text.size(), s.glyphIds.size());
        // Each glyph with every character it stands for: the entries of
        // glyph -1 after it are its further characters (a ligature's
        // letters, the second half of a surrogate pair). Entries that draw
        // nothing (those, word spaces) and the missing glyph name no glyph.
        for (qsizetype j = 0; j < n; ++j) {
            if (s.glyphIds[j] < 1)
                continue;
            qsizetype end = j + 1;
            while (end < n && s.glyphIds[end] == -1)
                ++end;
            map.append({s.glyphIds[j], s.text.mid(j, end - j)});
        }
    }
}
