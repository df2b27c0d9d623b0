#pragma once
// The fonts of one load (one reader), keyed by the object number of their
// font dictionary: loaded at the first Tf that names them on any page, found
// again by every later one. A font that failed to load is remembered for the
// whole load and never tried again.
//
// Memory: the records kept are bounded by a byte budget (font programs,
// maps and metrics). At the end of a page, the least recently used records
// are released until the budget holds; records used on the current page are
// never released before the page ends, so a graphics state of the page
// never points at a released record. A page that needs more than the budget
// keeps all its fonts until its end.
//
// Fonts given directly (no object number) have no identity that outlives
// their page: each use loads its own record, released at the page's end.
// The same holds for a font whose resource name came from the page (its
// file names none) when a later use names it otherwise.
//
// The cache holds one reference on each record. Text runs hold their own
// references on the core fonts, so a run that outlives the record (a
// pending clip-text run) keeps its font alive. Used by the thread that runs
// the pages; cleared whenever the reader changes.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <cstdint>

struct font_record;

class DocumentFontCache {
public:
    static constexpr std::int64_t kDefaultBudgetBytes = std::int64_t(64) << 20;

    explicit DocumentFontCache(std::int64_t budgetBytes = kDefaultBudgetBytes) : m_budget(budgetBytes) {}
    ~DocumentFontCache() { clear(); }
    DocumentFontCache(const DocumentFontCache&) = delete;
    DocumentFontCache& operator=(const DocumentFontCache&) = delete;

    // The record kept for this object number, used under the resource name
    // `pageName`, or null (numbers below 0 are never found). A found record
    // is marked used on the current page.
    font_record* find(int objectNumber, const QByteArray& pageName);
    bool failed(int objectNumber) const { return objectNumber >= 0 && m_failed.contains(objectNumber); }
    void markFailed(int objectNumber);
    // Takes over the caller's reference on a record just loaded. With
    // namedByPage, its resource name was taken from `pageName` (the file
    // gave none), and it is found only under that name.
    void add(int objectNumber, font_record* f, bool namedByPage, const QByteArray& pageName);
    // Releases the fonts given directly on this page and, when the kept
    // fonts pass the budget, the least recently used ones.
    void endPage();
    // Releases every record and forgets the failures (a new reader).
    void clear();

    // Counters of the load, for tests and the benchmarks.
    int size() const { return int(m_entries.size()); }
    std::int64_t bytes() const { return m_bytes; }
    long loads() const { return m_loads; }
    long hits() const { return m_hits; }
    long evictions() const { return m_evictions; }
    long failedLoads() const { return m_failedLoads; }

private:
    struct Entry {
        font_record* font = nullptr;
        std::int64_t bytes = 0;
        std::uint64_t lastUse = 0;   // tick of the last use
        bool namedByPage = false;
        QByteArray pageName;
    };

    std::int64_t m_budget;
    std::int64_t m_bytes = 0;
    std::uint64_t m_clock = 0;
    QHash<int, Entry> m_entries;
    QList<font_record*> m_pageOnly;   // released at the page's end
    QSet<int> m_failed;
    long m_loads = 0;
    long m_hits = 0;
    long m_evictions = 0;
    long m_failedLoads = 0;
};
