// Pages named inside a kept annotation or dictionary (the destinations of
// its actions): the page as this file writes it, and a destination's view
// moved to where the page now puts its spot, as every other destination's;
// a destination whose page is not written is left out with the entry or
// item that holds it.
#include "QPDFWriter.h"

#include "GoToView.h"

#include <algorithm>

bool QPDFWriter::keptPageWritten(const void* source, int number) const
{
    const auto it = keptPages.constFind({source, number});
    return it != keptPages.constEnd() && it->page >= 1 && it->page <= pageObjects.size();
}

qsizetype QPDFWriter::guardEnd(const QByteArray& text, qsizetype from)
{
    // Guards nest (an action's /Next inside an action): each opening is a
    // pair of marks around its page's or object's number.
    int depth = 1;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == '\x06' && --depth == 0)
            return i;
        if (text[i] == '\x05' || text[i] == '\x07') {
            const qsizetype close = text.indexOf(text[i], i + 1);
            if (close < 0)
                break;
            i = close;
            ++depth;
        }
    }
    return text.size();
}

QByteArray QPDFWriter::keptPageReference(const QByteArray& text, const void* source, qsizetype markStart,
                                         qsizetype* at, int number)
{
    // A page of the source file this save does not write (gone, or out of
    // the range saved) is null.
    if (!keptPageWritten(source, number))
        return QByteArrayLiteral("null");
    const auto it = keptPages.constFind({source, number});
    const QByteArray reference = QByteArray::number(pageObjects[it->page - 1]) + " 0 R";
    // A destination: the page first in an array, its fit's name and
    // numbers (or nulls) up to the array's end, in that page's space.
    if (markStart == 0 || text[markStart - 1] != '[')
        return reference;
    // A fit's name and four numbers fit in far fewer bytes than this: a
    // longer tail is no view (and a copy full of arrays is not read again
    // from each of them).
    constexpr qsizetype kLongestView = 160;
    const qsizetype from = *at + 1;
    const qsizetype found = QByteArrayView(text).sliced(from, qMin(kLongestView, text.size() - from)).indexOf(']');
    if (found < 0)
        return reference;
    const qsizetype end = from + found;
    const QByteArray tail = text.mid(*at + 1, end - *at - 1);
    for (const char c : tail)
        if (c == '[' || c == '<' || (c >= '\x01' && c <= '\x07'))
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

QByteArray QPDFWriter::openActionAsRead()
{
    if (!kept || !kept->openAction || !kept->openAction->source)
        return QByteArray();
    // The page the document opened at, as this file numbers it: a document
    // set to open elsewhere since takes the open page of its settings, and
    // so does one whose action's page is not written. An action that names
    // no page opened at the first page, wherever that page went (the first
    // page when it went).
    const void* source = kept->openAction->source.get();
    int page = 1;
    if (keptPageWritten(source, kept->openActionPage))
        page = keptPages.value({source, kept->openActionPage}).page;
    else if (kept->openActionNamesPage)
        return QByteArray();
    if (page != std::max(settings.open_page, 1))
        return QByteArray();
    return keptEntries(kept->openAction, catalogObject).trimmed();
}
