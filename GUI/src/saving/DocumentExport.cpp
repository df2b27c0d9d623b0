// saveXps, saveDocx and saveHtml: the writer of the format is
// made, given the document's values, every page of the range hands it its
// objects, and the file is finished. Each reports whether the file was
// written; a failure leaves any old file as it was.

#include "DocumentExport.h"

#include "DocumentModel.h"
#include "PageExport.h"
#include "PageModel.h"

#include "DocxWriter.h"
#include "HtmlConverter.h"
#include "XpsWriter.h"

#include <QCoreApplication>

namespace {

// The range [first, end) of pages [from, to) with the -1 defaults, or an
// error when it is empty of meaning or a page of it is still loading.
QString pageRange(const DocumentModel& document, int from, int to, int* first, int* end)
{
    // Both bounds are settled before the checks, and every exporter calls this before it makes its
    // writer, so a refused range never touches the target file.
    const int count = document.pageCount();
    *first = from < 0 ? 0 : from;
    *end = to < 0 ? count : qMin(to, count);
    // An empty range passes: in a five-page document from 5 and to -1 give first 5 and end 5, with
    // no pages to write, while from 7 gives first 7 and end 5 and fails. The message counts from
    // one, so [2, 5) reads as 3-5.
    if (*first > *end)
        return QCoreApplication::translate("Document", "The page range %1-%2 is not in the document.")
            .arg(from + 1)
            .arg(to);
    for (int i = *first; i < *end; ++i)
        if (!document.pageModel(i)->loaded)
            return QCoreApplication::translate("Document", "Page %1 has not finished loading.").arg(i + 1);
    return QString();
}

// Only the saved flag and the error text carry over; other fields of the result, such as
// protectionSkipped, keep their defaults.
PdfSaveResult toResult(const ExportResult& r)
{
    PdfSaveResult out;
    out.saved = r.saved;
    out.error = r.error;
    return out;
}

} // namespace

PdfSaveResult saveXps(DocumentModel& document, const QString& fileName, const file_settings_t& options, int from, int to)
{
    PdfSaveResult result;
    int first = 0, end = 0;
    result.error = pageRange(document, from, to, &first, &end);
    if (!result.error.isEmpty())
        return result;
    // The pages are turned into records before the writer exists, because the writer is given its
    // fonts ahead of the first page and the fonts needed are known only once every text run was
    // seen. The records of the whole range are therefore held in memory at once.
    QVector<ExportPage> records;
    QSet<int> used;
    for (int i = first; i < end; ++i) {
        records.append(exportPageRecords(*document.pageModel(i)));
        // A run without a face adds -1 here, which matches no entry in exportFonts and so loads
        // nothing.
        for (const ExportObject& o : records.last().objects)
            if (o.kind == ExportObject::Text)
                used.insert(o.text.fontIndex);
    }
    XpsWriter writer(fileName);
    writer.setInfo(exportInfo(options));
    writer.setFonts(exportFonts(document, used));
    writer.writePackageParts();
    for (const ExportPage& page : records) {
        writer.beginPage(page.width, page.height);
        for (const ExportObject& o : page.objects) {
            if (o.kind == ExportObject::Text)
                writer.drawText(o.text);
            else if (o.kind == ExportObject::Path)
                writer.drawPath(o.path);
            else
                writer.drawImage(o.image);
        }
    }
    QVector<ExportOutlineEntry> outline;
    // An explicit 0 to the page count does not count as the whole document here; it passes an
    // empty outline on.
    if (from == -1 || to == -1) {
        for (const pdf_outline_item_t& item : document.outline())
            outline.append({item.text, item.bookmark.level, item.bookmark.page});
    }
    writer.writeDocumentStructure(outline);
    return toResult(writer.finish());
}

PdfSaveResult saveDocx(DocumentModel& document, const QString& fileName, const file_settings_t& options, int from, int to)
{
    PdfSaveResult result;
    int first = 0, end = 0;
    result.error = pageRange(document, from, to, &first, &end);
    if (!result.error.isEmpty())
        return result;
    DocxWriter writer(fileName);
    writer.setInfo(exportInfo(options));
    writer.writeStaticParts();
    for (int i = first; i < end; ++i) {
        // Invisible text is taken too, so the words of a scanned page reach the document. No font
        // programs are gathered here, so one page's records at a time are enough.
        const ExportPage page = exportPageRecords(*document.pageModel(i), UndrawnText::Take);
        writer.beginPage(page.width, page.height);
        for (const ExportObject& o : page.objects) {
            // Paths have no branch and are dropped.
            if (o.kind == ExportObject::Text)
                writer.addText(o.text);
            else if (o.kind == ExportObject::Image)
                writer.addImage(o.image);
        }
    }
    return toResult(writer.writeDocument());
}

PdfSaveResult saveHtml(DocumentModel& document, const QString& fileName, const file_settings_t& options, int from, int to)
{
    PdfSaveResult result;
    int first = 0, end = 0;
    result.error = pageRange(document, from, to, &first, &end);
    if (!result.error.isEmpty())
        return result;
    HtmlConverter converter;
    // One name is appended per font list entry, so a run's fontIndex finds its family at the same
    // position; skipping an entry would shift all later ones.
    for (int k = 0; k < fontListSize(document.fontList()); ++k)
        converter.fontFamilies.append(document.fontPostscriptName(k));
    // When begin fails the pages are skipped, but end is still called, since its result is what
    // the caller gets.
    if (converter.begin(fileName, options.title)) {
        for (int i = first; i < end; ++i) {
            const ExportPage page = exportPageRecords(*document.pageModel(i));
            for (const ExportObject& o : page.objects) {
                if (o.kind == ExportObject::Text)
                    converter.addText(o.text);
                else if (o.kind == ExportObject::Image)
                    converter.addImage(o.image);
            }
            // Called only between pages: a range of three pages makes two calls, each with the
            // height of the page just written.
            if (i + 1 < end)
                converter.endPage(page.height);
        }
    }
    return toResult(converter.end());
}
