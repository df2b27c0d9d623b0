#include "InspectSave.h"
#include "DocumentExport.h"
#include "DocumentSave.h"
#include "InspectLoad.h"

#include "AttachmentList.h"
#include "DocumentModel.h"
#include "KeptProtection.h"
#include "OutlineRecords.h"
#include "PdfParser.h"
#include "QPDFParser.h"

#include <QGuiApplication>

#include <cstdio>
#include <functional>

namespace {

// "A-B" or "A" (from 1): sets first and last; false when malformed.
bool parseRange(const QString& text, int* first, int* last)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() > 2)
        return false;
    bool ok1 = false, ok2 = true;
    *first = parts[0].toInt(&ok1);
    *last = parts.size() == 2 ? parts[1].toInt(&ok2) : *first;
    return ok1 && ok2 && *first >= 1 && *last >= *first;
}

// Says on stderr, once per page, which pages the load kept whole as the
// file has them (past a bound of their content: saved from the file's own
// content, not object by object) and which it could only cut short.
void reportKeptPages(const QString& file, const DocumentModel& document)
{
    for (int i = 0; i < document.pageCount(); ++i) {
        const PageModel* page = document.pageModel(i);
        if (page && page->keptWhole)
            std::fprintf(stderr,
                         "quillmark-inspect: %s: page %d kept whole as the file has it (past a bound of its "
                         "content): shown as one object and saved from its own content, not object by object\n",
                         file.toLocal8Bit().constData(), i + 1);
        else if (page && page->objectsCutShort)
            std::fprintf(stderr,
                         "quillmark-inspect: %s: page %d cut short at a bound of its content and could not be kept "
                         "whole: what lies past the bound is left out\n",
                         file.toLocal8Bit().constData(), i + 1);
    }
}

} // namespace

// Opens file through the loader into a document model as the window does
// (every page waited for; the outline, the named destinations and the
// attachment records the side panel would hold put into the model) and
// hands the model and its information strings to `save`. Returns the loader's code when the file
// cannot be opened.
int withLoadedDocument(int argc, char** argv, const QString& file, const QString& password,
                       const std::function<int(DocumentModel&, const file_settings_t&)>& save)
{
    inspectUseOffscreen();
    QGuiApplication app(argc, argv);
    DocumentModel document;
    AttachmentList attachments;
    QPDFParser loader(nullptr, 0);
    loader.attachmentsPanel = &attachments;
    // An XPS package opens through its own page loop; its outline rows make
    // the outline as a PDF's do.
    const bool xps = inspectIsXps(file);
    QVector<OutlineRow> xpsOutline;
    PdfInfo xpsInfo;
    const int r = xps ? inspectLoadXps(document, file, &xpsOutline, &xpsInfo)
                      : inspectLoad(document, loader, file, password);
    if (r != 0)
        return r;
    reportKeptPages(file, document);
    // What the side panel holds when the window has opened the file: the
    // outline, and the files of attachment annotations queued by the page
    // loop. The save road reads both from the model.
    document.setOutline(outlineFromRows(xps ? xpsOutline : loader.outline));
    if (!xps)
        document.setNamedDestinations(namedDestinationsOnPages(loader.namedDestinationRows, document.pageIds()));
    QCoreApplication::processEvents();
    if (attachments.hasEmbeddedFiles())
        document.setAttachmentRecords(attachments.records());

    // The document's own information strings, as the window takes them at open.
    const PdfInfo& info = xps ? xpsInfo : loader.documentInfo;
    file_settings_t options;
    options.page_mode = loader.pageMode;
    options.open_page = loader.startPage;
    options.title = info.Title;
    options.author = info.Author;
    options.subject = info.Subject;
    options.keywords = info.Keywords;
    options.creator = info.Creator;
    options.producer = info.Producer;
    options.creation_date = info.CreationDate;
    if (!xps) {
        options.has_metadata = loader.hasMetadata;
        options.page_labels = loader.pageLabels;
        // A protected file is saved with its protection, as the window saves it.
        if (const auto kept = keptProtectionFor(loader.reader() ? loader.reader()->GetDecryptor() : nullptr, password))
            kept->applyTo(&options);
    }
    return save(document, options);
}

namespace {

int reportSaved(const PdfSaveResult& saved, const QString& out)
{
    if (!saved.keptLeftOut.isEmpty())
        std::fprintf(stderr, "quillmark-inspect: %s: left out, unreadable in the changed file: %s\n",
                     out.toLocal8Bit().constData(), saved.keptLeftOut.join(QLatin1Char(' ')).toLocal8Bit().constData());
    if (saved.saved)
        return 0;
    std::fprintf(stderr, "quillmark-inspect: cannot save %s: %s\n", out.toLocal8Bit().constData(),
                 saved.error.toLocal8Bit().constData());
    return 5;
}

} // namespace

int saveModel(DocumentModel& document, const QString& out, const file_settings_t& options, int from, int to)
{
    // A name ending in ".xps", either case, is saved as an XPS package.
    const bool asXps = out.endsWith(QLatin1String(".xps"), Qt::CaseInsensitive);
    // The permission flags of a protected file, as the window sets them before a save.
    document.setPermissions(options);
    return reportSaved(asXps ? saveXps(document, out, options, from, to) : savePdf(document, out, options, from, to),
                       out);
}

int inspectSave(int argc, char** argv, const QStringList& args, const QString& password)
{
    QString file, out;
    int first = 0, last = 0;
    bool range = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pages") && i + 1 < args.size() && !range) {
            if (!parseRange(args[++i], &first, &last))
                return 4;
            range = true;
        } else if (file.isEmpty()) {
            file = args[i];
        } else if (out.isEmpty()) {
            out = args[i];
        } else {
            return 4;
        }
    }
    if (file.isEmpty() || out.isEmpty())
        return 4;
    return withLoadedDocument(argc, argv, file, password, [&](DocumentModel& document, const file_settings_t& options) {
        if (range && last > document.pageCount()) {
            std::fprintf(stderr, "quillmark-inspect: no pages %d-%d (the file has %d)\n", first, last,
                         document.pageCount());
            return 3;
        }
        return saveModel(document, out, options, range ? first - 1 : -1, range ? last : -1);
    });
}

int inspectExport(int argc, char** argv, const QStringList& args, const QString& password)
{
    QString file, out, format;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--format") && i + 1 < args.size() && format.isEmpty())
            format = args[++i].toLower();
        else if (file.isEmpty())
            file = args[i];
        else if (out.isEmpty())
            out = args[i];
        else
            return 4;
    }
    if (file.isEmpty() || out.isEmpty() || (format != QLatin1String("docx") && format != QLatin1String("html")))
        return 4;
    return withLoadedDocument(argc, argv, file, password, [&](DocumentModel& document, const file_settings_t& options) {
        return reportSaved(format == QLatin1String("docx") ? saveDocx(document, out, options, -1, -1)
                                                           : saveHtml(document, out, options, -1, -1),
                           out);
    });
}
