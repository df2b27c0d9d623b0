// The one table of a save's objects that came from source files: an object
// of a source file gets one number in the saved file, whichever road writes
// it (a page's annotation, a widget, a field, an embedded file) and whichever
// kept dictionary names it first; numbers handed out for objects no road
// writes are written as null, so that every reference names an object.
#include "QPDFWriter.h"

int QPDFWriter::keptObjectNumber(const void* source, int number)
{
    if (number <= 0)
        return 0;
    const QPair<const void*, int> key(source, number);
    const auto known = keptObjects.constFind(key);
    if (known != keptObjects.constEnd())
        return *known;
    const int object = reserveObjectNumber();
    keptObjects.insert(key, object);
    keptObjectOrder.append(object);
    return object;
}

int QPDFWriter::claimKeptObject(const void* source, int number)
{
    const int object = keptObjectNumber(source, number);
    if (object <= 0 || keptObjectsClaimed.contains(object))
        return reserveObjectNumber();
    keptObjectsClaimed.insert(object);
    return object;
}

void QPDFWriter::reserveKeptObject(const void* source, int number)
{
    keptObjectNumber(source, number);
}

void QPDFWriter::writeUnwrittenKeptObjects()
{
    for (const int object : std::as_const(keptObjectOrder)) {
        if (object < xrefOffsets.size() && xrefOffsets[object] >= 0)
            continue;
        addXrefEntry(object, true);
        writeBytes("null\nendobj\n");
    }
}
