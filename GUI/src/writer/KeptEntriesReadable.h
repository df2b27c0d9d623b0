#pragma once
// The part of a kept record of dictionary entries that a save can still
// write when some of the streams it names cannot be read again (the file
// changed on disk since it was opened): each entry goes alone, with what
// it names, so that one unreadable stream drops only what needs it.

#include "OriginalImage.h"

#include <QList>
#include <QSet>

// `kept` holds entries "/Key value\n" (KeptDocument.h, OriginalImage.h);
// `unreadable` indexes the streams of kept.streams that cannot be read. The
// record returned holds the entries that need none of them, through any
// object they name, with only the streams those entries need (renumbered);
// `leftOut` gets the keys of the entries left out, as their text ("/Key").
// A record whose text is not such entries (a single value) keeps nothing.
OriginalImage keptEntriesWithout(const OriginalImage& kept, const QSet<int>& unreadable, QList<QByteArray>* leftOut);
