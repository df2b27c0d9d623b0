// Document::savePdf and the permission flags of a protected file: the
// writer is made, given the document's values in a fixed order, every page
// of the range writes its objects into it, and the file is finished.

#include "DocPage.h"
#include "Document.h"

#include "QAttachment.h"
#include "QBookmarksTree.h"
#include "QPDFWriter.h"

#include <QCoreApplication>

#include <memory>

void Document::computePdfPermissionFlags(const file_settings_t& o)
{
    qint32 flags = 0;
    if (o.print) flags += 4;
    if (o.edit) flags += 8;
    if (o.copy) flags += 16;
    if (o.editnotes) flags += 32;
    if (!o.fillandsign) flags += 0x100;
    if (!o.accessible) flags += 0x200;
    if (!o.assemble) flags += 0x400;
    if (!o.highprint) flags += 0x800;
    permissions = flags;
}

PdfSaveResult Document::savePdf(const QString& fileName, const file_settings_t& options, int from, int to)
{
    PdfSaveResult result;
    const bool whole = from == -1 || to == -1;
    const int count = int(pages.size());
    const int first = from < 0 ? 0 : from;
    const int end = to < 0 ? count : qMin(to, count);
    if (first > end) {
        result.error = QCoreApplication::translate("Document", "The page range %1-%2 is not in the document.")
                           .arg(from + 1).arg(to);
        return result;
    }
    // A page not filled yet would be written empty over what the source holds.
    for (int i = first; i < end; ++i) {
        if (!pages[i]->loaded) {
            result.error = QCoreApplication::translate("Document", "Page %1 has not finished loading.").arg(i + 1);
            return result;
        }
    }

    auto writer = std::make_unique<QPDFWriter>(fileName, end - first);
    writer->setTitle(options.title);
    writer->setAuthor(options.author);
    writer->setSubject(options.subject);
    writer->setKeywords(options.keywords);
    writer->setCreator(options.creator);
    writer->setProducer(options.producer);
    writer->pdfA = pdfA;
    writer->resolution = resolution;
    writer->pageMode = options.page_mode;
    writer->settings = options;
    // The opening page counts in the pages written; one outside them opens
    // at the first.
    const int opening = options.open_page - first;
    writer->settings.open_page = opening >= 1 && opening <= end - first ? opening : 1;
    // The pages written keep the labels they had.
    writer->settings.page_labels = pageLabelsOfRange(options.page_labels, first, end);
    // Links and fields name document pages; the file numbers the range's.
    writer->firstPageOffset = first;

    // Pages taken out of a protected document stay protected, with the same
    // passwords and permissions.
    if (options.protect) {
        if (options.user_pw.isEmpty() && options.owner_pw.isEmpty()) {
            result.protectionSkipped = true;
        } else {
            writer->setPermissions(permissions);
            writer->encrypt = true;
            writer->userPassword = options.user_pw;
            writer->ownerPassword = options.owner_pw;
        }
    }

    bool hasForms = false;
    for (int i = first; i < end && !hasForms; ++i)
        hasForms = pages[i]->hasFormFields();
    // The whole document carries the side panel's outline and files.
    QVector<pdf_outline_item_t> outline;
    QVector<AttachmentRecord> files;
    if (whole) {
        if (bookmarks)
            outline = bookmarks->outlineRecords();
        if (auto* panel = dynamic_cast<QAttachment*>(attachments); panel && panel->hasAttachments())
            files = panel->attachments();
    }
    // GoTo views on later pages take those pages' heights.
    QVector<double> heights;
    for (int i = first; i < end; ++i)
        heights.append(pages[i]->pageHeight);
    writer->setPageHeights(heights);
    if (!writer->begin(hasForms, !outline.isEmpty(), !files.isEmpty())) {
        result.error = writer->errorString();
        return result;
    }
    for (int i = first; i < end; ++i) {
        DocPage* p = pages[i];
        const page_margin_t& m = p->marginBox;
        writer->newPage(0.0f, 0.0f, float(p->pageWidth), float(p->pageHeight), m.left, m.top, m.right, m.bottom);
        p->writeShapes(writer.get());
    }
    if (whole) {
        writer->writeOutlines(outline);
        if (!files.isEmpty())
            writer->writeEmbeddedFiles(files);
    }
    result.saved = writer->end();
    if (!result.saved)
        result.error = writer->errorString();
    return result;
}
