// The text branch of the rendering device: text runs become Text objects,
// clip-text runs wait for the image or shading they show, and then become
// ClipImageText objects.
#include "SplashQPainter.h"

#include "DeviceConvert.h"
#include "DocumentModel.h"
#include "GlyphCapture.h"
#include "GlyphOutline.h"
#include "PdfLog.h"
#include "input_bounds.h"
#include "text_span.h"

#include <QTransform>

#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

bool finite(matrix m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f);
}

// Glyph records, text and ids of a run: positions are the item origins
// under `toPage` (page pixels, y down). The text holds every Unicode value
// of a glyph as UTF-16 units, one entry per unit: the first carries the
// glyph, each further unit (the second half of a surrogate pair, the "i" of
// an "fi" ligature) an entry of glyph -1 at the same place, which draws
// nothing. A word space keeps its own entry and place (glyph -2, drawn by
// nothing, written into no Unicode map); a glyph without a known character
// has the unit U+0000. Further values before the first glyph are dropped.
void collectGlyphs(const text_span* span, matrix toPage, QList<glyph_pos_t>& positions, QList<int>& ids,
                   QString& text)
{
    // One entry per item unless a value needs two UTF-16 units or several
    // values: room for that at once, written in place and cut to what was
    // used, so the run is not grown glyph by glyph and keeps no spare
    // capacity on the page.
    int units = 0;
    for (int i = 0; i < span->len; ++i)
        units += span->items[i].unicode >= 0 && span->items[i].unicode <= 0xFFFF ? 1 : 2;
    positions.reserve(units);
    ids.reserve(units);
    text.reserve(units);
    positions.resize(units);
    ids.resize(units);
    text.resize(units);
    glyph_pos_t* const pos = positions.data();
    int* const id = ids.data();
    QChar* const unit = text.data();
    int n = 0;
    for (int i = 0; i < span->len; ++i) {
        const text_item& it = span->items[i];
        const bool placed = it.glyph_id >= 0 || it.glyph_id == TEXT_WORD_SPACE_GLYPH;
        if (!placed && n == 0)
            continue;
        glyph_pos_t g;
        if (placed) {
            const point p = point_transform(toPage, point{it.x, it.y});
            g.x = float(bounds::clampPageCoordinate(p.x));
            g.y = float(bounds::clampPageCoordinate(p.y));
            g.pdfWidth = std::isfinite(it.advance) ? std::int32_t(std::fmax(-1e9f, std::fmin(it.advance, 1e9f))) : 0;
        } else {
            g.x = pos[n - 1].x;
            g.y = pos[n - 1].y;
        }
        if (it.unicode >= 0 && it.unicode <= 0xFFFF) {
            pos[n] = g;
            id[n] = it.glyph_id;
            unit[n] = QChar(char16_t(it.unicode));
            ++n;
            continue;
        }
        const char32_t u = it.unicode <= 0x10FFFF ? char32_t(it.unicode) : U'\uFFFD';
        const QString pair = QString::fromUcs4(&u, 1);
        for (int k = 0; k < pair.size() && k < 2; ++k) {
            pos[n] = g;
            id[n] = k == 0 ? it.glyph_id : -1;
            unit[n] = pair.at(k);
            ++n;
            g.pdfWidth = 0;
        }
    }
    positions.resize(n);
    ids.resize(n);
    text.resize(n);
}

} // namespace

void SplashQPainter::releasePendingText()
{
    for (PendingTextItem* item : m_pendingText) {
        text_span_release(item->span);
        delete item;
    }
    m_pendingText.clear();
}

void SplashQPainter::dropTextClipsAfter(int keep)
{
    while (m_pendingText.size() > qMax(keep, 0)) {
        PendingTextItem* item = m_pendingText.takeLast();
        text_span_release(item->span);
        delete item;
    }
}

void SplashQPainter::dropTextAreasAfter(int keep)
{
    if (m_textAreas.size() <= qMax(keep, 0))
        return;
    m_textAreas.resize(qMax(keep, 0));
    remakeTextAreaShown();
}

void SplashQPainter::remakeTextAreaShown()
{
    m_textAreaShown = QPainterPath();
    for (qsizetype i = 0; i < m_textAreas.size(); ++i)
        m_textAreaShown = i == 0 ? m_textAreas[i] : m_textAreaShown.intersected(m_textAreas[i]);
    pageRotatePath(m_pageHeight, m_pageWidth, m_pageRotation, m_textAreaShown);
}

void SplashQPainter::addTextClipArea(const text_span* span, matrix ctm, bool accumulate)
{
    if (m_capture || !span)
        return;
    // Each glyph's outline, loaded unscaled, placed by the run's matrix at
    // its origin on the page. A glyph without an outline adds nothing, so
    // that a run of such glyphs clips everything away.
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    const matrix toPage = matrix_multiply(ctm, m_pageMatrix);
    const matrix glyphToPage = matrix_multiply(span->text_matrix, toPage);
    FT_Face face = span->font ? span->font->ft_face : nullptr;
    if (face && face->units_per_EM > 0 && finite(glyphToPage)) {
        const double em = 1.0 / face->units_per_EM;
        const FT_Fixed keep = FT_Fixed(face->units_per_EM) * 4096;   // points stay in font units
        for (int i = 0; i < span->len; ++i) {
            const text_item& it = span->items[i];
            if (it.glyph_id < 0)
                continue;
            if (FT_Load_Glyph(face, FT_UInt(it.glyph_id), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)
                    != 0
                || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            QPainterPath glyph;
            outlineToPainterPath(face, face->glyph, QPointF(0, 0), &glyph, keep, keep);
            const point o = point_transform(toPage, point{it.x, it.y});
            // The outline comes with y down: flip it back to glyph space.
            const QTransform place = QTransform(em, 0, 0, -em, 0, 0)
                                     * QTransform(glyphToPage.a, glyphToPage.b, glyphToPage.c, glyphToPage.d,
                                                  bounds::clampPageCoordinate(o.x), bounds::clampPageCoordinate(o.y));
            area.addPath(place.map(glyph));
        }
    }
    if (accumulate && !m_textAreas.isEmpty()) {
        QPainterPath& last = m_textAreas.last();
        last.addPath(area);
        last.setFillRule(Qt::WindingFill);
    } else {
        m_textAreas.append(area);
    }
    remakeTextAreaShown();
}

void SplashQPainter::endTextClips(int keep)
{
    for (qsizetype i = qMax(keep, 0); i < m_pendingText.size(); ++i) {
        const PendingTextItem* item = m_pendingText[i];
        if (item->words)
            addText(text_span_bounds(item->span, item->ctm), item->span, item->ctm, nullptr, nullptr, nullptr,
                    nullptr, 1.0f, 1.0f, nullptr, 3);
    }
    dropTextClipsAfter(keep);
}

void SplashQPainter::setFontOriginal(const struct font* f, OriginalFontPtr original)
{
    if (f && f->program_id != 0 && original)
        m_fontOriginals.insert(f->program_id, std::move(original));
}

int SplashQPainter::fontIndexFor(struct font* f, bool fillResourceName)
{
    if (!f || !m_document)
        return -1;
    if (fillResourceName && f->resource_name[0] == 0)
        std::memcpy(f->resource_name, f->name, sizeof f->name);
    const QString name = QString::fromLatin1(f->name);
    const QString key = QString::fromLatin1(f->resource_name);
    // A program made again under one font's names has an entry of its own.
    int index = f->program_id != 0 ? m_programIndexes.value(f->program_id, -1)
                                   : m_document->findFontWithKey(name, key, f->object_number);
    if (index < 0 && f->ft_data && f->ft_size > 0)
        index = m_document->addEmbeddedFont(reinterpret_cast<const char*>(f->ft_data), f->ft_size, name, key, true,
                                            f->object_number,
                                            // Only a program of traced outlines stands for the Type 3
                                            // font's codes; its substitute font does not.
                                            f->program_id != 0 ? m_fontOriginals.value(f->program_id) : nullptr);
    if (f->program_id != 0 && index >= 0)
        m_programIndexes.insert(f->program_id, index);
    return index;
}

void SplashQPainter::addText(const rect& bounds, const text_span* span, matrix ctm, const colorspace* fillCs,
                             const colorspace* strokeCs, const float* fillColor, const float* strokeColor,
                             float fillAlpha, float strokeAlpha, const StrokeStyle* style, int mode)
{
    if (m_capture) {
        m_capture->refuse();
        return;
    }
    if (!m_document || !span)
        return;
    // Text drawn as soft-mask content shapes the mask, never the page.
    if (m_softMask && !annotationPass)
        return;
    // Under clips that let nothing through the words show nowhere, yet stay
    // on the page as invisible text: found, copied and saved.
    bool none = false;
    objectClip(&none);
    if (none)
        mode = 3;
    if (!m_clipList.isEmpty()) {
        fillAlpha *= m_clipAlpha;
        strokeAlpha *= m_clipAlpha;
    }
    const matrix m = matrix_multiply(ctm, m_pageMatrix);
    if (!finite(m) || !finite(span->text_matrix)) {
        pdfLog("text with a non-finite matrix: skipped");
        return;
    }
    const rect r = rect_transform(m_pageMatrix, bounds);
    const bbox b = rect_round_out(r);
    QRect box(QPoint(b.x0 - 5, b.y0 - 5), QPoint(b.x1 + 5, b.y1 + 5));
    // Under a soft mask the run keeps the mask over its box; a mask that
    // hides all of it leaves the words invisible, as a clip would.
    bool maskedOut = false;
    TextSoftMaskPtr softMask = textSoftMask(b, &maskedOut);
    if (maskedOut)
        mode = 3;

    const QColor fill = fillColor ? objectColor(fillCs, fillColor) : QColor(0, 0, 0, 255);
    const QColor stroke = strokeColor && mode >= 1 ? objectColor(strokeCs, strokeColor) : QColor(0, 0, 0, 255);

    QList<glyph_pos_t> positions;
    QList<int> ids;
    QString text;
    collectGlyphs(span, m, positions, ids, text);
    if (positions.isEmpty()) {
        pdfLog("error add new text");
        return;
    }
    const int fontIndex = fontIndexFor(span->font, true);

    double lineWidth = 0.3;
    if (mode == 1 || mode == 2) {
        if (style) {
            lineWidth = std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c)) * style->line_width;
            if (!(lineWidth >= 0.01))
                lineWidth = 0.3;
        } else {
            lineWidth = 1.0;
        }
    }
    // The glyph matrix keeps y up (the glyph painter renders with it); the
    // positions above carry the page's y-down placement.
    matrix t = matrix_multiply(span->text_matrix, ctm);
    t.e = float(positions.first().x);
    t.f = float(positions.first().y);
    if (m_pageRotation != 0) {
        t = matrix_multiply(t, matrix_rotation(float(-m_pageRotation)));
        mapTextToPage(m_pageHeight, m_pageWidth, m_pageRotation, positions, box);
    }
    if (fontIndex < 0) {
        pdfLog("Erorr add text fontId = -1");
        return;
    }
    TextRun run;
    run.clip = m_clipOutline;
    run.lineWidth = lineWidth;
    run.matrix = {t.a, t.b, t.c, t.d, t.e, t.f};
    run.box = box;
    run.text = std::move(text);
    run.fill = fill;
    run.stroke = stroke;
    run.fontIndex = fontIndex;
    run.positions = std::move(positions);
    run.glyphIds = std::move(ids);
    run.alpha = double(fillAlpha);
    run.strokeAlpha = double(strokeAlpha);
    run.renderMode = mode;
    // Only a face standing in for the document's font (or a program of a
    // Type 3 font's outlines) is narrowed to the widths its glyphs keep.
    run.narrowGlyphs = span->font && (span->font->stands_in || span->font->program_id != 0);
    run.annotKey = annotKey;
    if (mode != 3)
        run.softMask = std::move(softMask);
    if (span->type3_mark != kType3MarkSpoiled)
        run.type3Mark = span->type3_mark;
    flushWaitingPixels();
    m_document->addText(std::move(run), m_pageIndex);
}

void SplashQPainter::clipText(const text_span* span, matrix ctm, int accumulate, bool words)
{
    if (m_capture) {
        m_capture->refuse();
        return;
    }
    if (!span)
        return;
    text_span* copy = text_span_clone(span);
    if (!copy)
        return;
    auto* item = new PendingTextItem;
    item->span = copy;
    item->ctm = ctm;
    item->accumulate = accumulate;
    item->words = words;
    m_pendingText.append(item);
}

void SplashQPainter::flushText(const QRect& r, const QImage& image, matrix m)
{
    if (m_capture)
        return;
    if (m_pendingText.isEmpty())
        return;
    PendingTextItem* item = m_pendingText.takeLast();
    const text_span* span = item->span;
    const matrix m1 = matrix_multiply(item->ctm, m_pageMatrix);
    const int fontIndex = fontIndexFor(span->font, false);
    QList<glyph_pos_t> positions;
    QList<int> ids;
    QString text;
    if (finite(m1))
        collectGlyphs(span, m1, positions, ids, text);
    matrix t = matrix_multiply(span->text_matrix, item->ctm);
    if (!positions.isEmpty()) {
        t.e = float(positions.first().x);
        t.f = float(positions.first().y);
    }
    QRect rect = r;
    if (m_pageRotation != 0) {
        t = matrix_multiply(t, matrix_rotation(float(-m_pageRotation)));
        mapTextToPage(m_pageHeight, m_pageWidth, m_pageRotation, positions, rect);
    }
    if (fontIndex >= 0 && m_document && !positions.isEmpty()) {
        ClipImageTextRun run;
        run.text = std::move(text);
        run.clip = m_clipOutline;
        run.rect = QRectF(rect);
        run.image = image;
        run.imageMatrix = {m.a, m.b, m.c, m.d, m.e, m.f};
        run.textMatrix = {t.a, t.b, t.c, t.d, t.e, t.f};
        run.positions = std::move(positions);
        run.glyphIds = std::move(ids);
        run.fontIndex = fontIndex;
        flushWaitingPixels();
        m_document->addClipImageText(std::move(run), m_pageIndex);
    }
    text_span_release(item->span);
    delete item;
}
