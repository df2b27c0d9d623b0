// Text search on a page: each Text object's text is one string. search()
// lists every place the needle stands, object by object; findText() walks forward from where it
// last stopped; gotoSearchResult() shows one hit. A shown hit is a rectangle
// in selectedTextRects over the found characters.

#include "DocPage.h"

#include "PageGeometry.h"

namespace {

// Position of needle in the object's text from `from` on, or -1.
int matchIn(const PdfShape& s, const QString& needle, bool caseSensitive, int from = 0)
{
    if (s.type != PdfShape::Text)
        return -1;
    return int(s.text.indexOf(needle, from, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

// The display rectangle over characters p .. p + n - 1, from the glyph
// positions where the object has them, else from its edges.
QRect matchRect(const PdfShape& s, int p, int n, double zoom)
{
    const QRect box = roundedRect(s.rect);
    const int glyphs = int(s.glyphPositions.size());
    const int left = glyphs > p ? int(s.glyphPositions[p].x * zoom) : box.x();
    const int right = glyphs > p + n ? int(s.glyphPositions[p + n].x * zoom) : box.x() + box.width() - 1;
    return QRect(QPoint(left, box.y()), QPoint(right, box.y() + box.height() - 1));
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
        const PdfShape& s = std::as_const(shapes)[i];
        // An empty needle stands once in every text object.
        for (int p = matchIn(s, text, caseSensitive); p >= 0;
             p = text.isEmpty() ? -1 : matchIn(s, text, caseSensitive, p + int(text.size()))) {
            m_searchText = text;
            m_searchPos = i + 1;
            hits.append(search_st_t {m_pageIndex, s.readableText(), i, p});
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
    for (int i = m_searchPos; i < shapes.size(); ++i) {
        const int p = matchIn(shapes[i], needle, false);
        if (p < 0)
            continue;
        const PdfShape s = measured(shapes[i]);
        m_searchPos = i + 1;
        clearTextSelection(true);
        m_selectedTextRects.append(matchRect(s, p, int(needle.size()), zoom));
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
    int p = position >= 0 ? matchIn(shapes[shapeNo], text, caseSensitive, position) : -1;
    if (position < 0 || p != position)
        p = matchIn(shapes[shapeNo], text, caseSensitive);
    if (p < 0)
        return -1;
    const PdfShape s = measured(shapes[shapeNo]);
    m_selectedTextRects.append(matchRect(s, p, int(text.size()), zoom));
    update(roundedRect(s.rect));
    return scrollPositionOf(s);
}
