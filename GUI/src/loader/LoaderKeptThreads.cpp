// The catalog's article threads, kept for the save (KeptDocument.h): each
// thread's information dictionary as read and its beads in reading order,
// each bead by its page and its rectangle. The beads form a ring (/N to the
// next, /V back, the last to the first), walked once around.

#include "QPDFParser.h"

#include "HeldObject.h"
#include "KeptDocument.h"
#include "OriginalImageRead.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"

#include <QSet>

#include <cmath>

namespace {

// The bead's page (an object of the page tree) and finite rectangle; false
// for a bead without them.
bool readBead(PdfParser* reader, PdfObject* bead, KeptBead* out)
{
    const PdfObject* page = GetDictValue(bead, "P");
    if (!page || !page->IsReference() || reader->FindPageIndex(page->GetObjectNumber()) < 1)
        return false;
    HeldObject rect(reader, GetDictValue(bead, "R"));
    PdfArray* r = rect.array();
    if (!r || r->GetSize() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = r->GetNumber(i);
        if (!std::isfinite(v[i]))
            return false;
    }
    out->page = page->GetObjectNumber();
    out->rect = QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])).normalized();
    return true;
}

} // namespace

void QPDFParser::readKeptThreads(KeptDocument& kept)
{
    HeldObject threads(m_reader, GetDictValue(m_reader->GetCatalog(), "Threads"));
    PdfArray* list = threads.array();
    if (!list || !m_reader->SourceFile())
        return;
    kept.threadSource = m_reader->SourceFile();
    int count = list->GetSize();
    if (count > bounds::kMaxKeptThreads) {
        pdfLog("article threads: too many; the rest left out");
        count = bounds::kMaxKeptThreads;
    }
    int beads = 0;
    for (int i = 0; i < count && beads < bounds::kMaxKeptBeads; ++i) {
        HeldObject thread(m_reader, list->At(i));
        if (!thread.isDict())
            continue;
        KeptThread kt;
        const PdfObject* listed = list->At(i);
        kt.object = listed && listed->IsReference() ? listed->GetObjectNumber() : 0;
        if (PdfObject* info = thread.entry("I"))
            kt.info = keptValueOf(m_reader, info);
        // Around the ring by /N from /F, each bead once: a bead met again
        // (the ring closed, or a loop inside it) ends the walk.
        QSet<int> seen;
        const PdfObject* first = thread.entry("F");
        int number = first && first->IsReference() ? first->GetObjectNumber() : 0;
        while (number > 0 && !seen.contains(number)) {
            if (beads >= bounds::kMaxKeptBeads) {
                pdfLog("article threads: too many beads; the rest left out");
                break;
            }
            seen.insert(number);
            HeldObject bead(m_reader->GetObject(number));
            if (!bead.isDict())
                break;
            KeptBead b;
            b.object = number;
            if (readBead(m_reader, bead.get(), &b)) {
                kt.beads.append(b);
                ++beads;
            }
            const PdfObject* next = bead.entry("N");
            number = next && next->IsReference() ? next->GetObjectNumber() : 0;
        }
        if (!kt.beads.isEmpty())
            kept.threads.append(std::move(kt));
    }
}
