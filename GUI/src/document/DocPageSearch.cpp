// Text search on a page: each Text object's text is one string, read as
// other readers read it (see readingOf). search() lists every place the
// needle stands, object by object; findText() walks forward from where it
// last stopped; gotoSearchResult() shows one hit. A shown hit is a rectangle
// in selectedTextRects over the found characters.

#include "DocPage.h"

#include "PageGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// What other readers read of a text object: the replacement text of the
// span it was drawn in, given by the first object of that span (the one
// after an object of another span or of none) and by none after it; else
// its own text less the units of glyphs without a known character.
struct Reading {
    QString text;
    bool replaced = false;  // the span's text: no unit stands for a glyph
};

Reading readingOf(const QList<PdfShape>& shapes, int i)
{
    const PdfShape& s = shapes[i];
    const OptionalContent* span = enclosingSpan(s.optionalContent.get());
    if (span && span->hasActualText) {
        const bool first = i == 0 || enclosingSpan(shapes[i - 1].optionalContent.get()) != span;
        return Reading{first ? span->actualText : QString(), true};
    }
    return Reading{s.readableText(), false};
}

// The unit of the object's text where unit p of its reading stands (its own
// text less the units of U+0000); -1 for a span's text.
int textUnit(const PdfShape& s, const Reading& r, int p)
{
    if (r.replaced || p < 0)
        return -1;
    for (int i = 0, kept = 0; i < s.text.size(); ++i) {
        if (s.text.at(i).isNull())
            continue;
        if (kept++ == p)
            return i;
    }
    return int(s.text.size());
}

// Position of needle in the reading of object i from `from` on, or -1.
int matchIn(const QList<PdfShape>& shapes, int i, const QString& needle, bool caseSensitive, int from = 0)
{
    // Hidden words are not found: nothing shows them.
    const PdfShape& s = shapes[i];
    if (s.type != PdfShape::Text || s.hidden())
        return -1;
    return int(readingOf(shapes, i).text.indexOf(needle, from, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

// The display rectangle over characters p .. p + n - 1, from the glyph
// positions where the object has them, else from its edges. The run may go
// along either axis, either way (a page turned by 90, 180 or 270 degrees
// turns its text with it): the hit spans from the origin of its first glyph
// to the origin of the glyph after it (or the object's far edge) along the
// run, and the object's whole extent across it.
QRect matchRect(const PdfShape& s, int p, int n, double zoom)
{
    // p and n given as units of the object's own text; a hit that has no
    // place among them (a span's text) covers the object.
    const QRect box = roundedRect(s.rect);
    const int glyphs = int(s.glyphPositions.size());
    if (p < 0 || glyphs <= p)
        return box;
    // The run's way, from the steps between neighbouring glyph origins: the
    // axis they mostly go along (line ends of a run of several lines jump
    // back once a line), and the sense most of them take on it.
    double alongX = 0, alongY = 0;
    int forwardX = 0, forwardY = 0;
    for (int i = 1; i < glyphs; ++i) {
        const double dx = double(s.glyphPositions[i].x) - s.glyphPositions[i - 1].x;
        const double dy = double(s.glyphPositions[i].y) - s.glyphPositions[i - 1].y;
        alongX += std::abs(dx);
        alongY += std::abs(dy);
        forwardX += dx > 0 ? 1 : dx < 0 ? -1 : 0;
        forwardY += dy > 0 ? 1 : dy < 0 ? -1 : 0;
    }
    const bool across = alongY > alongX;  // the run goes up or down the page
    const bool backwards = across ? forwardY < 0 : forwardX < 0;
    const glyph_pos_t& first = s.glyphPositions[p];
    const int start = int((across ? first.y : first.x) * zoom);
    int end;
    if (glyphs > p + n) {
        const glyph_pos_t& next = s.glyphPositions[p + n];
        end = int((across ? next.y : next.x) * zoom);
    } else if (across) {
        end = backwards ? box.y() : box.y() + box.height() - 1;
    } else {
        end = backwards ? box.x() : box.x() + box.width() - 1;
    }
    const int lo = std::min(start, end), hi = std::max(start, end);
    if (across)
        return QRect(QPoint(box.x(), lo), QPoint(box.x() + box.width() - 1, hi));
    return QRect(QPoint(lo, box.y()), QPoint(hi, box.y() + box.height() - 1));
}

// The rectangle over n units of the reading r of s from unit p on.
QRect hitRect(const PdfShape& s, const Reading& r, int p, int n, double zoom)
{
    const int first = textUnit(s, r, p);
    if (first < 0)
        return matchRect(s, -1, 0, zoom);
    const int end = n > 0 ? textUnit(s, r, p + n - 1) + 1 : first;
    return matchRect(s, first, end - first, zoom);
}

// A copy measured when its bounds are stale (painting measures the page's
// own objects later).
PdfShape measured(const PdfShape& s)
{
    PdfShape copy = s;
    if (copy.boundsDirty)
        copy.updateTextBounds();
    return copy;
}

int scrollPositionOf(const PdfShape& s)
{
    return int(s.rect.y() + 2 * s.rect.height());
}

} // namespace

QList<search_st_t> DocPage::search(const QString& text, bool caseSensitive)
{
    QList<search_st_t> hits;
    clearTextSelection(true);
    for (int i = 0; i < shapes.size(); ++i) {
        const QList<PdfShape>& all = std::as_const(shapes);
        // An empty needle stands once in every text object.
        for (int p = matchIn(all, i, text, caseSensitive); p >= 0;
             p = text.isEmpty() ? -1 : matchIn(all, i, text, caseSensitive, p + int(text.size()))) {
            m_searchText = text;
            m_searchPos = i + 1;
            hits.append(search_st_t {m_pageIndex, readingOf(all, i).text, i, p});
        }
    }
    return hits;
}

int DocPage::findText(const QString& text)
{
    clearTextSelection(true);
    const QString needle = text.toLower();
    if (needle != m_searchText) {
        m_searchText = needle;
        m_searchPos = 0;
    } else if (m_searchPos < 0) {
        m_searchPos = 0;
    }
    const QList<PdfShape>& all = std::as_const(shapes);
    for (int i = m_searchPos; i < shapes.size(); ++i) {
        const int p = matchIn(all, i, needle, false);
        if (p < 0)
            continue;
        const PdfShape s = measured(shapes[i]);
        m_searchPos = i + 1;
        clearTextSelection(true);
        m_selectedTextRects.append(hitRect(s, readingOf(all, i), p, int(needle.size()), zoom));
        update(roundedRect(s.rect));
        return scrollPositionOf(s);
    }
    return -1;
}

int DocPage::gotoSearchResult(int shapeNo, const QString& text, bool caseSensitive, int position)
{
    clearTextSelection(false);
    if (shapeNo < 0 || shapeNo >= shapes.size())
        return -1;
    // The hit's own place when the needle still stands there, else the first.
    const QList<PdfShape>& all = std::as_const(shapes);
    int p = position >= 0 ? matchIn(all, shapeNo, text, caseSensitive, position) : -1;
    if (position < 0 || p != position)
        p = matchIn(all, shapeNo, text, caseSensitive);
    if (p < 0)
        return -1;
    const PdfShape s = measured(shapes[shapeNo]);
    m_selectedTextRects.append(hitRect(s, readingOf(all, shapeNo), p, int(text.size()), zoom));
    update(roundedRect(s.rect));
    return scrollPositionOf(s);
}
