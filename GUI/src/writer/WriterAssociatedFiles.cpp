// The catalog's associated files (/AF): an embedded file listed there is
// named by the object its file dictionary is written as (reserved here,
// written by writeEmbeddedFiles), and a file listed only there is copied
// whole as the source file held it.
#include "QPDFWriter.h"

QByteArray QPDFWriter::associatedFilesEntry()
{
    if (associatedFiles.isEmpty() || failed())
        return QByteArray();
    QVector<int> numbers;
    const bool copied = associatedCopies && associatedCopies->source
                        && copyOriginalStreams(*associatedCopies, &numbers);
    QByteArray items;
    for (const AssociatedFileRow& row : std::as_const(associatedFiles)) {
        if (row.attachment >= 0) {
            int& object = reservedFileSpecs[row.attachment];
            if (object == 0)
                object = row.source && row.sourceObject > 0 ? keptObjectNumber(row.source, row.sourceObject)
                                                            : reserveObjectNumber();
            items += ' ' + QByteArray::number(object) + " 0 R";
        } else if (copied && !row.value.isEmpty()) {
            items += ' ' + resolveCopiedEntries(row.value, numbers, associatedCopies->strings,
                                                     associatedCopies->source.get(), catalogObject);
        }
    }
    if (items.isEmpty())
        return QByteArray();
    return "/AF [" + items + " ]\n";
}
