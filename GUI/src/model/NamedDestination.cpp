/*
 * Converts destinations between the file's form, with page numbers from 1, and the model's form,
 * with lasting page ids, and describes the fit kinds both use. On loading, a number is looked up
 * in the page id list; on writing, the ids of the chosen pages are numbered afresh and the rows
 * sorted. Both directions treat a name together with its dictionary flag as the identity, and the
 * later of two equal rows wins.
 */
#include "NamedDestination.h"

#include <QHash>

#include <algorithm>

namespace {

struct FitInfo {
    DestinationFit fit;
    const char* name;
    int valueCount;
};

// One row serves both directions, name to fit and fit to name. A fit without a row here would be
// handled as XYZ with three values, by the fallback in fitInfo.
constexpr FitInfo kFits[] = {
    {DestinationFit::XYZ, "XYZ", 3},   {DestinationFit::Fit, "Fit", 0},   {DestinationFit::FitH, "FitH", 1},
    {DestinationFit::FitV, "FitV", 1}, {DestinationFit::FitR, "FitR", 4}, {DestinationFit::FitB, "FitB", 0},
    {DestinationFit::FitBH, "FitBH", 1}, {DestinationFit::FitBV, "FitBV", 1},
};

const FitInfo& fitInfo(DestinationFit fit)
{
    for (const FitInfo& f : kFits)
        if (f.fit == fit)
            return f;
    return kFits[0];
}

} // namespace

int destinationFitValueCount(DestinationFit fit)
{
    return fitInfo(fit).valueCount;
}

bool destinationValueIsY(DestinationFit fit, int index)
{
    // The index follows the order of the array: FitR is left, bottom, right, top, so 1 and 3 are
    // vertical. XYZ's zoom at index 2 is not a coordinate and must not be flipped.
    switch (fit) {
    case DestinationFit::XYZ:
        return index == 1;
    case DestinationFit::FitH:
    case DestinationFit::FitBH:
        return index == 0;
    case DestinationFit::FitR:
        return index == 1 || index == 3;
    default:
        return false;
    }
}

QByteArray destinationFitName(DestinationFit fit)
{
    return QByteArray(fitInfo(fit).name);
}

bool destinationFitFromName(const QByteArray& name, DestinationFit* fit)
{
    for (const FitInfo& f : kFits) {
        if (name == f.name) {
            *fit = f.fit;
            return true;
        }
    }
    return false;
}

QVector<NamedDestination> namedDestinationsOnPages(const QVector<NamedDestinationRow>& rows,
                                                   const QVector<int>& pageIds)
{
    QVector<NamedDestination> out;
    QHash<QPair<QByteArray, bool>, int> at;   // name and dictionary -> position in out
    for (const NamedDestinationRow& row : rows) {
        // Dropped before the duplicate check, so a later row on a nonexistent page does not
        // displace an earlier valid one.
        if (row.page < 1 || row.page > pageIds.size())
            continue;
        const NamedDestination n{row.name, pageIds[row.page - 1], row.view, row.inCatalogDests};
        const QPair<QByteArray, bool> key(row.name, row.inCatalogDests);
        const auto it = at.constFind(key);
        if (it != at.constEnd()) {
            // The later row takes the earlier one's position: A on page 1, B on 2, A on 3 gives A
            // on 3, then B on 2.
            out[*it] = n;
        } else {
            at.insert(key, int(out.size()));
            out.append(n);
        }
    }
    return out;
}

QVector<NamedDestinationRow> namedDestinationsToWrite(const QVector<NamedDestination>& names,
                                                      const QVector<int>& pageIds, int first, int end)
{
    QHash<int, int> numberOf;   // page id -> number in the file
    // With first 2 and end 5, indexes 2, 3 and 4 become pages 1, 2 and 3 of the written file.
    for (int i = std::max(first, 0); i < end && i < pageIds.size(); ++i)
        numberOf.insert(pageIds[i], i - first + 1);
    QVector<NamedDestinationRow> out;
    for (const NamedDestination& n : names) {
        const auto it = numberOf.constFind(n.pageId);
        if (it != numberOf.constEnd())
            out.append({n.name, *it, n.view, n.inCatalogDests});
    }
    return sortedByName(out);
}

QVector<NamedDestinationRow> sortedByName(QVector<NamedDestinationRow> rows)
{
    // The sort has to be stable: equal keys stay in the order given, and the loop below relies on
    // that to let the last one stand. For equal names, the string form precedes the one from the
    // catalog's dictionary.
    std::stable_sort(rows.begin(), rows.end(), [](const NamedDestinationRow& a, const NamedDestinationRow& b) {
        return a.name < b.name || (a.name == b.name && a.inCatalogDests < b.inCatalogDests);
    });
    QVector<NamedDestinationRow> unique;
    for (const NamedDestinationRow& r : std::as_const(rows)) {
        // Sorting has made duplicates neighbours, so comparing with the last kept row is enough.
        if (!unique.isEmpty() && unique.last().name == r.name && unique.last().inCatalogDests == r.inCatalogDests)
            unique.last() = r;
        else
            unique.append(r);
    }
    return unique;
}
