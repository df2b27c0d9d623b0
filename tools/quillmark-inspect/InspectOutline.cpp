// quillmark-inspect outline FILE: what the side panel shows of a document.
//
// {"startPage": n,
//  "bookmarks": [{"title", "color": "#rrggbb", "style", "page", "actions": [...],
//                 "children": [...]}],
//  "attachments": [{"name", "description", "size", "bytes", "embedded", "id"}]}
//
// The file is opened into an offscreen document with a real bookmark tree
// and attachments panel, through the same roads the main window takes; the
// page loop runs so that the files of attachment annotations are listed.

#include "InspectOutline.h"
#include "InspectLoad.h"
#include "InteractiveJson.h"

#include "Document.h"
#include "QAttachment.h"
#include "QBookmarksTree.h"
#include "QPDFParser.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTableWidget>

#include <cstdio>
#include <functional>

namespace {

QJsonObject bookmarkValue(QTreeWidgetItem* item)
{
    const pdf_bookmarks b = item->data(0, Qt::UserRole).value<pdf_bookmarks>();
    QJsonObject o;
    o["title"] = item->text(0);
    o["color"] = QString::asprintf("#%02x%02x%02x", b.red & 255, b.green & 255, b.blue & 255);
    o["style"] = b.style;
    o["page"] = b.page;
    o["actions"] = actionsValue(b.actions);
    QJsonArray children;
    for (int i = 0; i < item->childCount(); ++i)
        children.append(bookmarkValue(item->child(i)));
    o["children"] = children;
    return o;
}

} // namespace

int inspectOutline(int argc, char** argv, const QString& file, const QString& password)
{
    inspectUseOffscreen();
    QApplication app(argc, argv);
    Document document(nullptr, 800, 600, QString());
    QBookmarksTree tree;
    QAttachment attachments;
    document.setAttachments(&attachments);
    QPDFParser loader(nullptr, 0);
    loader.attachmentsPanel = &attachments;
    QVector<OutlineRow> xpsOutline;
    const bool xps = inspectIsXps(file);
    const int r = xps ? inspectLoadXps(document, file, &xpsOutline) : inspectLoad(document, loader, file, password);
    if (r != 0)
        return r;
    tree.addOutline(xps ? xpsOutline : loader.outline);
    // Rows queued by the page loop before its end.
    QCoreApplication::processEvents();

    QJsonArray bookmarks;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        bookmarks.append(bookmarkValue(tree.topLevelItem(i)));
    QJsonArray files;
    const QVector<AttachmentRecord> records = attachments.attachments();
    for (int i = 0; i < records.size(); ++i) {
        QJsonObject o;
        o["name"] = records[i].fileName;
        o["description"] = records[i].description;
        o["size"] = attachments.table()->item(i, 2)->text();
        o["bytes"] = int(records[i].data.size());
        o["embedded"] = records[i].isEmbeddedFile;
        o["id"] = records[i].id;
        files.append(o);
    }
    QJsonObject root;
    root["startPage"] = loader.startPage;
    root["bookmarks"] = bookmarks;
    root["attachments"] = files;
    const QByteArray out = QJsonDocument(root).toJson(QJsonDocument::Indented);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
