#pragma once
// The glyphs of a text run on a page.
//
// glyph_pos_t is the record builders, the editor and the writers exchange:
// x and y place the glyph origin on the baseline, in page units (y grows
// downwards); builders fill x, y and pdfWidth; the four bitmap measures are
// written when the run is measured, in page units (rendered size / zoom).
//
// A page object does not keep glyph_pos_t records: a document holds every
// glyph of its text for as long as it is open, so PdfShape keeps its glyphs
// in the compact lists below (GlyphPositions, GlyphIds), which hand out
// glyph_pos_t values and ids on reading. A glyph of a loaded run costs
// 12 bytes there: two single-precision coordinates, a 16-bit advance and a
// 16-bit glyph id. Values that do not fit (an advance past 16 bits, a glyph
// id of a font with more than 65,534 glyphs) switch that run's list to a
// 32-bit form. The bitmap measures are kept only once a run has been
// measured (painted), in a list of their own.
//
// Most page objects are not text: each class keeps its lists behind one
// implicitly shared pointer that stays null while the lists are empty, so an
// image or a path carries one pointer for each, not the lists themselves.

#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QtGlobal>

#include <cstdint>
#include <initializer_list>
#include <iterator>

struct glyph_pos_t {
    float x = 0.0f;
    float y = 0.0f;
    // Advance from the document font's widths, thousandths of an em; 0 when
    // the producer has none (XPS text, typed text).
    std::int32_t pdfWidth = 0;
    std::int32_t top = 0;     // origin up to the top of the rendered bitmap
    std::int32_t height = 0;  // rows of the rendered bitmap
    std::int32_t width = 0;   // columns of the rendered bitmap
    std::int32_t left = 0;    // origin to the left edge of the rendered bitmap
};

// A read-only iterator over a list that hands out values by index.
template <typename List, typename Value>
class IndexIterator {
public:
    using value_type = Value;
    using difference_type = qsizetype;
    using reference = Value;
    using pointer = void;
    using iterator_category = std::forward_iterator_tag;

    IndexIterator(const List* list, qsizetype i) : m_list(list), m_i(i) {}
    Value operator*() const { return (*m_list)[m_i]; }
    IndexIterator& operator++() { ++m_i; return *this; }
    IndexIterator operator++(int) { IndexIterator t = *this; ++m_i; return t; }
    bool operator==(const IndexIterator& o) const { return m_i == o.m_i; }
    bool operator!=(const IndexIterator& o) const { return m_i != o.m_i; }

private:
    const List* m_list;
    qsizetype m_i;
};

// The bitmap box of one glyph as the run was last measured (glyph_pos_t's
// top, height, width and left).
struct GlyphMeasure {
    std::int32_t top = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t left = 0;
};

// Origins, advances and (once measured) bitmap boxes of a run's glyphs.
// Reading gives glyph_pos_t values; the values are changed through the
// setters, never through a reference.
class GlyphPositions {
public:
    using const_iterator = IndexIterator<GlyphPositions, glyph_pos_t>;

    GlyphPositions() = default;
    GlyphPositions(const QList<glyph_pos_t>& list);  // NOLINT: converts as the lists it stands for
    GlyphPositions(std::initializer_list<glyph_pos_t> list);

    qsizetype size() const { return d ? d->origins.size() : 0; }
    bool isEmpty() const { return size() == 0; }
    const glyph_pos_t operator[](qsizetype i) const;
    const glyph_pos_t at(qsizetype i) const { return (*this)[i]; }
    const glyph_pos_t first() const { return (*this)[0]; }
    const glyph_pos_t last() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void append(const glyph_pos_t& g);
    GlyphPositions& operator<<(const glyph_pos_t& g) { append(g); return *this; }
    void clear();
    // Moves glyph i's origin (page units).
    void setOrigin(qsizetype i, float x, float y);
    void setAdvance(qsizetype i, std::int32_t pdfWidth);
    // Stores glyph i's bitmap box; the first call makes room for every glyph.
    void setMeasure(qsizetype i, const GlyphMeasure& m);

    // The records as builders and writers take them.
    QList<glyph_pos_t> toList() const;
    // Heap bytes the lists hold, by capacity (the small shared block that
    // holds the lists themselves not counted).
    qsizetype heapBytes() const;

    bool operator==(const GlyphPositions& other) const;
    bool operator!=(const GlyphPositions& other) const { return !(*this == other); }

private:
    struct Origin {
        float x, y;
    };
    struct Data : QSharedData {
        QList<Origin> origins;
        // Advances: all zero while empty; one 16-bit value per glyph; or,
        // once a value did not fit in 16 bits, two per glyph (low half first).
        QList<std::int16_t> advances;
        QList<GlyphMeasure> measures;  // empty until the run is measured
    };
    // The lists, made by the first change; null while there are none.
    Data& lists();
    QSharedDataPointer<Data> d;
};

// The FreeType glyph index of each glyph of a run. -1 (one more character of
// the glyph before) and -2 (a word space) keep their meaning; see PdfShape.
// Stored in 16 bits while every id fits, else in 32.
class GlyphIds {
public:
    using const_iterator = IndexIterator<GlyphIds, int>;

    GlyphIds() = default;
    GlyphIds(const QList<int>& list);  // NOLINT: converts as the list it stands for
    GlyphIds(std::initializer_list<int> list);

    qsizetype size() const { return d ? (d->wide ? d->units.size() / 2 : d->units.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    int operator[](qsizetype i) const
    {
        const Data& data = *d;
        if (data.wide)
            return int(std::uint32_t(data.units[2 * i]) | std::uint32_t(data.units[2 * i + 1]) << 16);
        const std::uint16_t v = data.units[i];
        return v >= kFirstSpecial ? int(v) - 0x10000 : int(v);
    }
    int at(qsizetype i) const { return (*this)[i]; }
    int first() const { return (*this)[0]; }
    int last() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void append(int id);
    GlyphIds& operator<<(int id) { append(id); return *this; }
    void clear();
    void set(qsizetype i, int id);

    QList<int> toList() const;
    qsizetype heapBytes() const;
    // True when the ids are held in 16 bits each.
    bool isNarrow() const { return !d || !d->wide; }

    bool operator==(const GlyphIds& other) const;
    bool operator!=(const GlyphIds& other) const { return !(*this == other); }

private:
    // 0xFFFE and 0xFFFF stand for -2 and -1; ids from 0 to 0xFFFD as they are.
    static constexpr std::uint32_t kFirstSpecial = 0xFFFE;
    static bool fitsNarrow(int id) { return id >= -2 && id < int(kFirstSpecial); }
    void widen();

    struct Data : QSharedData {
        // One unit per id; or, once an id did not fit 16 bits, two per id
        // (low half first).
        QList<std::uint16_t> units;
        bool wide = false;
    };
    // The list, made by the first change; null while there is none.
    Data& units();
    QSharedDataPointer<Data> d;
};

Q_DECLARE_TYPEINFO(GlyphMeasure, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(GlyphPositions, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(GlyphIds, Q_RELOCATABLE_TYPE);
