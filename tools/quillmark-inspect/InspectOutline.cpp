// quillmark-inspect outline FILE: what the side panel shows of a document.
//
// {"startPage": n,
//  "bookmarks": [{"title", "color": "#rrggbb", "style", "page", "actions": [...],
//                 "children": [...]}],
//  "attachments": [{"name", "description", "size", "bytes", "embedded", "id"}],
//  "destinations": [{"name", "page", "fit", "values": [n or null, ...]}]}
//
// The file is opened into a document model through the same roads the main
// window takes; the outline is the list the bookmark panel builds from the
// loaded rows, and the page loop runs so that the files of attachment
// annotations are listed. The named destinations are those the model keeps
// (in their order there), each on its page's number; the view's numbers are
// in page space (points, y down from the page's top), null for none. A name
// is shown as text: UTF-16 after a FE FF mark, else one character a byte.

#include "InspectOutline.h"
#include "InspectLoad.h"
#include "InteractiveJson.h"

#include "AttachmentList.h"
#include "DocumentModel.h"
#include "OutlineRecords.h"
#include "QPDFParser.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cmath>

#include <cstdio>

namespace {

// The entry at `at` of the pre-order outline list, with its children.
QJsonObject bookmarkValue(const QVector<pdf_outline_item_t>& outline, int at)
{
    const pdf_outline_item_t& e = outline[at];
    const pdf_bookmarks& b = e.bookmark;
    QJsonObject o;
    o["title"] = e.text;
    o["color"] = QString::asprintf("#%02x%02x%02x", b.red & 255, b.green & 255, b.blue & 255);
    o["style"] = b.style;
    o["page"] = b.page;
    o["actions"] = actionsValue(b.actions);
    QJsonArray children;
    for (int child = e.firstChild; child >= 0 && child < outline.size(); child = outline[child].nextSibling)
        children.append(bookmarkValue(outline, child));
    o["children"] = children;
    return o;
}

QJsonArray destinationsValue(const DocumentModel& document)
{
    const QVector<int> ids = document.pageIds();
    QJsonArray list;
    for (const NamedDestination& n : document.namedDestinations()) {
        QJsonObject o;
        if (n.name.startsWith("\xFE\xFF"))
            o["name"] = QString(QStringDecoder(QStringDecoder::Utf16BE).decode(n.name.mid(2)));
        else
            o["name"] = QString::fromLatin1(n.name);
        o["page"] = int(ids.indexOf(n.pageId)) + 1;
        o["fit"] = QString::fromLatin1(destinationFitName(n.view.fit));
        QJsonArray values;
        for (int i = 0; i < destinationFitValueCount(n.view.fit); ++i) {
            const double x = n.view.values[size_t(i)];
            values.append(std::isfinite(x) ? QJsonValue(x) : QJsonValue());
        }
        o["values"] = values;
        list.append(o);
    }
    return list;
}

} // namespace

int inspectOutline(int argc, char** argv, const QString& file, const QString& password)
{
    inspectUseOffscreen();
    QGuiApplication app(argc, argv);
    DocumentModel document;
    AttachmentList attachments;
    QPDFParser loader(nullptr, 0);
    loader.attachmentsPanel = &attachments;
    QVector<OutlineRow> xpsOutline;
    const bool xps = inspectIsXps(file);
    const int r = xps ? inspectLoadXps(document, file, &xpsOutline) : inspectLoad(document, loader, file, password);
    if (r != 0)
        return r;
    const QVector<pdf_outline_item_t> outline = outlineFromRows(xps ? xpsOutline : loader.outline);
    if (!xps)
        document.setNamedDestinations(namedDestinationsOnPages(loader.namedDestinationRows, document.pageIds()));
    // Rows queued by the page loop before its end.
    QCoreApplication::processEvents();

    QJsonArray bookmarks;
    for (int i = outline.isEmpty() ? -1 : 0; i >= 0 && i < outline.size(); i = outline[i].nextSibling)
        bookmarks.append(bookmarkValue(outline, i));
    QJsonArray files;
    const QVector<AttachmentRecord>& records = attachments.records();
    for (int i = 0; i < records.size(); ++i) {
        QJsonObject o;
        o["name"] = records[i].fileName;
        o["description"] = records[i].description;
        o["size"] = attachments.sizeTexts()[i];
        o["bytes"] = int(records[i].data.size());
        o["embedded"] = records[i].isEmbeddedFile;
        o["id"] = records[i].id;
        files.append(o);
    }
    QJsonObject root;
    root["startPage"] = loader.startPage;
    root["bookmarks"] = bookmarks;
    root["attachments"] = files;
    root["destinations"] = destinationsValue(document);
    const QByteArray out = QJsonDocument(root).toJson(QJsonDocument::Indented);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
