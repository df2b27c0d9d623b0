#pragma once
// The fonts of the page being loaded, keyed by the object number of their
// font dictionary: loaded at the first Tf that names them, found again by
// later ones, released together after the page. Fonts that failed to load
// are remembered for the page so that they are not tried at every Tf.
//
// The cache holds one reference on each record. Text runs hold their own
// references on the core fonts, so a run that outlives the page (a pending
// clip-text run) keeps its font alive. Used by the thread that runs the page.

#include <QList>
#include <QPair>
#include <QSet>

struct font_record;

class PageFontCache {
public:
    PageFontCache() = default;
    ~PageFontCache() { clear(); }
    PageFontCache(const PageFontCache&) = delete;
    PageFontCache& operator=(const PageFontCache&) = delete;

    // The record loaded for this object number, or null; numbers below 0
    // are never found.
    font_record* find(int objectNumber) const;
    bool failed(int objectNumber) const { return m_failed.contains(objectNumber); }
    // Takes over the caller's reference.
    void add(int objectNumber, font_record* f);
    void markFailed(int objectNumber) { m_failed.insert(objectNumber); }
    int size() const { return int(m_fonts.size()); }
    // Releases every record and forgets the failures.
    void clear();

private:
    QList<QPair<int, font_record*>> m_fonts;
    QSet<int> m_failed;
};
