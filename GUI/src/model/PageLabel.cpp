#include "PageLabel.h"

#include <algorithm>
#include <limits>

namespace {

// The number `pages` pages on from `start`, held at the largest qint32.
qint32 numberAfter(qint32 start, qint64 pages)
{
    const qint64 moved = qint64(start) + pages;
    if (moved > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    return moved < 1 ? 1 : qint32(moved);
}

// The label of page `page` of range r (page at or after its first page), as
// a range beginning there.
page_label_t labelAt(page_label_t r, int page)
{
    r.start = numberAfter(r.start, page - r.firstPage);
    r.firstPage = page;
    return r;
}

// True when page label b can continue the range of a, the page before it.
bool continues(const page_label_t& a, const page_label_t& b)
{
    if (a.style != b.style || a.prefix != b.prefix)
        return false;
    // A prefix alone shows no number: the numbers need not run on.
    return a.style.isEmpty() || qint64(b.start) == qint64(a.start) + 1;
}

} // namespace

QVector<page_label_t> pageLabelsOfRange(const QVector<page_label_t>& labels, int first, int end)
{
    QVector<page_label_t> out;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        page_label_t r = labels[i];
        const int next = i + 1 < labels.size() ? labels[i + 1].firstPage : std::numeric_limits<int>::max();
        if (next <= first || r.firstPage >= end)
            continue;
        if (r.firstPage < first)
            r = labelAt(r, first);
        r.firstPage -= first;
        out.append(r);
    }
    return out;
}

QVector<page_label_t> pageLabelsAfterRenumbering(const QVector<page_label_t>& labels,
                                                 const QVector<int>& newNumbers, int pageCount)
{
    if (labels.isEmpty() || pageCount < 1)
        return labels;
    // Each page's own label, as a range of one page at its new place. The
    // pages before the first range have the empty label the writer gives
    // them.
    QVector<page_label_t> page(pageCount);
    QVector<bool> placed(pageCount, false);
    qsizetype r = -1;
    for (int i = 0; i < newNumbers.size(); ++i) {
        while (r + 1 < labels.size() && labels[r + 1].firstPage <= i)
            ++r;
        const int to = newNumbers[i] - 1;
        if (to < 0 || to >= pageCount)
            continue;   // the page is gone
        page[to] = r >= 0 ? labelAt(labels[r], i) : page_label_t{};
        page[to].firstPage = to;
        placed[to] = true;
    }
    // A new page continues the numbering of the page before it. New pages
    // ahead of every old one have no page before them: they are numbered
    // from 1 in the first old page's style and prefix, and that page starts
    // its own range again, so every old page keeps its label.
    const int firstOld = int(std::find(placed.cbegin(), placed.cend(), true) - placed.cbegin());
    if (firstOld == pageCount)
        return {};   // no page kept its label
    for (int j = 0; j < pageCount; ++j) {
        if (placed[j])
            continue;
        page[j] = j < firstOld ? page[firstOld] : page[j - 1];
        page[j].start = j < firstOld ? numberAfter(1, j) : numberAfter(page[j - 1].start, 1);
        page[j].firstPage = j;
    }
    // One range for each run of pages whose numbers run on.
    QVector<page_label_t> out;
    for (int j = 0; j < pageCount; ++j) {
        if (j == 0 || !continues(page[j - 1], page[j]))
            out.append(page[j]);
    }
    return out;
}
