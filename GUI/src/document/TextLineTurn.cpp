#include "TextLineTurn.h"

#include "PdfShape.h"

#include <cmath>

namespace {

// The turn of a baseline this close to level is left alone.
constexpr double kLevelSine = 1e-6;
// A glyph this close to the first glyph's baseline (page units) is on it.
constexpr double kOnLine = 1e-3;

} // namespace

TextLineTurn TextLineTurn::of(const PdfShape& s)
{
    TextLineTurn t;
    if (s.type != PdfShape::Text || s.glyphPositions.isEmpty())
        return t;
    // The baseline runs along the matrix's first row (y up).
    const double a = s.textMatrix.a, b = s.textMatrix.b;
    const double r = std::hypot(a, b);
    if (!(r > 0) || !std::isfinite(r))
        return t;
    t.m_cos = a / r;
    t.m_sin = b / r;
    if (std::fabs(t.m_sin) <= kLevelSine && t.m_cos > 0) {
        t.m_cos = 1;
        t.m_sin = 0;
        return t;
    }
    t.m_turned = true;
    const glyph_pos_t first = s.glyphPositions.first();
    t.m_x = first.x;
    t.m_y = first.y;
    return t;
}

void TextLineTurn::levelToPage(double x, double y, double* px, double* py) const
{
    const double along = x - m_x, across = y - m_y;
    *px = m_x + along * m_cos + across * m_sin;
    *py = m_y - along * m_sin + across * m_cos;
}

void TextLineTurn::toLevel(PdfShape* s) const
{
    if (!m_turned)
        return;
    for (qsizetype i = 0; i < s->glyphPositions.size(); ++i) {
        const glyph_pos_t g = s->glyphPositions[i];
        const double dx = g.x - m_x, dy = g.y - m_y;
        double across = dx * m_sin + dy * m_cos;
        // The turn leaves a glyph of the first line a rounding error off
        // it, which the editor would take for a line of its own.
        if (std::fabs(across) < kOnLine)
            across = 0;
        s->glyphPositions.setOrigin(i, float(m_x + dx * m_cos - dy * m_sin), float(m_y + across));
    }
    const PdfShape::TextMatrix m = s->textMatrix;
    // The matrix followed by the turn back (row vectors, y up).
    s->setTextMatrix(float(m.a * m_cos + m.b * m_sin), float(m.b * m_cos - m.a * m_sin),
                     float(m.c * m_cos + m.d * m_sin), float(m.d * m_cos - m.c * m_sin), m.e, m.f);
    s->boundsDirty = true;
}

void TextLineTurn::fromLevel(PdfShape* s) const
{
    if (!m_turned)
        return;
    for (qsizetype i = 0; i < s->glyphPositions.size(); ++i) {
        const glyph_pos_t g = s->glyphPositions[i];
        double x = 0, y = 0;
        levelToPage(g.x, g.y, &x, &y);
        s->glyphPositions.setOrigin(i, float(x), float(y));
    }
    const PdfShape::TextMatrix m = s->textMatrix;
    s->setTextMatrix(float(m.a * m_cos - m.b * m_sin), float(m.a * m_sin + m.b * m_cos),
                     float(m.c * m_cos - m.d * m_sin), float(m.c * m_sin + m.d * m_cos), m.e, m.f);
    s->boundsDirty = true;
}
