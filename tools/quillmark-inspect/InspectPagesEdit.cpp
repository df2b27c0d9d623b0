#include "InspectPagesEdit.h"
#include "InspectSave.h"

#include "AttachmentList.h"
#include "DocumentModel.h"
#include "QPDFParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <climits>
#include <cstdio>

namespace {

struct PageOperation {
    // The attachments panel's Delete and Insert too: a document-level file
    // by its name, a file added from its path.
    enum Kind { InsertBlank, Move, Delete, Rotate, DeleteAttachment, Attach, InsertFile } kind = InsertBlank;
    int first = 0;      // pages from 1
    int last = 0;
    int value = 0;      // Move: destination page; Rotate: the model's direction
    QString text;       // as given, for messages
    QString argument;   // DeleteAttachment: the file's name; Attach, InsertFile: its path
};

// "A" or "A-B" (from 1, A <= B).
bool parsePages(const QString& text, int* first, int* last)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() > 2)
        return false;
    bool ok1 = false, ok2 = true;
    *first = parts[0].toInt(&ok1);
    *last = parts.size() == 2 ? parts[1].toInt(&ok2) : *first;
    return ok1 && ok2 && *first >= 1 && *last >= *first;
}

// "PAGES:NUMBER".
bool parsePagesAndNumber(const QString& text, int* first, int* last, int* number)
{
    const int colon = int(text.lastIndexOf(QLatin1Char(':')));
    if (colon <= 0)
        return false;
    bool ok = false;
    *number = text.mid(colon + 1).toInt(&ok);
    return ok && parsePages(text.left(colon), first, last);
}

bool parseOperation(const QString& option, const QString& text, PageOperation* op)
{
    op->text = option + QLatin1Char(' ') + text;
    if (option == QLatin1String("--insert-blank")) {
        op->kind = PageOperation::InsertBlank;
        bool ok = false;
        op->first = op->last = text.toInt(&ok);
        return ok && op->first >= 1;
    }
    if (option == QLatin1String("--delete")) {
        op->kind = PageOperation::Delete;
        return parsePages(text, &op->first, &op->last);
    }
    if (option == QLatin1String("--move")) {
        op->kind = PageOperation::Move;
        return parsePagesAndNumber(text, &op->first, &op->last, &op->value) && op->value >= 1;
    }
    if (option == QLatin1String("--delete-attachment") || option == QLatin1String("--attach")
        || option == QLatin1String("--insert-file")) {
        op->kind = option == QLatin1String("--attach")        ? PageOperation::Attach
                   : option == QLatin1String("--insert-file") ? PageOperation::InsertFile
                                                              : PageOperation::DeleteAttachment;
        op->argument = text;
        return !text.isEmpty();
    }
    if (option == QLatin1String("--rotate")) {
        op->kind = PageOperation::Rotate;
        int degrees = 0;
        if (!parsePagesAndNumber(text, &op->first, &op->last, &degrees))
            return false;
        // The Rotate Pages dialog's choices.
        op->value = degrees == 90 ? 0 : degrees == 180 ? 1 : degrees == 270 ? 2 : -1;
        return op->value >= 0;
    }
    return false;
}

// Every page of the PDF file at `path` after the document's last page, as
// Insert Page(s) from PDF loads them: through a loader of their own that
// brings the pages' objects, annotations and optional-content groups into
// the model. False when the file cannot be read.
bool insertFile(DocumentModel& document, const QString& path)
{
    AttachmentList attachments;
    QPDFParser importer(nullptr, 0);
    importer.setDocument(&document);
    importer.programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    importer.attachmentsPanel = &attachments;
    const int before = document.pageCount();
    if (importer.importPages(path, QString(), 0, INT_MAX, before - 1) != 0)
        return false;
    // The new pages hold every object now: loaded, as the window's layout
    // marks them after the import.
    for (int i = before; i < document.pageCount(); ++i)
        document.updatePage(i);
    // The files of the new pages' attachment annotations join the list.
    QCoreApplication::processEvents();
    if (attachments.hasEmbeddedFiles())
        document.setAttachmentRecords(document.attachmentRecords() + attachments.records());
    return true;
}

// Runs one operation; false (nothing changed) when it names pages the
// document does not have or would leave it without a page, a file the
// attachments do not list or one that cannot be read.
bool runOperation(DocumentModel& document, const PageOperation& op)
{
    const int count = document.pageCount();
    QVector<AttachmentRecord> files = document.attachmentRecords();
    switch (op.kind) {
    case PageOperation::DeleteAttachment:
        for (int i = 0; i < files.size(); ++i) {
            if (files[i].isEmbeddedFile && files[i].fileName == op.argument) {
                files.removeAt(i);
                document.setAttachmentRecords(files);
                return true;
            }
        }
        return false;
    case PageOperation::Attach: {
        QFile file(op.argument);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        AttachmentRecord r;
        r.fileName = QFileInfo(op.argument).fileName();
        r.data = file.readAll();
        r.isEmbeddedFile = true;
        files.append(r);
        document.setAttachmentRecords(files);
        return true;
    }
    case PageOperation::InsertFile:
        return insertFile(document, op.argument);
    case PageOperation::InsertBlank: {
        if (op.first > count + 1)
            return false;
        const PageModel* model = document.pageModel(op.first <= count ? op.first - 1 : count - 1);
        const double width = model ? model->pageWidth : 612.0;
        const double height = model ? model->pageHeight : 792.0;
        document.insertBlankPages(1, width, height, 0, 0, float(width), float(height), op.first - 1);
        return true;
    }
    case PageOperation::Move:
        if (op.last > count || op.value > count)
            return false;
        // A single page onto itself changes nothing, as in the window.
        document.movePageRange(op.first, op.last, op.value);
        return true;
    case PageOperation::Delete:
        if (op.last > count || (op.first == 1 && op.last == count))
            return false;
        document.deletePageRange(op.first - 1, op.last - 1);
        return true;
    case PageOperation::Rotate:
        if (op.last > count)
            return false;
        document.rotatePages(op.first - 1, op.last - 1, op.value);
        return true;
    }
    return false;
}

} // namespace

int inspectPagesEdit(int argc, char** argv, const QStringList& args, const QString& password)
{
    QString file, out;
    QVector<PageOperation> operations;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--"))) {
            PageOperation op;
            if (i + 1 >= args.size() || !parseOperation(args[i], args[i + 1], &op))
                return 4;
            operations.append(op);
            ++i;
        } else if (file.isEmpty()) {
            file = args[i];
        } else if (out.isEmpty()) {
            out = args[i];
        } else {
            return 4;
        }
    }
    if (file.isEmpty() || out.isEmpty() || operations.isEmpty())
        return 4;
    return withLoadedDocument(argc, argv, file, password, [&](DocumentModel& document, const file_settings_t& opened) {
        // The opening page and the page labels follow the pages, as the
        // window keeps them.
        file_settings_t options = opened;
        QObject::connect(&document, &DocumentModel::pagesRenumbered, &document,
                         [&](const QVector<int>& newNumbers) { options.followPages(newNumbers, document.pageCount()); });
        for (const PageOperation& op : std::as_const(operations)) {
            if (!runOperation(document, op)) {
                std::fprintf(stderr, "quillmark-inspect: %s: not possible on %d pages\n",
                             op.text.toLocal8Bit().constData(), document.pageCount());
                return 3;
            }
        }
        return saveModel(document, out, options, -1, -1);
    });
}
