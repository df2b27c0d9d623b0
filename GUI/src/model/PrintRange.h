#pragma once
// The pages a print job covers, from the printer's range and the document's
// page count.

// First and last page to print, from 1 and inclusive; empty when first > last.
struct PrintRange {
    int first = 1;
    int last = 0;
    bool isEmpty() const { return first > last; }
};

// from and to as a printer holds them (from 1; both 0 means every page).
// The result never names a page outside 1..pageCount: a range reaching past
// the last page ends at the last page, one starting past it is empty.
inline PrintRange clampPrintRange(int from, int to, int pageCount)
{
    PrintRange r;
    if (pageCount < 1)
        return r;
    if (from == 0 && to == 0) {
        r.last = pageCount;
        return r;
    }
    r.first = from < 1 ? 1 : from;
    r.last = to < 1 || to > pageCount ? pageCount : to;
    return r;
}
