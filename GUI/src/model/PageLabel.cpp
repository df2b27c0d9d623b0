#include "PageLabel.h"

#include <limits>

QVector<page_label_t> pageLabelsOfRange(const QVector<page_label_t>& labels, int first, int end)
{
    QVector<page_label_t> out;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        page_label_t r = labels[i];
        const int next = i + 1 < labels.size() ? labels[i + 1].firstPage : std::numeric_limits<int>::max();
        if (next <= first || r.firstPage >= end)
            continue;
        if (r.firstPage < first) {
            const qint64 moved = qint64(r.start) + (first - r.firstPage);
            r.start = moved > std::numeric_limits<qint32>::max() ? std::numeric_limits<qint32>::max() : qint32(moved);
            r.firstPage = first;
        }
        r.firstPage -= first;
        out.append(r);
    }
    return out;
}
