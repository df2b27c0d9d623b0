/*
 * Opens the input from a scratch file with PdfParser, fetches objects by number, then reads the
 * boxes, rotation, contents, resources and annotations of at most 64 pages. The objects come
 * before the IsOk check, so they are fetched even when the pages are skipped.
 */
#include "FuzzInputs.h"
#include "FuzzScratch.h"

#include "PdfObject.h"
#include "PdfParser.h"

#include <QList>

namespace {

// Enough objects to reach every structure of a small input; the table of a
// large claim is walked only this far.
constexpr int kMaxObjectsVisited = 4096;

} // namespace

void fuzzReaderInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzScratchFile file("reader", reinterpret_cast<const char*>(data), size);
    PdfParser parser(file.name(), QString());
    const int count = int(qMin<qsizetype>(parser.GetXRef().size(), kMaxObjectsVisited));
    for (int n = 0; n < count; ++n)
        delete parser.GetObject(n);
    if (!parser.IsOk())
        return;
    const int pages = qMin(parser.GetPageCount(), 64);
    for (int i = 0; i < pages; ++i) {
        float box[4];
        parser.GetPageMediaBox(i, box);
        parser.GetPageCropBox(i, box);
        (void)parser.GetPageRotate(i);
        QList<PdfObject*> contents;
        parser.GetPageContents(i, contents);
        qDeleteAll(contents);
        // Resources and annotations may stay the parser's property, so they are deleted only when
        // they report being caller-owned; the contents list is deleted whole.
        PdfObject* resources = parser.GetPageResources(i);
        if (resources && resources->IsCallerOwned())
            delete resources;
        PdfObject* annots = parser.GetPageAnnots(i);
        if (annots && annots->IsCallerOwned())
            delete annots;
    }
}
