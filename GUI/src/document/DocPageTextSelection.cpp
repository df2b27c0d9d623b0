// Selecting text with the mouse in Lock Fields and Select Text modes: the
// selected characters (selectedText) and their highlight rectangles
// (selectedTextRects), rebuilt from the press point (createStart) to the
// pointer on every move. Glyph positions are page units; the rectangles are
// widget pixels.

#include "DocPage.h"

#include <algorithm>

namespace {

struct LineBox {
    int top = 0;
    int bottom = 0;
};

} // namespace

void DocPage::dragSelectText(int x, int y)
{
    selectTextTo(x, y, true);
}

void DocPage::areaSelectText(int x, int y)
{
    selectTextTo(x, y, false);
}

void DocPage::selectTextTo(int x, int y, bool drag)
{
    clearTextSelection(true);
    m_searchText.clear();
    m_searchPos = 0;
    const int px = m_createStart.x(), py = m_createStart.y();
    const int L = std::min(px, x), R = std::max(px, x);
    const int T = std::min(py, y), B = std::max(py, y);
    const double z = zoom;

    bool earlierShapeSelected = false;
    int earlierBottom = 0;  // bottom of the last shape with selected glyphs
    int prevRight = 0;      // right edge of the last selected glyph

    for (const PdfShape& s : std::as_const(shapes)) {
        if (s.type != PdfShape::Text || s.text == QLatin1String(" ") || s.hidden())
            continue;
        const QRectF& r = s.rect;
        const int n = int(std::min(s.glyphPositions.size(), s.text.size()));
        const int yMid = qRound(r.y() + r.height() / 2);
        LineBox line {int(r.y()), int(r.y() + r.height() - 3)};
        double lastY = 0;
        bool shapeHasSelection = false;
        int lineRight = 0;  // right edge of the last selected glyph on this line

        for (int i = 0; i < n; ++i) {
            const glyph_pos_t& g = s.glyphPositions[i];
            if (g.y > lastY) {
                // A new line: its box spans the glyphs up to the next rise.
                // Lines are joined by "\n" only inside a selection: lines
                // of the shape before the first selected glyph add nothing.
                if (i > 0 && shapeHasSelection)
                    m_selectedText += QLatin1Char('\n');
                line.top = int((g.y - g.top) * z);
                line.bottom = int(line.top + g.height * z);
                for (int j = i; j < n; ++j) {
                    const glyph_pos_t& h = s.glyphPositions[j];
                    if (j > i && h.y > lastY)
                        break;
                    lastY = h.y;
                    line.top = std::min(line.top, qRound((h.y - h.top) * z));
                    line.bottom = std::max(line.bottom, qRound(line.top + h.height * z));
                }
                lineRight = 0;
            }

            int gL = qRound((g.x - g.left) * z);
            const int gR = gL + qRound(g.width * z);
            bool take;
            if (drag) {
                if (T < yMid && yMid < B)
                    take = true;
                else if (py < y)
                    take = r.y() < B && B < r.y() + r.height() && gR <= x;
                else
                    take = r.y() < T && T < r.y() + r.height() && gR >= x;
            } else {
                take = gR >= L && gL <= R && T <= yMid && yMid <= B;
            }
            if (!take)
                continue;

            if (!shapeHasSelection) {
                shapeHasSelection = true;
                if (earlierShapeSelected && yMid > earlierBottom) {
                    m_selectedText += QLatin1Char('\n');
                    prevRight = L;
                }
                if (prevRight > 0 && prevRight < gL)
                    m_selectedText += QLatin1Char(' ');
            }
            if (lineRight > 0)
                gL = lineRight + 1; // the rectangles of one line join
            m_selectedTextRects.append(QRect(QPoint(gL, line.top), QPoint(gR, line.bottom)));
            if (!s.text.at(i).isNull())   // a glyph without a known character
                m_selectedText += s.text.at(i);
            prevRight = gR;
            earlierBottom = int(r.y() + r.height());
            earlierShapeSelected = true;
            lineRight = gR;
        }
    }
    update(QRect(QPoint(L, T), QPoint(R, B)));
    for (const QRect& rect : std::as_const(m_selectedTextRects))
        update(rect);
}
