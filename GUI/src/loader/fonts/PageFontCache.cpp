/*
 * Finds a page's records by a linear scan and lends them without a new reference, so a caller that
 * keeps one past clear must retain it first.
 */
#include "PageFontCache.h"

#include "font_record.h"

font_record* PageFontCache::find(int objectNumber) const
{
    if (objectNumber < 0)
        return nullptr;
    for (const auto& entry : m_fonts)
        if (entry.first == objectNumber)
            return entry.second;
    return nullptr;
}

void PageFontCache::add(int objectNumber, font_record* f)
{
    if (f)
        m_fonts.append(qMakePair(objectNumber, f));
}

void PageFontCache::clear()
{
    for (const auto& entry : m_fonts)
        font_record_release(entry.second);
    m_fonts.clear();
    m_failed.clear();
}
