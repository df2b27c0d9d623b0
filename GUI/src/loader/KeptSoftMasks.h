#pragma once
// The copies of soft masks as the file gives them (an ExtGState's /SMask
// dictionary and the group it names), made once per reader: a page sets
// the same mask many times over, and pages share their graphics states, so
// each setting copying the group and all it names again would cost a walk
// of that group every time. A mask is known by its object when it is one,
// else by its entries when each is a plain value (a name, a number, a
// reference, a list of those); any other mask is copied at each setting.
// At most bounds::kMaxKeptSoftMaskCopies masks are remembered; the ones
// past it are copied at each setting.
#include "OriginalImage.h"

#include <QByteArray>
#include <QHash>

class PdfObject;
class PdfParser;

class KeptSoftMasks {
public:
    // The kept copy of `value` (null when it cannot be copied), made by
    // keptValueOf at its first setting for this reader.
    OriginalImagePtr copyOf(PdfParser* reader, PdfObject* value);
    // Forgets every copy: the reader changed.
    void clear() { m_copies.clear(); }

private:
    QHash<QByteArray, OriginalImagePtr> m_copies;
};
