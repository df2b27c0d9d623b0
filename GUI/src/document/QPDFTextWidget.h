#pragma once
// The frame a page lays over a text object while the user edits it in place
// (or over the click point for a new text): it owns the editor proper
// (QPDFPlainTextEdit) that fills it, forwards the page's font, size, colour,
// bold and italic commands to it, grows with the text, draws a thin frame and
// tells the page when editing ends (exit_event: 1 keeps the text).
//
// The page creates it as its child, connects exit_event, format_changed and
// ShowMessage, asks it to store the result into a text object and deletes
// it. GUI thread only. The font list is the Document's, not owned.

#include "QPDFPlainTextEdit.h"
#include "TextLineTurn.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextCharFormat>
#include <QWidget>

#include <ft2build.h>
#include FT_FREETYPE_H

struct doc_font_t;

class QPDFTextWidget : public QWidget {
    Q_OBJECT
public:
    explicit QPDFTextWidget(QWidget* page);
    ~QPDFTextWidget() override;

    QPDFPlainTextEdit* textEdit() const { return editor; }

    // ---- forwarded to the editor ---------------------------------------
    void setFontList(QList<doc_font_t>* list) { fontList = list; }
    QString fontName() const { return m_fontName; }
    double lineWidth() const { return editor->lineWidth; }
    void setLineWidth(const double& width) { editor->lineWidth = width; }
    int renderMode() const { return editor->renderMode; }
    void setRenderMode(int mode) { editor->renderMode = mode; }
    int fontIndex() const { return editor->fontIndex; }
    bool isItalic() const { return editor->italic; }
    bool isBold() const { return editor->bold; }
    QColor fillColor() const { return editor->fillColor; }
    QColor strokeColor() const { return editor->strokeColor; }
    void setFontSize(const double& size) { editor->fontSize = size; }
    void setZoom(const double& zoom) { editor->zoom = zoom; }
    // The colours, without drawing the text again.
    void setColorsRaw(const QColor& fill, const QColor& stroke) { editor->setColorsRaw(fill, stroke); }
    // The (glyph id, characters) pairs of the page's text in the edited font.
    void setCodeList(const GlyphCodeList& list) { editor->codeList = list; }
    void loadRuns(const QString& text, const QList<qint32>& ids, const QList<glyph_pos_t>& positions,
                  int originX)
    {
        editor->loadRuns(text, ids, positions, double(originX));
    }
    // A turned run is stored turned back onto its own line.
    void storeShape(PdfShape* shape, const QPoint& origin)
    {
        editor->storeShape(shape, origin);
        m_lineTurn.fromLevel(shape);
    }
    // The turn of the edited run: the editor holds it level (see
    // TextLineTurn.h).
    void setLineTurn(const TextLineTurn& turn)
    {
        m_lineTurn = turn;
        editor->drawnByPage = turn.turned();
    }
    const TextLineTurn& lineTurn() const { return m_lineTurn; }
    // Both colours, the text drawn again in them.
    void setColors(const QColor& fill, const QColor& stroke) { editor->setColorsAndReload(fill, stroke, framePos); }

    // ---- own operations -----------------------------------------------------
    // The frame takes r (page widget coordinates), the editor fills it;
    // baseline is the first line's glyph origin below the editor's top.
    using QWidget::setGeometry;
    void setGeometry(const QRect& r, double baseline);
    // The text matrix; the editor's pixel font size follows (a + d) / 2 x zoom.
    void setTextMatrix(float a, float b, float c, float d, float e, float f);
    // The font (face and font-list index) and its name from the list.
    void setFont(FT_Face face, int index);
    // The same, then every character drawn again in the new font.
    void setFontAndReload(FT_Face face, int index);
    // Synthetic italic and bold: the flag; with apply, the skew of the text
    // matrix, or render mode, stroke colour and outline width, as a text
    // object's own setters change them.
    void setItalic(bool on, bool apply);
    void setBold(bool on, bool apply);
    // False when there is no text, else whether it changed since the last
    // fitAndClean.
    bool isModified() const;
    // Whether the text was all deleted since the last fitAndClean.
    bool isEmptied() const;
    // Sizes the frame to the text and marks it unchanged.
    void fitAndClean();
    QPoint framePosition() const { return framePos; }

signals:
    void ShowMessage(QString text);
    void exit_event(const int& code);
    void format_changed();

public slots:
    // Sizes the editor and the frame to the document.
    void textChanged();
    void currentCharFormatChanged(const QTextCharFormat& format);
    void showMessage(QString text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<doc_font_t>* fontList = nullptr;
    QPoint framePos;
    QPDFPlainTextEdit* editor = nullptr;
    QString m_fontName;
    TextLineTurn m_lineTurn;
};
