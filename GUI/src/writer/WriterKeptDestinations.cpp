// Pages named inside a kept annotation (the destinations of its actions):
// the page as this file writes it, and a destination's view moved to where
// the page now puts its spot, as every other destination's.
#include "QPDFWriter.h"

#include "GoToView.h"

QByteArray QPDFWriter::keptPageReference(const QByteArray& text, qsizetype markStart, qsizetype* at, int number)
{
    // A page of the source file this save does not write (gone, or out of
    // the range saved) is null.
    const auto it = keptPages.constFind({markSource, number});
    if (it == keptPages.constEnd() || it->page < 1 || it->page > pageObjects.size())
        return QByteArrayLiteral("null");
    const QByteArray reference = QByteArray::number(pageObjects[it->page - 1]) + " 0 R";
    // A destination: the page first in an array, its fit's name and
    // numbers (or nulls) up to the array's end, in that page's space.
    if (markStart == 0 || text[markStart - 1] != '[')
        return reference;
    // A fit's name and four numbers fit in far fewer bytes than this: a
    // longer tail is no view (and a copy full of arrays is not read again
    // from each of them).
    constexpr qsizetype kLongestView = 160;
    const qsizetype end = text.left(*at + 1 + kLongestView).indexOf(']', *at + 1);
    if (end < 0)
        return reference;
    const QByteArray tail = text.mid(*at + 1, end - *at - 1);
    for (const char c : tail)
        if (c == '[' || c == '<' || (c >= '\x01' && c <= '\x04'))
            return reference;
    const QList<QByteArray> words = tail.simplified().split(' ');
    DestinationView view;
    if (words.isEmpty() || !words[0].startsWith('/') || !destinationFitFromName(words[0].mid(1), &view.fit))
        return reference;
    const int count = destinationFitValueCount(view.fit);
    if (words.size() != count + 1)
        return reference;
    for (int i = 0; i < count; ++i) {
        if (words[i + 1] == "null")
            continue;
        bool ok = false;
        const double x = words[i + 1].toDouble(&ok);
        if (!ok)
            return reference;
        view.values[size_t(i)] = x;
    }
    *at = end - 1;
    return reference + destinationViewText(it->page, turnedView(view, it->toPage));
}
