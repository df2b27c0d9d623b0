// The document's article threads kept as read (KeptDocument.h): each thread
// with the beads that lie on pages this save writes, linked again into a
// ring in their order (/N on, /V back, the last to the first), each bead's
// rectangle where its page now puts it; a page's /B lists its beads.
#include "QPDFWriter.h"

#include "NumberFormat.h"

#include <QRectF>

QByteArray QPDFWriter::writeKeptThreads()
{
    if (!kept || kept->threads.isEmpty() || failed())
        return QByteArray();
    const void* source = kept->threadSource.get();
    const double s = resolution == 72 || resolution <= 0 ? 1.0 : 72.0 / resolution;
    QByteArray list;
    for (const KeptThread& thread : kept->threads) {
        QVector<const KeptBead*> beads;
        for (const KeptBead& b : thread.beads)
            if (keptPageWritten(source, b.page))
                beads.append(&b);
        if (beads.isEmpty())
            continue;
        const int threadObject = reserveObjectNumber();
        QVector<int> objects;
        for (qsizetype i = 0; i < beads.size(); ++i)
            objects.append(reserveObjectNumber());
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
