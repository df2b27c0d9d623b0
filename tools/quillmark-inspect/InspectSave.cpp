#include "InspectSave.h"
#include "InspectLoad.h"

#include "Document.h"
#include "QAttachment.h"
#include "QBookmarksTree.h"
#include "QPDFParser.h"

#include <QApplication>

#include <cstdio>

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

} // namespace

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

    inspectUseOffscreen();
    QApplication app(argc, argv);
    Document document(nullptr, 800, 600, QString());
    QBookmarksTree tree;
    QAttachment attachments;
    document.bookmarks = &tree;
    document.attachments = &attachments;
    QPDFParser loader(nullptr, 0);
    loader.attachmentsPanel = &attachments;
    // An XPS package opens through its own page loop; its outline rows fill
    // the tree as a PDF's do.
    const bool xps = inspectIsXps(file);
    QVector<OutlineRow> xpsOutline;
    const int r = xps ? inspectLoadXps(document, file, &xpsOutline) : inspectLoad(document, loader, file, password);
    if (r != 0)
        return r;
    // The side panel as the window fills it: the outline tree, and the files
    // of attachment annotations queued by the page loop.
    tree.addOutline(xps ? xpsOutline : loader.outline);
    QCoreApplication::processEvents();
    if (range && last > document.pageCount()) {
        std::fprintf(stderr, "quillmark-inspect: no pages %d-%d (the file has %d)\n", first, last,
                     document.pageCount());
        return 3;
    }

    // The document's own information strings, as the window takes them at open.
    file_settings_t options;
    options.page_mode = loader.pageMode;
    options.open_page = loader.startPage;
    options.title = loader.documentInfo.Title;
    options.author = loader.documentInfo.Author;
    options.subject = loader.documentInfo.Subject;
    options.keywords = loader.documentInfo.Keywords;
    options.creator = loader.documentInfo.Creator;
    options.producer = loader.documentInfo.Producer;
    options.creation_date = loader.documentInfo.CreationDate;
    options.has_metadata = loader.hasMetadata;
    options.page_labels = loader.pageLabels;
    const PdfSaveResult saved =
        range ? document.savePdf(out, options, first - 1, last) : document.savePdf(out, options, -1, -1);
    if (!saved.saved) {
        std::fprintf(stderr, "quillmark-inspect: cannot save %s: %s\n", out.toLocal8Bit().constData(),
                     saved.error.toLocal8Bit().constData());
        return 5;
    }
    return 0;
}
