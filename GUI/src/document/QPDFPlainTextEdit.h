#pragma once
// The in-place text editor proper: a QTextEdit in which every character is an
// inline image rendered with FreeType from the glyph of the edited object's
// own font (a Document font-list entry), at the object's size, zoom, colours,
// outline width and render mode. Lines are blocks of the document; every
// line is lineHeight pixels high. When editing ends the images are read back,
// in layout order, into characters, glyph ids and glyph positions.
//
// Every image draws one glyph and stands for the characters of that glyph:
// one character, or the several letters of a ligature ("fi"), or the two
// UTF-16 units of a character outside the Basic Multilingual Plane. A typed
// character is drawn only with a glyph that stands for exactly that
// character; a glyph of several characters is never taken for one of them.
//
// Image names: the characters, a space and a sequence number ("a 17",
// "fi 18"); a line's placeholder image is named "null". charactersOf gives
// the characters of a name.
//
// A space is not an image but a space character of the document, so that
// word moves and word selection see the words: its char format makes it as
// wide as the gap it stands for and records its glyph (the font's space
// glyph, or a word space that draws nothing) and where its origin lies.
//
// Lives inside QPDFTextWidget, which forwards the page's commands. GUI thread
// only. The face is not owned and must outlive the editor (font-list faces
// live until the Document releases its fonts).

#include "GlyphPos.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextLine>

#include <ft2build.h>
#include FT_FREETYPE_H

class PdfShape;

// What an inserted character image stands for.
struct GlyphImageInfo {
    qint32 glyph = 0;           // FreeType glyph index
    double extraWidth = 0;      // pixels left of the glyph origin inside the image
    double documentWidth = 0;   // the document's advance, thousandths of an em
    // The part of a loaded glyph's place that whole pixels leave out: x
    // within a pixel, y from its line's baseline (pixels; 0 for typed text).
    double dx = 0;
    double dy = 0;
};

// (glyph id, characters) pairs that the page's text in one font uses: each
// glyph with all the characters it stands for (two or more for a ligature).
using GlyphCodeList = QList<QPair<qint32, QString>>;

class QPDFPlainTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit QPDFPlainTextEdit(QWidget* parent = nullptr);
    ~QPDFPlainTextEdit() override;

    // The image of a glyph standing for chars: glyph -1 looks the character
    // up (lookUpGlyph); a glyph the font lacks is reported (unless quiet)
    // and rendered all the same. Records glyphInfo under name.
    QImage renderGlyph(const QString& chars, int glyph, double documentWidth, int extraWidth,
                       const QString& name);
    // One image at the cursor: with glyph -1 for one character (a code
    // point), looked up; with a glyph, for the characters it stands for. A
    // space is a space of the font's width (or a word space where the font
    // has no space glyph). A character the font lacks is refused with the
    // message (nothing enters the text); while quiet it is drawn with the
    // font's missing glyph.
    void insertChar(const QString& chars, int glyph);
    // Typed text: every character (code point) in turn, as insertChar.
    void insertTyped(const QString& text);
    // A new line with its 1 x lineHeight placeholder image.
    void insertNewLine();
    // One image per character, "\n" as a new line, in one edit block.
    void insertPlainText(const QString& text);
    // The glyph for one character: the last code-list pair whose characters
    // are exactly it, else the face's character map; 0 when the font has
    // none (a ligature's glyph is never the glyph of one of its letters).
    int lookUpGlyph(const QString& character) const;
    // The characters an image name stands for (the name less its count).
    static QString charactersOf(const QString& imageName);
    // "This font doesn't contain these characters." and its advice.
    static QString missingCharactersMessage();
    // lineHeight from the glyphs of text (ids[i], or the character map where
    // it is -1 or missing); measureEmptyLine measures "Q".
    void measureLineHeight(const QString& text, const QList<qint32>& ids);
    void measureEmptyLine();
    // Fills the editor from a text object: glyphs placed at their x
    // (page units) relative to originX (page pixels); lines from their y.
    void loadRuns(const QString& text, const QList<qint32>& ids, const QList<glyph_pos_t>& positions,
                  double originX);
    // Fills the editor again from the runs, lines from their y, without x
    // placement.
    void rebuildFromRuns();
    // Reads the images back into runText, runGlyphIds and runPositions
    // (page units); framePos is the frame's top-left on the page.
    void collectRuns(const QPoint& framePos);
    // Writes the edited text and the editor's style into shape (its font
    // size stays); the caller measures the shape afterwards.
    void storeShape(PdfShape* shape, const QPoint& framePos);
    // Render every character again after a change of font or colours.
    void reloadInFont(const QPoint& framePos);
    void setColorsAndReload(const QColor& fill, const QColor& stroke, const QPoint& framePos);

    // ---- state the frame forwards ------------------------------------------
    void setFace(FT_Face f, int index) { face = f; fontIndex = index; }
    FT_Face currentFace() const { return face; }
    int currentFontIndex() const { return fontIndex; }
    void setBaseline(double b) { baseline = b; }
    double currentBaseline() const { return baseline; }
    int currentLineHeight() const { return lineHeight; }
    void setColorsRaw(const QColor& fill, const QColor& stroke) { fillColor = fill; strokeColor = stroke; }
    // The six numbers of the text matrix.
    void setMatrix(float a, float b, float c, float d, float e, float f);

    // Members (public: the frame forwards to them one by one).
    bool quiet = false;
    // The page draws the text (a turned run, see TextLineTurn.h): the
    // editor takes keys and keeps the text but paints nothing.
    bool drawnByPage = false;
    qint32 imageCounter = 0;
    QHash<QString, GlyphImageInfo> glyphInfo;
    bool italic = false;
    bool bold = false;
    qint32 renderMode = 0;
    GlyphCodeList codeList;
    FT_Face face = nullptr;
    qint32 fontIndex = -1;
    float matrix[6] = {1, 0, 0, 1, 0, 0};
    double fontSize = 1.0;
    double zoom = 1.0;
    QColor fillColor;
    QColor strokeColor;
    qint32 lineHeight = 0;
    double baseline = 0;
    double originX = 0;
    QString runText;
    QList<glyph_pos_t> runPositions;
    QList<qint32> runGlyphIds;
    double lineWidth = 0.3;

signals:
    void ShowMessage(QString text);

public slots:
    void contentsChange(int position, int charsRemoved, int charsAdded);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts an image under name at the cursor.
    void insertNamedImage(const QImage& image, const QString& name);
    // Inserts a space width pixels wide standing for glyph (the font's space
    // glyph, or a word space), its origin `origin` pixels right of its left
    // edge and dy pixels below its line's baseline.
    void insertSpace(int glyph, int width, double origin, double dy = 0);
    // The space glyph of the font (code list, then character map), or the
    // word space when it has none; and the width a typed space of it takes:
    // the space glyph's advance, else the run's own word gaps (their mean),
    // else a fraction of an em.
    int spaceGlyph() const;
    int typedSpaceWidth(int glyph);
    // The word gaps of the loaded run between glyphs of one line, pixels.
    double wordGapSum = 0;
    int wordGapCount = 0;
    // The horizontal advance of glyph at the editor's transform, pixels.
    double glyphAdvance(int glyph);
    QString nextImageName(const QString& chars) const;
    // Reads the spaces of one text fragment into the runs; lineY is the
    // baseline of its line on the page, pixels.
    void collectSpaces(const QTextFragment& fragment, int blockStart, const QTextLine& line, int frameX,
                       double lineY);
    // Empties the document and glyphInfo.
    void clearContent();
    bool m_trimming = false;  // contentsChange is deleting an emptied line
};
