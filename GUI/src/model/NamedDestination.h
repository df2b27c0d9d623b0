#pragma once
// Named destinations: names a document gives to views of its pages, which
// links inside and outside the file (file.pdf#name) go to. The model keeps
// each name with its page by the page's identity (PageModel::pageId), so a
// name follows its page through insert, import, move and delete without
// being renumbered; a name whose page is gone names nothing and is not
// written. Plain value records; GUI thread only.

#include <QByteArray>
#include <QVector>

#include <array>
#include <limits>

// The view a destination shows, as the file names it.
enum class DestinationFit { XYZ, Fit, FitH, FitV, FitR, FitB, FitBH, FitBV };

struct DestinationView {
    DestinationFit fit = DestinationFit::XYZ;
    // The view's numbers in page space (points, y down from the page's top),
    // as many as the fit takes: XYZ left, top, zoom; FitH and FitBH top;
    // FitV and FitBV left; FitR left, bottom, right, top. NaN stands for a
    // null in the file (the viewer keeps what it shows).
    std::array<double, 4> values{std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::quiet_NaN()};
};

// How many numbers follow the fit's name in a destination array.
int destinationFitValueCount(DestinationFit fit);
// True when value `index` of the fit is a y coordinate (turned between PDF
// space and page space with the page's height).
bool destinationValueIsY(DestinationFit fit, int index);
// The fit's PDF name without "/" ("XYZ", "FitR", ...).
QByteArray destinationFitName(DestinationFit fit);
// The fit of a PDF name; false (fit untouched) for an unknown name.
bool destinationFitFromName(const QByteArray& name, DestinationFit* fit);

// A name as the model keeps it. A destination is named by a string, found in
// the catalog's /Names /Dests tree, or (the older form) by a name object,
// found in the catalog's own /Dests dictionary: a link or an action names it
// the one way or the other, so a name keeps the dictionary it stood in and
// two names of the same bytes, one of each, are two names.
struct NamedDestination {
    QByteArray name;   // the name's bytes as the file stores them
    int pageId = -1;   // PageModel::pageId of its page
    DestinationView view;
    bool inCatalogDests = false;   // a name object of the catalog's /Dests
};

// A name on a page given by number (from 1): what the loader reads and what
// the writer writes.
struct NamedDestinationRow {
    QByteArray name;
    int page = -1;
    DestinationView view;
    bool inCatalogDests = false;
};

// The rows on the pages whose ids are `pageIds` (in page order): a row whose
// page is not one of them is dropped, and of two rows with one name (in one
// dictionary) the later stands.
QVector<NamedDestination> namedDestinationsOnPages(const QVector<NamedDestinationRow>& rows,
                                                   const QVector<int>& pageIds);

// The rows in byte order of their names, one per name and dictionary: of
// equal names the last given stands.
QVector<NamedDestinationRow> sortedByName(QVector<NamedDestinationRow> rows);

// The names a file of the pages at indexes first..end - 1 of `pageIds`
// holds, each on its page's number in that file (from 1), sorted by the
// names' bytes, one row per name. A name whose page is not among them is
// left out.
QVector<NamedDestinationRow> namedDestinationsToWrite(const QVector<NamedDestination>& names,
                                                      const QVector<int>& pageIds, int first, int end);
