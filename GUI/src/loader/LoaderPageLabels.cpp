// The catalog's page labels (a number tree from page index to label
// dictionary) and whether the catalog carries XMP metadata: both are kept by
// a save.

#include "QPDFParser.h"

#include "HeldObject.h"
#include "NameTreeWalk.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <algorithm>

void QPDFParser::readPageLabels()
{
    pageLabels.clear();
    hasMetadata = false;
    {
        HeldObject metadata(m_reader->GetMetadata());
        hasMetadata = metadata.get() && metadata.get()->GetTag() == PdfTypeStream;
    }
    HeldObject root(m_reader->GetPageLabels());
    if (!root.isDict())
        return;
    const int pages = m_reader->GetPageCount();
    walkNumberTree(m_reader, root.get(), "QPDFParser::readPageLabels", [&](PdfArray* nums) {
        for (int i = 0; i + 1 < nums->GetSize(); i += 2) {
            const PdfObject* key = nums->At(i);
            if (!key || !key->IsNumber())
                continue;
            const double index = PdfObject::NumberValue(key);
            if (!(index >= 0 && index < pages))
                continue;
            HeldObject d(m_reader, nums->At(i + 1));
            if (!d.isDict())
                continue;
            page_label_t r;
            r.firstPage = int(index);
            r.style = dictText(d.get(), "S");
            r.prefix = textStringToQString(d.entry("P"));
            const PdfObject* st = d.entry("St");
            if (st && st->IsNumber() && PdfObject::NumberValue(st) >= 1)
                r.start = pdfTruncToInt(PdfObject::NumberValue(st));
            pageLabels.append(r);
        }
    });
    // Ranges in page order, one per first page (the later one wins).
    std::stable_sort(pageLabels.begin(), pageLabels.end(),
                     [](const page_label_t& a, const page_label_t& b) { return a.firstPage < b.firstPage; });
    QVector<page_label_t> unique;
    for (const page_label_t& r : std::as_const(pageLabels)) {
        if (!unique.isEmpty() && unique.last().firstPage == r.firstPage)
            unique.last() = r;
        else
            unique.append(r);
    }
    pageLabels = unique;
}
