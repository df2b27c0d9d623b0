#include "GlyphPos.h"

#include <limits>

namespace {

bool fits16(std::int32_t v)
{
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

bool hasMeasure(const glyph_pos_t& g)
{
    return g.top != 0 || g.height != 0 || g.width != 0 || g.left != 0;
}

} // namespace

// ---- GlyphPositions --------------------------------------------------------

GlyphPositions::GlyphPositions(const QList<glyph_pos_t>& list)
{
    const qsizetype n = list.size();
    m_origins.reserve(n);
    bool measured = false;
    for (const glyph_pos_t& g : list) {
        m_origins.append(Origin{g.x, g.y});
        measured = measured || hasMeasure(g);
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (list[i].pdfWidth != 0)
            setAdvance(i, list[i].pdfWidth);
    }
    if (measured) {
        m_measures.reserve(n);
        for (const glyph_pos_t& g : list)
            m_measures.append(GlyphMeasure{g.top, g.height, g.width, g.left});
    }
}

GlyphPositions::GlyphPositions(std::initializer_list<glyph_pos_t> list) : GlyphPositions(QList<glyph_pos_t>(list)) {}

const glyph_pos_t GlyphPositions::operator[](qsizetype i) const
{
    glyph_pos_t g;
    const Origin& o = m_origins[i];
    g.x = o.x;
    g.y = o.y;
    if (m_advances.size() > size())
        g.pdfWidth = std::int32_t(std::uint32_t(std::uint16_t(m_advances[2 * i]))
                                  | std::uint32_t(std::uint16_t(m_advances[2 * i + 1])) << 16);
    else if (!m_advances.isEmpty())
        g.pdfWidth = m_advances[i];
    if (i < m_measures.size()) {
        const GlyphMeasure& m = m_measures[i];
        g.top = m.top;
        g.height = m.height;
        g.width = m.width;
        g.left = m.left;
    }
    return g;
}

void GlyphPositions::append(const glyph_pos_t& g)
{
    const bool wide = m_advances.size() > size();
    m_origins.append(Origin{g.x, g.y});
    const qsizetype i = m_origins.size() - 1;
    if (wide)
        m_advances.append({0, 0});
    else if (!m_advances.isEmpty())
        m_advances.append(0);
    setAdvance(i, g.pdfWidth);
    if (!m_measures.isEmpty() || hasMeasure(g)) {
        m_measures.resize(i);
        m_measures.append(GlyphMeasure{g.top, g.height, g.width, g.left});
    }
}

void GlyphPositions::clear()
{
    m_origins.clear();
    m_advances.clear();
    m_measures.clear();
}

void GlyphPositions::setOrigin(qsizetype i, float x, float y)
{
    m_origins[i] = Origin{x, y};
}

void GlyphPositions::setAdvance(qsizetype i, std::int32_t pdfWidth)
{
    const qsizetype n = size();
    if (m_advances.size() > n) {
        m_advances[2 * i] = std::int16_t(std::uint16_t(std::uint32_t(pdfWidth) & 0xFFFF));
        m_advances[2 * i + 1] = std::int16_t(std::uint16_t(std::uint32_t(pdfWidth) >> 16));
        return;
    }
    if (fits16(pdfWidth)) {
        if (m_advances.isEmpty()) {
            if (pdfWidth == 0)
                return;
            // Sized exactly: a run's lists keep no room to grow.
            m_advances = QList<std::int16_t>(n, 0);
        }
        m_advances[i] = std::int16_t(pdfWidth);
        return;
    }
    // Past 16 bits: the whole run takes two units a glyph.
    QList<std::int16_t> wide(2 * n, 0);
    for (qsizetype k = 0; k < m_advances.size(); ++k) {
        const std::uint32_t v = std::uint32_t(std::int32_t(m_advances[k]));
        wide[2 * k] = std::int16_t(std::uint16_t(v & 0xFFFF));
        wide[2 * k + 1] = std::int16_t(std::uint16_t(v >> 16));
    }
    m_advances = wide;
    setAdvance(i, pdfWidth);
}

void GlyphPositions::setMeasure(qsizetype i, const GlyphMeasure& m)
{
    if (m_measures.isEmpty())
        m_measures = QList<GlyphMeasure>(size(), GlyphMeasure{});
    else if (m_measures.size() != size())
        m_measures.resize(size());
    m_measures[i] = m;
}

QList<glyph_pos_t> GlyphPositions::toList() const
{
    QList<glyph_pos_t> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append((*this)[i]);
    return out;
}

qsizetype GlyphPositions::heapBytes() const
{
    return m_origins.capacity() * qsizetype(sizeof(Origin)) + m_advances.capacity() * qsizetype(sizeof(std::int16_t))
           + m_measures.capacity() * qsizetype(sizeof(GlyphMeasure));
}

bool GlyphPositions::operator==(const GlyphPositions& other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        const glyph_pos_t a = (*this)[i], b = other[i];
        if (a.x != b.x || a.y != b.y || a.pdfWidth != b.pdfWidth || a.top != b.top || a.height != b.height
            || a.width != b.width || a.left != b.left)
            return false;
    }
    return true;
}

// ---- GlyphIds --------------------------------------------------------------

GlyphIds::GlyphIds(const QList<int>& list)
{
    bool narrow = true;
    for (int id : list)
        narrow = narrow && fitsNarrow(id);
    m_wide = !narrow;
    m_units.reserve(m_wide ? 2 * list.size() : list.size());
    for (int id : list) {
        const std::uint32_t v = std::uint32_t(id);
        m_units.append(std::uint16_t(v & 0xFFFF));
        if (m_wide)
            m_units.append(std::uint16_t(v >> 16));
    }
}

GlyphIds::GlyphIds(std::initializer_list<int> list) : GlyphIds(QList<int>(list)) {}

void GlyphIds::widen()
{
    if (m_wide)
        return;
    QList<std::uint16_t> wide;
    wide.reserve(2 * m_units.size());
    for (qsizetype i = 0; i < m_units.size(); ++i) {
        const std::uint32_t v = std::uint32_t((*this)[i]);
        wide.append(std::uint16_t(v & 0xFFFF));
        wide.append(std::uint16_t(v >> 16));
    }
    m_units = wide;
    m_wide = true;
}

void GlyphIds::append(int id)
{
    if (!m_wide && fitsNarrow(id)) {
        m_units.append(std::uint16_t(std::uint32_t(id) & 0xFFFF));
        return;
    }
    widen();
    const std::uint32_t v = std::uint32_t(id);
    m_units.append(std::uint16_t(v & 0xFFFF));
    m_units.append(std::uint16_t(v >> 16));
}

void GlyphIds::clear()
{
    m_units.clear();
    m_wide = false;
}

void GlyphIds::set(qsizetype i, int id)
{
    if (!m_wide && fitsNarrow(id)) {
        m_units[i] = std::uint16_t(std::uint32_t(id) & 0xFFFF);
        return;
    }
    widen();
    const std::uint32_t v = std::uint32_t(id);
    m_units[2 * i] = std::uint16_t(v & 0xFFFF);
    m_units[2 * i + 1] = std::uint16_t(v >> 16);
}

QList<int> GlyphIds::toList() const
{
    QList<int> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append((*this)[i]);
    return out;
}

qsizetype GlyphIds::heapBytes() const
{
    return m_units.capacity() * qsizetype(sizeof(std::uint16_t));
}

bool GlyphIds::operator==(const GlyphIds& other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        if ((*this)[i] != other[i])
            return false;
    }
    return true;
}
