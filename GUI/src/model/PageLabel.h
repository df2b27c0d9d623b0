#pragma once
// Page labels: how a viewer numbers the pages ("i", "ii", ..., "A-1", ...).
// A document holds a list of ranges ordered by first page; each range runs up
// to the next one's first page. A plain value record.

#include <QString>
#include <QVector>

struct page_label_t {
    qint32 firstPage = 0;  // page index from 0 where the range begins
    QString style;         // "D" decimal, "R"/"r" Roman, "A"/"a" letters; empty: prefix alone
    QString prefix;
    qint32 start = 1;      // number of the range's first page
};

// The ranges of the pages [first, end) of a document whose ranges are
// `labels`, renumbered from 0: the pages keep the labels they had. A range
// that began before `first` begins at 0 with its number moved on.
QVector<page_label_t> pageLabelsOfRange(const QVector<page_label_t>& labels, int first, int end);

// The ranges after the pages were renumbered (newNumbers[i] the new number
// from 1 of the page that had index i, -1 when it is gone) into pageCount
// pages: each page keeps its label, wherever it now stands. A page new to
// the document continues the numbering of the page before it, in that
// page's style and prefix; new pages ahead of every old one are numbered
// from 1 in the first old page's style and prefix, and the first old page
// keeps its own label (a range begins again there). No ranges stay no
// ranges: the viewer numbers such a document's pages by their places.
QVector<page_label_t> pageLabelsAfterRenumbering(const QVector<page_label_t>& labels,
                                                 const QVector<int>& newNumbers, int pageCount);
