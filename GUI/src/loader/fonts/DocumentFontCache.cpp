/*
 * Holds loaded fonts by object number for reuse across pages, and fonts that cannot be kept that
 * way until the page ends. find and add stamp entries from one clock, and endPage uses the stamps
 * to release the least recently used fonts once the budget is exceeded. Eviction waits for
 * endPage, so add never releases a font the page may still be using.
 */
#include "DocumentFontCache.h"

#include "font_record.h"

#include <algorithm>
#include <vector>

font_record* DocumentFontCache::find(int objectNumber, const QByteArray& pageName)
{
    if (objectNumber < 0)
        return nullptr;
    auto it = m_entries.find(objectNumber);
    if (it == m_entries.end())
        return nullptr;
    // A font named by its page matches only under that same name.
    if (it->namedByPage && it->pageName != pageName)
        return nullptr;
    it->lastUse = ++m_clock;
    ++m_hits;
    return it->font;
}

void DocumentFontCache::markFailed(int objectNumber)
{
    // Failures without an object number are counted but cannot be remembered.
    ++m_failedLoads;
    if (objectNumber >= 0)
        m_failed.insert(objectNumber);
}

void DocumentFontCache::add(int objectNumber, font_record* f, bool namedByPage, const QByteArray& pageName)
{
    if (!f)
        return;
    ++m_loads;
    // A second record for a number already kept (a font named otherwise by
    // another page) lives for this page only.
    if (objectNumber < 0 || m_entries.contains(objectNumber)) {
        m_pageOnly.append(f);
        return;
    }
    Entry e;
    e.font = f;
    e.bytes = font_record_bytes(f);
    e.lastUse = ++m_clock;
    e.namedByPage = namedByPage;
    if (namedByPage)
        e.pageName = pageName;
    m_bytes += e.bytes;
    m_entries.insert(objectNumber, e);
}

void DocumentFontCache::endPage()
{
    for (font_record* f : m_pageOnly)
        font_record_release(f);
    m_pageOnly.clear();
    if (m_bytes > m_budget) {
        std::vector<std::pair<std::uint64_t, int>> order;
        order.reserve(size_t(m_entries.size()));
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            order.emplace_back(it->lastUse, it.key());
        std::sort(order.begin(), order.end());
        // Oldest first: with a budget of 100 and entries of 60 and 50, dropping the older 60
        // leaves 50 and ends the loop.
        for (const auto& [use, number] : order) {
            if (m_bytes <= m_budget)
                break;
            const Entry e = m_entries.take(number);
            m_bytes -= e.bytes;
            font_record_release(e.font);
            ++m_evictions;
        }
    }
}

void DocumentFontCache::clear()
{
    for (font_record* f : m_pageOnly)
        font_record_release(f);
    m_pageOnly.clear();
    for (const Entry& e : std::as_const(m_entries))
        font_record_release(e.font);
    m_entries.clear();
    m_failed.clear();
    m_bytes = 0;
}
