// Document::print: the pages of the printer's range as the screen shows them
// (objects, highlights, form fields), through the page printer (PagePrint.h).

#include "DocPage.h"
#include "Document.h"
#include "PagePrint.h"

#include <QPrinter>

void Document::print(QPrinter* printer)
{
    if (!printer)
        return;
    const PrintRange range = clampPrintRange(printer->fromPage(), printer->toPage(), pageCount());
    printPages(*printer, range, [this](int index, double zoom) {
        // A page the loader has not handed over yet is not read: its sheet
        // stays blank.
        const DocPage* p = page(index);
        return p && p->model().loaded ? pageImageAtZoom(index, zoom) : QImage();
    });
}
