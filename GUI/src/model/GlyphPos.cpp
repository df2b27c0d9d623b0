/*
 * Packs the records of a run into parallel lists and builds them again on reading. Each change
 * goes through lists() or units(), which make the shared block on first use and detach it from
 * copies; reading uses the block as it is, so an index must lie below size(). The form of the
 * advances is told by their length against the origins, that of the ids by a flag. A list that
 * went wide stays wide until clear() or assignment replaces it.
 */
#include "GlyphPos.h"

#include <limits>

namespace {

bool fits16(std::int32_t v)
{
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

// A box of four zeros counts as not measured: it needs no list, since a missing box reads back as
// the same zeros.
bool hasMeasure(const glyph_pos_t& g)
{
    return g.top != 0 || g.height != 0 || g.width != 0 || g.left != 0;
}

} // namespace

// ---- GlyphPositions --------------------------------------------------------

GlyphPositions::Data& GlyphPositions::lists()
{
    if (!d)
        d = new Data;
    return *d;  // detached: the caller changes the lists
}

GlyphPositions::GlyphPositions(const QList<glyph_pos_t>& list)
{
    const qsizetype n = list.size();
    if (n == 0)
        return;
    Data& l = lists();
    l.origins.reserve(n);
    bool measured = false;
    for (const glyph_pos_t& g : list) {
        l.origins.append(Origin{g.x, g.y});
        measured = measured || hasMeasure(g);
    }
    // Runs once every origin is stored, because setAdvance sizes the advances by the number of
    // origins and tells the wide form by comparing the two lengths.
    for (qsizetype i = 0; i < n; ++i) {
        if (list[i].pdfWidth != 0)
            setAdvance(i, list[i].pdfWidth);
    }
    if (measured) {
        l.measures.reserve(n);
        for (const glyph_pos_t& g : list)
            l.measures.append(GlyphMeasure{g.top, g.height, g.width, g.left});
    }
}

GlyphPositions::GlyphPositions(std::initializer_list<glyph_pos_t> list) : GlyphPositions(QList<glyph_pos_t>(list)) {}

const glyph_pos_t GlyphPositions::operator[](qsizetype i) const
{
    const Data& l = *d;
    glyph_pos_t g;
    const Origin& o = l.origins[i];
    g.x = o.x;
    g.y = o.y;
    // Wide form. 40000 is held as the halves -25536 and 0; the step through uint16_t restores
    // 40000, where sign extension would overwrite the high half.
    if (l.advances.size() > l.origins.size())
        g.pdfWidth = std::int32_t(std::uint32_t(std::uint16_t(l.advances[2 * i]))
                                  | std::uint32_t(std::uint16_t(l.advances[2 * i + 1])) << 16);
    else if (!l.advances.isEmpty())
        g.pdfWidth = l.advances[i];
    if (i < l.measures.size()) {
        const GlyphMeasure& m = l.measures[i];
        g.top = m.top;
        g.height = m.height;
        g.width = m.width;
        g.left = m.left;
    }
    return g;
}

void GlyphPositions::append(const glyph_pos_t& g)
{
    Data& l = lists();
    // Must be read before the origin goes in: one wide glyph gives 2 > 1, but after the append 2 >
    // 2 would look narrow.
    const bool wide = l.advances.size() > l.origins.size();
    l.origins.append(Origin{g.x, g.y});
    const qsizetype i = l.origins.size() - 1;
    if (wide)
        l.advances.append({0, 0});
    else if (!l.advances.isEmpty())
        l.advances.append(0);
    setAdvance(i, g.pdfWidth);
    if (!l.measures.isEmpty() || hasMeasure(g)) {
        // When this is the first measured glyph, the resize gives the i glyphs before it zero
        // boxes, so boxes and origins keep the same indexes.
        l.measures.resize(i);
        l.measures.append(GlyphMeasure{g.top, g.height, g.width, g.left});
    }
}

void GlyphPositions::clear()
{
    // Drops only this object's hold on the block; copies that share it keep their glyphs.
    d.reset();
}

void GlyphPositions::setOrigin(qsizetype i, float x, float y)
{
    lists().origins[i] = Origin{x, y};
}

void GlyphPositions::setAdvance(qsizetype i, std::int32_t pdfWidth)
{
    Data& l = lists();
    const qsizetype n = l.origins.size();
    if (l.advances.size() > n) {
        l.advances[2 * i] = std::int16_t(std::uint16_t(std::uint32_t(pdfWidth) & 0xFFFF));
        l.advances[2 * i + 1] = std::int16_t(std::uint16_t(std::uint32_t(pdfWidth) >> 16));
        return;
    }
    if (fits16(pdfWidth)) {
        if (l.advances.isEmpty()) {
            // An empty list already means zero for every glyph, so a zero allocates nothing.
            if (pdfWidth == 0)
                return;
            // Sized exactly: a run's lists keep no room to grow.
            l.advances = QList<std::int16_t>(n, 0);
        }
        l.advances[i] = std::int16_t(pdfWidth);
        return;
    }
    // Past 16 bits: the whole run takes two units a glyph.
    QList<std::int16_t> wide(2 * n, 0);
    // Sign extension comes before the split: -5 becomes 0xFFFFFFFB, stored as 0xFFFB and 0xFFFF.
    // An empty list skips the loop and leaves the zeros.
    for (qsizetype k = 0; k < l.advances.size(); ++k) {
        const std::uint32_t v = std::uint32_t(std::int32_t(l.advances[k]));
        wide[2 * k] = std::int16_t(std::uint16_t(v & 0xFFFF));
        wide[2 * k + 1] = std::int16_t(std::uint16_t(v >> 16));
    }
    l.advances = wide;
    // The list now has 2n entries, so this second call takes the wide branch and goes no deeper.
    setAdvance(i, pdfWidth);
}

void GlyphPositions::setMeasure(qsizetype i, const GlyphMeasure& m)
{
    Data& l = lists();
    if (l.measures.isEmpty())
        l.measures = QList<GlyphMeasure>(l.origins.size(), GlyphMeasure{});
    else if (l.measures.size() != l.origins.size())
        l.measures.resize(l.origins.size());
    l.measures[i] = m;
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
    if (!d)
        return 0;
    return d->origins.capacity() * qsizetype(sizeof(Origin)) + d->advances.capacity() * qsizetype(sizeof(std::int16_t))
           + d->measures.capacity() * qsizetype(sizeof(GlyphMeasure));
}

// Compares the values as read, so a narrow and a wide list, or an absent list and one of zeros,
// can be equal.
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

GlyphIds::Data& GlyphIds::units()
{
    if (!d)
        d = new Data;
    return *d;  // detached: the caller changes the list
}

GlyphIds::GlyphIds(const QList<int>& list)
{
    if (list.isEmpty())
        return;
    // One id that does not fit makes the whole list wide, so the form is settled before the first
    // unit is written.
    bool narrow = true;
    for (int id : list)
        narrow = narrow && fitsNarrow(id);
    Data& u = units();
    u.wide = !narrow;
    u.units.reserve(u.wide ? 2 * list.size() : list.size());
    for (int id : list) {
        const std::uint32_t v = std::uint32_t(id);
        u.units.append(std::uint16_t(v & 0xFFFF));
        if (u.wide)
            u.units.append(std::uint16_t(v >> 16));
    }
}

GlyphIds::GlyphIds(std::initializer_list<int> list) : GlyphIds(QList<int>(list)) {}

// The flag is set last because operator[] still has to read the old units one per id; set earlier,
// it would pair neighbouring ids.
void GlyphIds::widen()
{
    Data& u = units();
    if (u.wide)
        return;
    QList<std::uint16_t> wide;
    wide.reserve(2 * u.units.size());
    for (qsizetype i = 0; i < u.units.size(); ++i) {
        const std::uint32_t v = std::uint32_t((*this)[i]);
        wide.append(std::uint16_t(v & 0xFFFF));
        wide.append(std::uint16_t(v >> 16));
    }
    u.units = wide;
    u.wide = true;
}

void GlyphIds::append(int id)
{
    Data& u = units();
    if (!u.wide && fitsNarrow(id)) {
        u.units.append(std::uint16_t(std::uint32_t(id) & 0xFFFF));
        return;
    }
    // Does nothing if the list is already wide. The id 65534 also comes here, since 0xFFFE in 16
    // bits would read back as -2.
    widen();
    const std::uint32_t v = std::uint32_t(id);
    u.units.append(std::uint16_t(v & 0xFFFF));
    u.units.append(std::uint16_t(v >> 16));
}

void GlyphIds::clear()
{
    d.reset();
}

void GlyphIds::set(qsizetype i, int id)
{
    Data& u = units();
    if (!u.wide && fitsNarrow(id)) {
        u.units[i] = std::uint16_t(std::uint32_t(id) & 0xFFFF);
        return;
    }
    widen();
    const std::uint32_t v = std::uint32_t(id);
    u.units[2 * i] = std::uint16_t(v & 0xFFFF);
    u.units[2 * i + 1] = std::uint16_t(v >> 16);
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
    return d ? d->units.capacity() * qsizetype(sizeof(std::uint16_t)) : 0;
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
