// The in-place text editor: typing, pasting and copying character images,
// loading a text object's runs into lines and reading them back.
//
// Glyphs are rendered as the page renders text objects: character size
// 0x10000 (1024 points) at 72 dpi with the 16.16 transform made from the
// text matrix, the zoom and the font size; loaded unhinted from outlines.

#include "QPDFPlainTextEdit.h"

#include "GlyphOutline.h"
#include "PdfShape.h"
#include "input_bounds.h"
#include "text_span.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr FT_Int32 kLoadOutline = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;  // 10
constexpr FT_F26Dot6 kRenderCharSize = 0x10000;
const QString kPlaceholderName = QStringLiteral("null");

// What a space of the document stands for, kept in its char format: the
// glyph (the font's space glyph, or a word space), its origin in pixels from
// the space's left edge, and its place below its line's baseline.
constexpr int kSpaceGlyphProperty = QTextFormat::UserProperty + 1;
constexpr int kSpaceOriginProperty = QTextFormat::UserProperty + 2;
constexpr int kSpaceDyProperty = QTextFormat::UserProperty + 3;
// A line's baseline in the run, in pixels from where the editor's lines put
// it (lines of the run further apart than a line height), in the block
// format.
constexpr int kLineDyProperty = QTextFormat::UserProperty + 4;
// The width of a space typed in a font without a space glyph.
constexpr double kTypedWordSpaceEms = 0.3;

// The font of spaces and of the images' format: one pixel, so that its
// ascent and descent never make a line taller than the glyph images.
QFont tinyFont()
{
    QFont font;
    font.setPixelSize(1);
    return font;
}

// floor(v + 0.5), kept inside the int range.
int roundHalfUp(double v)
{
    return int(std::floor(bounds::clampPageCoordinate(v) + 0.5));
}

FT_Fixed toFixed(double v)
{
    constexpr double kMax = double(std::numeric_limits<std::int32_t>::max());
    if (!(v == v))
        return 0;
    return FT_Fixed(std::trunc(std::clamp(v, -kMax, kMax)));
}

// Sets the face's size and the glyph transform of the edited text; false
// when the em would be past the glyph bounds.
bool applyEditorTransform(FT_Face face, const float* m, double zoom, double fontSize)
{
    const double k = 64.0 * zoom * fontSize;
    const double xx = m[0] * k, xy = m[2] * k, yx = m[1] * k, yy = m[3] * k;
    const double largest = std::max({std::fabs(xx), std::fabs(xy), std::fabs(yx), std::fabs(yy)});
    if (!(largest * 1024.0 / 65536.0 <= bounds::kMaxGlyphEmPixels))
        return false;
    FT_Matrix t;
    t.xx = toFixed(xx);
    t.xy = toFixed(xy);
    t.yx = toFixed(yx);
    t.yy = toFixed(yy);
    FT_Set_Char_Size(face, kRenderCharSize, kRenderCharSize, 72, 72);
    FT_Set_Transform(face, &t, nullptr);
    return true;
}

bool loadAndRender(FT_Face face, int glyph)
{
    if (FT_Load_Glyph(face, FT_UInt(std::max(glyph, 0)), kLoadOutline) != 0)
        return false;
    return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

// A line height from the file or the font, kept to what an image may be.
int boundedLineHeight(double v)
{
    return int(std::clamp(v, 1.0, double(bounds::kMaxPageImageSide)));
}

// The end of the characters entry i of a run stands for. A glyph of the font
// takes the entries of glyph -1 right after it on its line (a ligature's
// further letters, the second half of a surrogate pair): one image draws it
// once and stands for all of them. An entry without a glyph is one
// character, a surrogate pair whole, to be looked up.
qsizetype glyphEnd(const QString& text, const QList<qint32>& ids, qsizetype i)
{
    qsizetype end = i + 1;
    if (i < ids.size() && ids[i] >= 0) {
        while (end < text.size() && end < ids.size() && ids[end] == -1 && text.at(end) != QLatin1Char('\n'))
            ++end;
    } else if (text.at(i).isHighSurrogate() && end < text.size() && text.at(end).isLowSurrogate()) {
        ++end;
    }
    return end;
}

// The end of the character (code point) at i: a surrogate pair is one.
qsizetype characterEnd(const QString& text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? i + 2 : i + 1;
}

// The code point of a string that holds exactly one character, else 0.
char32_t singleCodePoint(const QString& s)
{
    if (s.size() == 1 && !s.at(0).isSurrogate())
        return s.at(0).unicode();
    if (s.size() == 2 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(s.at(0), s.at(1));
    return 0;
}

// The glyph a symbolic TrueType font draws for the one-byte code c through
// its (3,0) character map, which holds its codes at U+F000 + code (or, in a
// few fonts, at the code itself); 0 when it has none. The face's own map is
// selected again afterwards.
int symbolGlyph(FT_Face face, char32_t c)
{
    if (c > 0xFF)
        return 0;
    const FT_CharMap kept = face->charmap;
    int glyph = 0;
    for (int i = 0; i < face->num_charmaps && glyph == 0; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map->platform_id != 3 || map->encoding_id != 0 || FT_Set_Charmap(face, map) != 0)
            continue;
        glyph = int(FT_Get_Char_Index(face, FT_ULong(0xF000 + c)));
        if (glyph == 0)
            glyph = int(FT_Get_Char_Index(face, FT_ULong(c)));
    }
    if (kept && face->charmap != kept)
        FT_Set_Charmap(face, kept);
    return glyph;
}

} // namespace

QPDFPlainTextEdit::QPDFPlainTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setFrameStyle(0);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(2.0);
    setCursorWidth(2);
    connect(document(), &QTextDocument::contentsChange, this, &QPDFPlainTextEdit::contentsChange);
}

QPDFPlainTextEdit::~QPDFPlainTextEdit() = default;

void QPDFPlainTextEdit::setMatrix(float a, float b, float c, float d, float e, float f)
{
    matrix[0] = a;
    matrix[1] = b;
    matrix[2] = c;
    matrix[3] = d;
    matrix[4] = e;
    matrix[5] = f;
}

QString QPDFPlainTextEdit::nextImageName(const QString& chars) const
{
    return chars + QLatin1Char(' ') + QString::number(imageCounter);
}

QString QPDFPlainTextEdit::charactersOf(const QString& imageName)
{
    const qsizetype space = imageName.lastIndexOf(QLatin1Char(' '));
    return space < 0 ? imageName : imageName.left(space);
}

int QPDFPlainTextEdit::spaceGlyph() const
{
    const int glyph = lookUpGlyph(QStringLiteral(" "));
    return glyph >= 1 ? glyph : TEXT_WORD_SPACE_GLYPH;
}

double QPDFPlainTextEdit::glyphAdvance(int glyph)
{
    if (!face || glyph < 0 || !applyEditorTransform(face, matrix, zoom, fontSize)
        || FT_Load_Glyph(face, FT_UInt(glyph), kLoadOutline) != 0)
        return 0;
    return double(face->glyph->advance.x) / 64.0;
}

int QPDFPlainTextEdit::typedSpaceWidth(int glyph)
{
    if (glyph >= 1)
        return std::max(1, roundHalfUp(glyphAdvance(glyph)));
    // A font drawn on an em of its own (a Type 3 font's traced outlines)
    // says nothing of its spaces: the run's own gaps do.
    if (wordGapCount > 0)
        return std::clamp(roundHalfUp(wordGapSum / wordGapCount), 1, bounds::kMaxEditorGapPixels);
    const double em = std::fabs(double(matrix[0]) * zoom * fontSize);
    return std::clamp(roundHalfUp(kTypedWordSpaceEms * em), 1, bounds::kMaxEditorGapPixels);
}

int QPDFPlainTextEdit::lookUpGlyph(const QString& character) const
{
    for (qsizetype i = codeList.size() - 1; i >= 0; --i)
        if (codeList[i].second == character)
            return codeList[i].first;
    const char32_t c = singleCodePoint(character);
    if (!face || c == 0)
        return 0;
    const int glyph = int(FT_Get_Char_Index(face, FT_ULong(c)));
    return glyph > 0 ? glyph : symbolGlyph(face, c);
}

QImage QPDFPlainTextEdit::renderGlyph(const QString& chars, int glyph, double documentWidth, int extraWidth,
                                      const QString& name)
{
    if (glyph < 0)   // a character without a glyph of the run's own
        glyph = lookUpGlyph(chars);
    if (glyph < 1 && !quiet)
        emit ShowMessage(missingCharactersMessage());
    // The glyph the font has for index 0 (its "missing" box) stands in.
    extraWidth = std::clamp(extraWidth, -bounds::kMaxEditorGapPixels, bounds::kMaxEditorGapPixels);
    glyphInfo[name] = GlyphImageInfo{glyph, double(extraWidth), documentWidth};
    const int height = boundedLineHeight(lineHeight);
    const bool rendered = face && applyEditorTransform(face, matrix, zoom, fontSize) && loadAndRender(face, glyph);
    if (!rendered) {
        QImage empty(std::max(extraWidth, 1), height, QImage::Format_ARGB32);
        empty.fill(0);
        return empty;
    }
    const FT_GlyphSlot slot = face->glyph;
    const int left = slot->bitmap_left;
    const int btop = slot->bitmap_top;
    const int w = int(slot->bitmap.width);
    const int rows = int(slot->bitmap.rows);
    // The baseline on the pixel row it falls in, as the page draws a run.
    const int top = int(std::floor(bounds::clampPageCoordinate(baseline))) - btop;
    const int width = std::clamp(roundHalfUp((double(slot->advance.x) + 0.5) / 64.0) + extraWidth, 1,
                                 int(bounds::kMaxPageImageSide));

    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(0);
    QPainter painter(&image);
    const QImage coverage = glyphBitmapToImage(&slot->bitmap, fillColor);
    if (FT_IS_SCALABLE(face) && renderMode > 0) {
        if (renderMode == 2 && !coverage.isNull())
            painter.drawImage(QPointF(left + extraWidth, int(top + lineWidth)), coverage);
        if (w > 0 && rows > 0 && bounds::fitsPageImage(std::int64_t(w) * 4, std::int64_t(rows) * 4)) {
            // The outline is drawn into a scratch image with room for the
            // pen on every side; its origin lands on (extraWidth, baseline).
            QImage scratch(4 * w, 4 * rows, QImage::Format_ARGB32);
            scratch.fill(0);
            {
                QPainter sp(&scratch);
                sp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                QPen pen;
                pen.setColor(strokeColor);
                pen.setWidthF(lineWidth * zoom);
                QPainterPath outline;
                const FT_Fixed scale = FT_Fixed(face->units_per_EM) * 64;
                outlineToPainterPath(face, slot, QPointF(2 * w + left, btop + rows + lineWidth), &outline, scale,
                                     scale);
                sp.setPen(pen);
                sp.setBrush(Qt::NoBrush);
                sp.drawPath(outline);
            }
            painter.drawImage(QPointF(extraWidth - 2 * w - left, top - lineWidth - rows), scratch);
        }
    } else if (!coverage.isNull()) {
        painter.drawImage(QPointF(left + extraWidth, top), coverage);
    }
    return image;
}

void QPDFPlainTextEdit::insertNamedImage(const QImage& image, const QString& name)
{
    document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    // Centred on the baseline, the images of a line reach as far below it
    // as a space's font: a line holding spaces is no taller than one
    // without, and every image of a line keeps its top on the line's top.
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    format.setFont(tinyFont());
    QTextCursor cursor = textCursor();
    cursor.insertImage(format);
    setTextCursor(cursor);
}

void QPDFPlainTextEdit::insertSpace(int glyph, int width, double origin, double dy)
{
    width = std::clamp(width, 1, bounds::kMaxEditorGapPixels);
    const double limit = bounds::kMaxEditorGapPixels;
    QTextCharFormat format;
    const QFont tiny = tinyFont();
    format.setFont(tiny);
    // The letter spacing makes the space exactly as wide as its gap.
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(width - QFontMetricsF(tiny).horizontalAdvance(QLatin1Char(' ')));
    format.setProperty(kSpaceGlyphProperty, glyph);
    format.setProperty(kSpaceOriginProperty, std::clamp(origin, -limit, limit));
    format.setProperty(kSpaceDyProperty, std::clamp(dy, -limit, limit));
    QTextCursor cursor = textCursor();
    cursor.insertText(QStringLiteral(" "), format);
    setTextCursor(cursor);
}

QString QPDFPlainTextEdit::missingCharactersMessage()
{
    return tr("This font doesn't contain these characters.\nTry choosing another font.");
}

void QPDFPlainTextEdit::insertChar(const QString& chars, int glyph)
{
    if (chars.isEmpty())
        return;
    if (chars == QLatin1String(" ")) {
        const int g = glyph >= 1 || glyph == TEXT_WORD_SPACE_GLYPH ? glyph : spaceGlyph();
        const int width = typedSpaceWidth(g);
        // A word space's origin is where the next word starts.
        insertSpace(g, width, g >= 1 ? 0.0 : double(width));
        return;
    }
    if (glyph < 0)
        glyph = lookUpGlyph(chars);
    if (glyph < 1 && !quiet) {
        // Typed, a character the font cannot draw is refused, whatever its
        // code: nothing enters the text.
        emit ShowMessage(missingCharactersMessage());
        return;
    }
    const QString name = nextImageName(chars);
    insertNamedImage(renderGlyph(chars, glyph, 0, 0, name), name);
    ++imageCounter;
}

void QPDFPlainTextEdit::insertTyped(const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype end = characterEnd(text, i);
        insertChar(text.mid(i, end - i), -1);
        i = end;
    }
}

void QPDFPlainTextEdit::insertNewLine()
{
    QTextCursor cursor = textCursor();
    cursor.insertBlock();
    setTextCursor(cursor);
    QImage placeholder(1, boundedLineHeight(lineHeight), QImage::Format_ARGB32);
    placeholder.fill(0);
    insertNamedImage(placeholder, kPlaceholderName);
}

void QPDFPlainTextEdit::insertPlainText(const QString& text)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype end = characterEnd(text, i);
        if (text.at(i) == QLatin1Char('\n'))
            insertNewLine();
        else
            insertChar(text.mid(i, end - i), -1);
        i = end;
    }
    cursor.endEditBlock();
}

void QPDFPlainTextEdit::measureLineHeight(const QString& text, const QList<qint32>& ids)
{
    double height = 1;
    if (face && applyEditorTransform(face, matrix, zoom, fontSize)) {
        const double e = (zoom * matrix[0] + zoom * matrix[3]) * 0.5;
        const double upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
        for (qsizetype i = 0, next = 0; i < text.size(); i = next) {
            next = glyphEnd(text, ids, i);
            int glyph = i < ids.size() ? ids[i] : -1;
            if (glyph < 0) {
                const char32_t c = singleCodePoint(text.mid(i, next - i));
                glyph = c != 0 ? int(FT_Get_Char_Index(face, FT_ULong(c))) : 0;
                if (glyph == 0 && c != 0)
                    glyph = symbolGlyph(face, c);
            }
            // Spaces draw nothing (a word space has no glyph at all).
            const bool blank = text.at(i) == QLatin1Char(' ');
            const int rows = !blank && loadAndRender(face, glyph) ? int(face->glyph->bitmap.rows) : 0;
            const double byFont = roundHalfUp(e * (face->descender + face->height) / upem + baseline / 3);
            const double byGlyph = roundHalfUp(rows + baseline / 3);
            height = std::max({height, byFont, byGlyph});
        }
    }
    lineHeight = boundedLineHeight(height);
}

void QPDFPlainTextEdit::measureEmptyLine()
{
    measureLineHeight(QStringLiteral("Q"), {-1});
}

void QPDFPlainTextEdit::loadRuns(const QString& text, const QList<qint32>& ids,
                                 const QList<glyph_pos_t>& positions, double origin)
{
    quiet = true;
    runText = text;
    wordGapSum = 0;
    wordGapCount = 0;
    measureLineHeight(text, ids);
    originX = origin;
    const double z = zoom > 0 ? zoom : 1.0;
    QList<double> tx;
    tx.reserve(positions.size());
    for (const glyph_pos_t& p : positions)
        tx << p.x * z - origin - 4;

    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    const double firstY = positions.isEmpty() ? 0.0 : positions.first().y;
    double lineY = firstY;
    double lineX = 0;
    const double lineStep = lineHeight / z;
    const double limit = bounds::kMaxEditorGapPixels;
    for (qsizetype i = 0, next = 0; i < text.size(); i = next) {
        const QChar ch = text.at(i);
        next = i + 1;
        if (i < positions.size() && positions[i].y > lineY) {
            // Lines further apart than one line height keep their blank
            // lines, up to a bound (the distance comes from the file).
            const double lines = lineStep > 0 ? (positions[i].y - lineY) / lineStep : 1.0;
            const int n = int(std::clamp(std::floor(lines + 0.5), 0.0, double(bounds::kMaxEditorBlankLines + 1)));
            for (int k = 1; k < n; ++k)
                insertNewLine();
            cursor = textCursor();
            cursor.insertBlock();
            // Where the run's line lies from where the editor shows it, so
            // that reading back gives the line its own baseline.
            QTextBlockFormat line;
            const double shown = double(cursor.block().blockNumber()) * lineHeight;
            line.setProperty(kLineDyProperty, std::clamp((positions[i].y - firstY) * z - shown, -limit, limit));
            cursor.mergeBlockFormat(line);
            setTextCursor(cursor);
            lineY = positions[i].y;
            lineX = 0;
        }
        if (ch == QLatin1Char('\n')) {
            insertNewLine();
            lineX = 0;
            continue;
        }
        const int glyph = i < ids.size() ? ids[i] : -1;
        const double at = i < tx.size() ? tx[i] : lineX;
        // A glyph raised or lowered on its line keeps its place.
        const double dy = i < positions.size() ? std::clamp((positions[i].y - lineY) * z, -limit, limit) : 0.0;
        if (ch == QLatin1Char(' ')) {
            // The space fills the gap up to the next glyph of its line, so
            // that glyph is drawn whole where the page draws it; a space
            // that ends its line is as wide as a typed one.
            const int g = glyph >= 1 ? glyph : TEXT_WORD_SPACE_GLYPH;
            const bool nextOnLine = i + 1 < text.size() && i + 1 < tx.size() && positions[i + 1].y <= lineY
                                    && text.at(i + 1) != QLatin1Char('\n');
            if (nextOnLine && g == TEXT_WORD_SPACE_GLYPH && i > 0 && lineX > 0) {
                wordGapSum += tx[i + 1] - lineX;
                ++wordGapCount;
            }
            const double end = nextOnLine ? tx[i + 1] : at + typedSpaceWidth(g);
            const int width = std::max(1, roundHalfUp(std::clamp(end - lineX, -limit, limit)));
            insertSpace(g, width, at - lineX, dy);
            lineX += width;
            continue;
        }
        // One image for the glyph and every character it stands for.
        next = glyphEnd(text, ids, i);
        const QString chars = text.mid(i, next - i);
        const QString name = nextImageName(chars);
        const QImage image = renderGlyph(chars, glyph, 0, roundHalfUp(at - lineX), name);
        GlyphImageInfo& info = glyphInfo[name];
        info.dx = std::clamp(at - lineX - info.extraWidth, -0.5, 0.5);
        info.dy = dy;
        lineX += image.width();
        insertNamedImage(image, name);
        ++imageCounter;
    }
    cursor = textCursor();
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    updateGeometry();
    ensureCursorVisible();
    quiet = false;
}

void QPDFPlainTextEdit::rebuildFromRuns()
{
    const int h = lineHeight;
    measureLineHeight(runText, runGlyphIds);
    const double z = zoom > 0 ? zoom : 1.0;
    double lineY = runPositions.isEmpty() ? 0.0 : runPositions.first().y;
    for (qsizetype i = 0, next = 0; i < runText.size(); i = next) {
        next = i + 1;
        if (i < runPositions.size() && runPositions[i].y > lineY) {
            insertNewLine();
            // A zero line height gives no measure of the gap: one line.
            if (h > 0) {
                double n = (runPositions[i].y - lineY) / (h / z);
                for (int blank = 0; n - 1 > 0.01 && blank < bounds::kMaxEditorBlankLines; ++blank) {
                    n -= 1;
                    insertNewLine();
                }
            }
            lineY = runPositions[i].y;
        }
        const QChar ch = runText.at(i);
        if (ch == QLatin1Char('\n')) {
            insertNewLine();
            continue;
        }
        const int glyph = i < runGlyphIds.size() ? runGlyphIds[i] : -1;
        if (ch == QLatin1Char(' ')) {
            insertChar(QStringLiteral(" "), glyph);
            continue;
        }
        next = glyphEnd(runText, runGlyphIds, i);
        const QString chars = runText.mid(i, next - i);
        const QString name = nextImageName(chars);
        insertNamedImage(renderGlyph(chars, glyph, 0, 0, name), name);
        ++imageCounter;
    }
    runPositions.clear();
}

void QPDFPlainTextEdit::collectRuns(const QPoint& framePos)
{
    runPositions.clear();
    runGlyphIds.clear();
    runText.clear();
    const double z = zoom > 0 ? zoom : 1.0;
    int k = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++k) {
        const QTextLayout* layout = block.layout();
        const QTextLine line = layout && layout->lineCount() > 0 ? layout->lineAt(0) : QTextLine();
        const double lineY = framePos.y() + double(k) * lineHeight + baseline + 2
                             + block.blockFormat().doubleProperty(kLineDyProperty);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            if (!fragment.charFormat().isImageFormat()) {
                collectSpaces(fragment, block.position(), line, framePos.x(), lineY);
                continue;
            }
            const QString name = fragment.charFormat().toImageFormat().name();
            if (name.isEmpty() || name == kPlaceholderName)
                continue;
            const QString chars = charactersOf(name);
            if (chars.isEmpty())
                continue;
            // Equal neighbouring formats share one fragment: one image per
            // character position.
            for (int c = 0; c < fragment.length(); ++c) {
                const int inBlock = fragment.position() + c - block.position();
                const double x = line.isValid() ? line.cursorToX(inBlock) : 0.0;
                const GlyphImageInfo info = glyphInfo.value(name, GlyphImageInfo{});
                glyph_pos_t p;
                p.x = (framePos.x() + x + info.extraWidth + info.dx + 2) / z;
                p.y = (lineY + info.dy) / z;
                p.pdfWidth = std::int32_t(std::trunc(std::clamp(info.documentWidth, -1e9, 1e9)));
                runPositions << p;
                runGlyphIds << info.glyph;
                // The glyph's further characters: entries of glyph -1 at
                // its place, as a run read from a file holds them.
                p.pdfWidth = 0;
                for (qsizetype u = 1; u < chars.size(); ++u) {
                    runPositions << p;
                    runGlyphIds << -1;
                }
                runText += chars;
            }
        }
    }
}

void QPDFPlainTextEdit::collectSpaces(const QTextFragment& fragment, int blockStart, const QTextLine& line,
                                      int frameX, double lineY)
{
    const double z = zoom > 0 ? zoom : 1.0;
    const QTextCharFormat format = fragment.charFormat();
    const int glyph = format.hasProperty(kSpaceGlyphProperty) ? format.intProperty(kSpaceGlyphProperty)
                                                               : TEXT_WORD_SPACE_GLYPH;
    const QString text = fragment.text();
    for (int c = 0; c < text.size(); ++c) {
        // Only spaces are text of the editor's own; nothing else is read.
        if (text.at(c) != QLatin1Char(' '))
            continue;
        const int inBlock = fragment.position() + c - blockStart;
        const double x = line.isValid() ? line.cursorToX(inBlock) : 0.0;
        const double end = line.isValid() ? line.cursorToX(inBlock + 1) : x;
        const double origin = format.hasProperty(kSpaceOriginProperty) ? format.doubleProperty(kSpaceOriginProperty)
                                                                        : end - x;
        glyph_pos_t p;
        p.x = (frameX + x + origin + 2) / z;
        p.y = (lineY + format.doubleProperty(kSpaceDyProperty)) / z;
        runPositions << p;
        runGlyphIds << glyph;
        runText += QLatin1Char(' ');
    }
}

void QPDFPlainTextEdit::storeShape(PdfShape* shape, const QPoint& framePos)
{
    if (!shape)
        return;
    const double z = zoom > 0 ? zoom : 1.0;
    shape->glyphIds.clear();
    shape->glyphPositions.clear();
    const QRectF r(qRound(shape->rect.x()), qRound(shape->rect.y()), width(), height());
    shape->setRect(r);
    shape->setOriginalRect(QRectF(std::trunc(r.x() / z), std::trunc(r.y() / z), std::trunc(r.width() / z),
                                  std::trunc(r.height() / z)));
    collectRuns(framePos);
    shape->renderMode = renderMode;
    shape->lineWidth = lineWidth;
    shape->setTextMatrix(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
    shape->fillColor = fillColor;
    shape->strokeColor = strokeColor;
    shape->setText(runText);
    shape->glyphIds = runGlyphIds;
    shape->glyphPositions = runPositions;
    shape->setFont(face, fontIndex);
    shape->setBold(bold, false);
    shape->setItalic(italic, false);
    shape->boundsDirty = true;
}

void QPDFPlainTextEdit::clearContent()
{
    document()->clear();
    glyphInfo.clear();
}

void QPDFPlainTextEdit::reloadInFont(const QPoint& framePos)
{
    quiet = true;
    collectRuns(framePos);
    measureLineHeight(runText, runGlyphIds);
    clearContent();
    // Each character is looked up in the new font on its own: a ligature
    // of the old font becomes its letters.
    for (qsizetype i = 0, next = 0; i < runText.size(); i = next) {
        next = characterEnd(runText, i);
        insertChar(runText.mid(i, next - i), -1);
        if (next < runPositions.size() && runPositions[next].y > runPositions[next - 1].y)
            insertPlainText(QStringLiteral("\n"));
    }
    quiet = false;
}

void QPDFPlainTextEdit::setColorsAndReload(const QColor& fill, const QColor& stroke, const QPoint& framePos)
{
    setColorsRaw(fill, stroke);
    collectRuns(framePos);
    clearContent();
    if (originX > 0) {
        const QString text = runText;
        const QList<qint32> ids = runGlyphIds;
        const QList<glyph_pos_t> positions = runPositions;
        loadRuns(text, ids, positions, originX);
    } else {
        quiet = true;
        rebuildFromRuns();
        quiet = false;
    }
}

void QPDFPlainTextEdit::contentsChange(int position, int charsRemoved, int)
{
    if (charsRemoved <= 0 || m_trimming)
        return;
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || block.length() != 1 || position == 0)
        return;
    // An emptied line goes with its last character.
    m_trimming = true;
    textCursor().deletePreviousChar();
    m_trimming = false;
}

void QPDFPlainTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Every character a key types is drawn from the run's font or refused,
    // whatever its key code (letters of any script, emoji, a tab): none
    // reaches the text edit, which would show it in a system font.
    const QString text = event->text();
    const bool typed = !text.isEmpty()
                       && (text.at(0) == QLatin1Char('\t') || text.at(0).category() != QChar::Other_Control);
    if (event->modifiers() != Qt::ControlModifier && (typed || event->key() < 2550)) {
        // A key that produces no character (or only a control code) types
        // nothing.
        if (typed)
            insertTyped(text);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        insertNewLine();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void QPDFPlainTextEdit::keyReleaseEvent(QKeyEvent* event)
{
    QTextEdit::keyReleaseEvent(event);
}

void QPDFPlainTextEdit::paintEvent(QPaintEvent* event)
{
    if (drawnByPage)
        return;
    QTextEdit::paintEvent(event);
}

void QPDFPlainTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (!commit.isEmpty())
        insertTyped(commit);
    event->accept();
}

QMimeData* QPDFPlainTextEdit::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return data;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // The characters of the selected images, lines joined by "\n";
    // placeholders stand for nothing.
    QString text;
    for (QTextBlock block = document()->begin(); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) {
                const QString spaces = fragment.text();
                for (int c = 0; c < spaces.size(); ++c) {
                    const int at = fragment.position() + c;
                    if (spaces.at(c) == QLatin1Char(' ') && at >= start && at < end)
                        text += QLatin1Char(' ');
                }
                continue;
            }
            const QString name = fragment.charFormat().toImageFormat().name();
            if (name.isEmpty() || name == kPlaceholderName)
                continue;
            for (int c = 0; c < fragment.length(); ++c) {
                const int at = fragment.position() + c;
                if (at >= start && at < end)
                    text += charactersOf(name);
            }
        }
        if (!text.isEmpty() && block.position() + block.length() < end)
            text += QLatin1Char('\n');
    }
    data->setText(text);
    return data;
}

void QPDFPlainTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    quiet = true;
    insertPlainText(source->text());
    quiet = false;
}
