#include "FuzzInputs.h"
#include "FuzzScratch.h"

#include "DocumentModel.h"
#include "PagePaint.h"
#include "QPDFParser.h"
#ifdef QUILL_HAVE_XPS
#include "XpsParser.h"
#endif

#include <QImage>

namespace {

// Enough pages to reach what a small input holds; a file claiming more is
// loaded this far.
constexpr int kMaxPagesLoaded = 8;
// The first page is painted at this zoom: small, but through every object.
constexpr double kPaintZoom = 0.25;

void paintFirstPage(DocumentModel& document)
{
    if (PageModel* page = document.pageModel(0))
        renderPageAtZoom(*page, kPaintZoom, PagePaintSettings(), QImage::Format_RGB32);
}

} // namespace

void fuzzDocumentInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzScratchFile scratch("document", reinterpret_cast<const char*>(data), size);
    DocumentModel document;
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
#ifdef QUILL_HAVE_XPS
        xpsParser loader;
        if (!loader.open(scratch.name(), &document))
            return;
        QObject::connect(&loader, &xpsParser::updatePage, [&loader](int i) {
            if (i + 1 >= kMaxPagesLoaded)
                loader.abort();
        });
        // The page loop on this thread: each page reaches the document
        // directly.
        loader.readPages();
        for (int i = 0; i < document.pageCount(); ++i)
            document.updatePage(i);
        paintFirstPage(document);
#endif
        return;
    }
    QPDFParser loader(nullptr, 0);
    loader.setDocument(&document);
    if (loader.open(scratch.name(), QString()) != 0)
        return;
    // Only the first pages: a file of many pages is many inputs' work.
    QObject::connect(&loader, &QPDFParser::updatePage, [&loader](int i) {
        if (i + 1 >= kMaxPagesLoaded)
            loader.abort();
    });
    loader.loadPages();
    for (int i = 0; i < document.pageCount(); ++i)
        document.updatePage(i);
    paintFirstPage(document);
}
