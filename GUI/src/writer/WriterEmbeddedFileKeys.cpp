// The keys of the embedded-files tree and the portfolio entry that names a
// file by its key. A file read from the document keeps the key it was read
// under, so that what names it by that key (the portfolio's first file,
// a GoToE target) still finds it after any save; a file added here, or one
// whose key an earlier file holds, gets its position after the key before.
#include "QPDFWriter.h"

#include "PdfStrings.h"
#include "security/PdfEncrypt.h"

namespace {

// The position among all records, with as many leading zeros as make every
// such key as long as the longest (at least four digits).
QByteArray positionKey(int position, int count)
{
    const int width = qMax(4, int(QByteArray::number(count).size()));
    return QByteArray::number(position).rightJustified(width, '0');
}

} // namespace

QVector<QByteArray> QPDFWriter::embeddedFileKeys(const QVector<AttachmentRecord>& records)
{
    const int count = int(records.size());
    QVector<QByteArray> keys(count);
    QSet<QByteArray> taken;
    // The keys as read first, so that no made key takes one of them.
    for (int i = 0; i < count; ++i) {
        const AttachmentRecord& r = records[i];
        if (!r.isEmbeddedFile || !r.asRead || r.asRead->key.isEmpty() || taken.contains(r.asRead->key))
            continue;
        keys[i] = r.asRead->key;
        taken.insert(keys[i]);
    }
    // A made key follows the last key as read before it, so that the
    // tree, in byte order, keeps the files in the order of the list.
    QByteArray before;
    for (int i = 0; i < count; ++i) {
        if (!records[i].isEmbeddedFile)
            continue;
        if (!keys[i].isEmpty()) {
            before = keys[i];
            continue;
        }
        const QByteArray position = positionKey(i + 1, count);
        const QByteArray base = before.isEmpty() ? position : before + ' ' + position;
        QByteArray key = base;
        // At most `count` keys are taken: one of count + 1 suffixes is free.
        for (int n = 1; taken.contains(key) && n <= count + 1; ++n)
            key = base + '-' + QByteArray::number(n);
        keys[i] = key;
        taken.insert(key);
    }
    return keys;
}

QByteArray QPDFWriter::collectionEntry()
{
    if (!kept || !kept->collection || failed())
        return QByteArray();
    QByteArray entry = "/Collection <<" + keptEntries(kept->collectionEntries, catalogObject);
    if (!kept->collectionInitial.isEmpty() && embeddedFileKeysWritten.contains(kept->collectionInitial)) {
        QByteArray key = kept->collectionInitial;
        if (encryptor)
            encryptor->Encrypt(catalogObject, 0, key);
        entry += "/D (" + escapeLiteralBytes(key) + ")\n";
    }
    return entry + ">>\n";
}
