// savePdf: the writer is made, given the document's values in a fixed
// order, every page of the range writes its objects into it, and the file is
// finished.

#include "DocumentSave.h"

#include "DocumentModel.h"
#include "PageModel.h"
#include "PageObjectsWriter.h"
#include "QPDFWriter.h"
#include "SharedFieldWidgets.h"

#include <QCoreApplication>

#include <memory>

namespace {

// The catalog's associated files as the writer takes them: a file of the
// attachments panel as that row (none once the user deleted it), one listed
// only there as kept.
void setAssociatedFiles(QPDFWriter* writer, const KeptDocument* kept, const QVector<AttachmentRecord>& files)
{
    if (!kept)
        return;
    for (const KeptAssociatedFile& file : kept->associatedFiles) {
        QPDFWriter::AssociatedFileRow row;
        if (file.attachmentObject > 0) {
            for (int i = 0; i < files.size() && row.attachment < 0; ++i) {
                const AttachmentRecord& r = files[i];
                if (r.isEmbeddedFile && r.asRead && r.asRead->objectNumber == file.attachmentObject) {
                    row.attachment = i;
                    row.source = r.asRead->copied ? r.asRead->copied->source.get() : nullptr;
                    row.sourceObject = row.source ? file.attachmentObject : 0;
                }
            }
            if (row.attachment < 0)
                continue;
        } else {
            row.value = file.value;
        }
        writer->associatedFiles.append(row);
    }
    writer->associatedCopies = kept->associatedCopies;
}

} // namespace

PdfSaveResult savePdf(const DocumentModel& document, const QString& fileName, const file_settings_t& options,
                      int from, int to)
{
    PdfSaveResult result;
    const bool whole = from == -1 || to == -1;
    const int count = document.pageCount();
    const int first = from < 0 ? 0 : from;
    const int end = to < 0 ? count : qMin(to, count);
    if (first > end) {
        result.error = QCoreApplication::translate("Document", "The page range %1-%2 is not in the document.")
                           .arg(from + 1).arg(to);
        return result;
    }
    // A protection that cannot be written again is not dropped either.
    if (options.protect && !options.unwritable_protection.isEmpty()) {
        result.error = options.unwritable_protection;
        return result;
    }
    // A page not filled yet would be written empty over what the source holds.
    for (int i = first; i < end; ++i) {
        if (!document.pageModel(i)->loaded) {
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
    writer->pdfA = document.pdfA();
    writer->resolution = document.resolution();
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
    // The file's own dictionaries as read.
    writer->kept = document.keptDocument();
    // Inserted pages' groups, listed beside the file's own.
    writer->insertedLayers = document.insertedLayers();

    // Pages taken out of a protected document stay protected, with the same
    // passwords and permissions.
    if (options.protect) {
        if (options.user_pw.isEmpty() && options.owner_pw.isEmpty() && options.kept_owner_entry.isEmpty()) {
            result.protectionSkipped = true;
        } else {
            writer->setPermissions(document.permissions());
            writer->encrypt = true;
            writer->userPassword = options.user_pw;
            writer->ownerPassword = options.owner_pw;
            writer->ownerEntry = options.kept_owner_entry;
        }
    }

    bool hasForms = false;
    SharedFieldWidgets shared;
    for (int i = first; i < end; ++i) {
        hasForms = hasForms || document.pageModel(i)->hasFormFields();
        shared.count(*document.pageModel(i));
    }
    // A form read from the file stays, whatever fields it has left (none
    // included), with its own entries.
    const KeptDocumentPtr keptDocument = document.keptDocument();
    hasForms = hasForms || (keptDocument && keptDocument->form);
    if (keptDocument && keptDocument->form)
        shared.countUnshown(*keptDocument->form);
    // The whole document carries the outline and the embedded files.
    QVector<pdf_outline_item_t> outline;
    QVector<AttachmentRecord> files;
    if (whole) {
        outline = document.outline();
        files = document.attachmentRecords();
        setAssociatedFiles(writer.get(), document.keptDocument().get(), files);
        // The files read from the source are written as the objects kept
        // dictionaries (a page's /AF) name; a deleted one is named by none.
        for (const AttachmentRecord& r : std::as_const(files))
            if (r.isEmbeddedFile && r.asRead && r.asRead->objectNumber > 0 && r.asRead->copied
                && r.asRead->copied->source)
                writer->keptObjectsPlanned.insert({r.asRead->copied->source.get(), r.asRead->objectNumber});
        for (const QByteArray& key : QPDFWriter::embeddedFileKeys(files))
            if (!key.isEmpty())
                writer->embeddedFileKeysWritten.insert(key);
    }
    // GoTo views on later pages take those pages' heights.
    QVector<double> heights;
    for (int i = first; i < end; ++i)
        heights.append(document.pageModel(i)->pageHeight);
    writer->setPageHeights(heights);
    // Names go with their pages: a name on a page outside the range, or on
    // a page that is gone, is not written.
    writer->originalFonts = document.fontOriginals();
    writer->fontFamilies = document.fontFamilies();
    writer->namedDestinations = namedDestinationsToWrite(document.namedDestinations(), document.pageIds(), first, end);
    // Kept annotations name pages by the objects they were read from; of a
    // page shown twice the first stands.
    for (int i = first; i < end; ++i) {
        const PageModel& p = *document.pageModel(i);
        const QPair<const void*, int> key(p.sourceFile.get(), p.sourceObject);
        if (p.sourceFile && p.sourceObject > 0 && !writer->keptPages.contains(key))
            writer->keptPages.insert(key, {i - first + 1, p.sourceToPage});
    }
    if (!writer->begin(hasForms, !outline.isEmpty(), !files.isEmpty())) {
        result.error = writer->errorString();
        return result;
    }
    for (int i = first; i < end; ++i)
        reserveKeptAnnotations(*document.pageModel(i), writer.get());
    for (int i = first; i < end; ++i) {
        const PageModel& p = *document.pageModel(i);
        const page_margin_t& m = p.marginBox;
        writer->newPage(0.0f, 0.0f, float(p.pageWidth), float(p.pageHeight), m.left, m.top, m.right, m.bottom);
        writer->setPageKept(p.keptEntries, p.keptBoxes);
        writer->pageCopy = p.sourceCopy;
        writePageObjects(p, writer.get(), &shared);
    }
    if (whole) {
        writer->writeOutlines(outline);
        if (!files.isEmpty())
            writer->writeEmbeddedFiles(files);
    }
    result.saved = writer->end();
    if (!result.saved)
        result.error = writer->errorString();
    for (const QByteArray& key : std::as_const(writer->keptLeftOut))
        result.keptLeftOut << QString::fromLatin1(key);
    return result;
}
