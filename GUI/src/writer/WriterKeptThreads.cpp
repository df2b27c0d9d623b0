// The document's article threads kept as read (KeptDocument.h): each thread
// with the beads that lie on pages this save writes, linked again into a
// ring in their order (/N on, /V back, the last to the first), each bead's
// rectangle where its page now puts it; a page's /B lists its beads. The
// thread and each bead are the objects a kept action naming them names
// (keptObjectNumber), so a /Thread action reaches the thread written here.
#include "QPDFWriter.h"

#include "NumberFormat.h"

#include <QRectF>

QVector<const KeptBead*> QPDFWriter::keptBeadsWritten(const KeptThread& thread) const
{
    QVector<const KeptBead*> beads;
    for (const KeptBead& b : thread.beads)
        if (keptPageWritten(kept->threadSource.get(), b.page))
            beads.append(&b);
    return beads;
}

void QPDFWriter::planKeptThreads()
{
    if (!kept)
        return;
    const void* source = kept->threadSource.get();
    for (const KeptThread& thread : kept->threads) {
        const QVector<const KeptBead*> beads = keptBeadsWritten(thread);
        if (beads.isEmpty())
            continue;
        keptObjectsPlanned.insert({source, thread.object});
        for (const KeptBead* b : beads)
            keptObjectsPlanned.insert({source, b->object});
    }
}

QByteArray QPDFWriter::writeKeptThreads()
{
    if (!kept || kept->threads.isEmpty() || failed())
        return QByteArray();
    const void* source = kept->threadSource.get();
    const double s = resolution == 72 || resolution <= 0 ? 1.0 : 72.0 / resolution;
    QByteArray list;
    for (const KeptThread& thread : kept->threads) {
        const QVector<const KeptBead*> beads = keptBeadsWritten(thread);
        if (beads.isEmpty())
            continue;
        // A thread or bead the file lists twice gets a second object.
        const int threadObject = claimKeptObject(source, thread.object);
        QVector<int> objects;
        for (const KeptBead* b : beads)
            objects.append(claimKeptObject(source, b->object));
        const QByteArray info = thread.info ? keptEntries(thread.info, threadObject).trimmed() : QByteArray();
        addXrefEntry(threadObject, true);
        xprintf("<<\n/Type /Thread\n/F %d 0 R\n", objects.first());
        if (!info.isEmpty())
            writeBytes("/I " + info + '\n');
        writeBytes(">>\nendobj\n");
        for (qsizetype i = 0; i < beads.size(); ++i) {
            const KeptBead& b = *beads[i];
            const KeptPage page = keptPages.value({source, b.page});
            // The source page's space to this file's (y up from the saved
            // page's foot).
            const double height = goToPageHeight(page.page);
            const QRectF r = QRectF(page.toPage.map(b.rect.topLeft()) * s, page.toPage.map(b.rect.bottomRight()) * s)
                                 .normalized();
            const int next = objects[(i + 1) % objects.size()];
            const int previous = objects[(i + objects.size() - 1) % objects.size()];
            addXrefEntry(objects[i], true);
            xprintf("<<\n/Type /Bead\n/T %d 0 R\n/N %d 0 R\n/V %d 0 R\n/P %d 0 R\n", threadObject, next, previous,
                    pageObjects[page.page - 1]);
            writeBytes("/R [" + fixedSix(r.left()) + ' ' + fixedSix(height - r.bottom()) + ' ' + fixedSix(r.right())
                       + ' ' + fixedSix(height - r.top()) + "]\n>>\nendobj\n");
            pageBeads[page.page].append(objects[i]);
        }
        list += ' ' + QByteArray::number(threadObject) + " 0 R";
    }
    return list.isEmpty() ? QByteArray() : "/Threads [" + list + " ]\n";
}
