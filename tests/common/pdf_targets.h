#pragma once
// Where the GoTo targets of a PDF file lead, as outside programs read it:
// qpdf --json gives the outline (with qpdf's own resolution of each entry's
// destination), the pages and their annotations; pdftotext gives each
// page's text, whose first "Page N" names the page in a test.

#include "process_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct PdfTargets {
    bool ok = false;
    QStringList pageText;              // each page's label: the first "Page N" of its text, else empty
    QMap<QString, int> outline;        // entry title -> page from 1, 0 no target
    QList<QList<int>> links;           // per page: each link's target page, 0 none
    QList<QList<int>> focusTargets;    // per page: each widget's on-focus GoTo target, 0 none
    QList<int> attachments;            // per page: file attachment annotations

    // The text of page `number` (from 1), empty for no page.
    QString textOf(int number) const { return number >= 1 && number <= pageText.size() ? pageText[number - 1] : QString(); }
};

namespace pdf_targets_detail {

inline QJsonValue resolve(const QJsonObject& objects, const QJsonValue& v)
{
    if (!v.isString() || !v.toString().endsWith(QLatin1String(" R")))
        return v;
    const QJsonObject o = objects.value(QStringLiteral("obj:") + v.toString()).toObject();
    if (o.contains(QStringLiteral("value")))
        return o.value(QStringLiteral("value"));
    return o.value(QStringLiteral("stream")).toObject().value(QStringLiteral("dict"));
}

// Page number (from 1) of an explicit destination array; 0 none; -1 for a
// destination this reader does not follow (a name).
inline int destinationPage(const QJsonValue& dest, const QStringList& pageRefs)
{
    if (dest.isNull() || dest.isUndefined())
        return 0;
    if (!dest.isArray())
        return -1;
    const int i = int(pageRefs.indexOf(dest.toArray().at(0).toString()));
    return i >= 0 ? i + 1 : -1;
}

inline int actionPage(const QJsonObject& objects, const QJsonValue& actionValue, const QStringList& pageRefs)
{
    const QJsonObject a = resolve(objects, actionValue).toObject();
    if (a.value(QStringLiteral("/S")).toString() != QLatin1String("/GoTo"))
        return 0;
    return destinationPage(resolve(objects, a.value(QStringLiteral("/D"))), pageRefs);
}

} // namespace pdf_targets_detail

// Every object of a file as qpdf --json=2 shows it, by "obj:N G R"; empty
// when qpdf cannot read the file.
inline QJsonObject qpdfObjects(const QString& pdf)
{
    const Run q = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), pdf}, 300000);
    if (q.exitCode != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(q.out).object().value(QStringLiteral("qpdf")).toArray().at(1).toObject();
}

inline PdfTargets readTargets(const QString& pdf)
{
    using namespace pdf_targets_detail;
    PdfTargets t;
    const Run q = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), pdf}, 300000);
    if (q.exitCode != 0)
        return t;
    const QJsonObject root = QJsonDocument::fromJson(q.out).object();
    const QJsonObject objects = root.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    QStringList pageRefs;
    const QJsonArray pages = root.value(QStringLiteral("pages")).toArray();
    for (const QJsonValue& p : pages)
        pageRefs << p.toObject().value(QStringLiteral("object")).toString();
    // Depth-first over the outline tree.
    QList<QJsonArray> pending{root.value(QStringLiteral("outlines")).toArray()};
    while (!pending.isEmpty()) {
        for (const QJsonValue& v : pending.takeFirst()) {
            const QJsonObject e = v.toObject();
            t.outline.insert(e.value(QStringLiteral("title")).toString(),
                             e.value(QStringLiteral("destpageposfrom1")).toInt(0));
            pending << e.value(QStringLiteral("kids")).toArray();
        }
    }
    for (int i = 0; i < pageRefs.size(); ++i) {
        const Run text = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(i + 1),
                                                           QStringLiteral("-l"), QString::number(i + 1), pdf,
                                                           QStringLiteral("-")},
                             300000);
        static const QRegularExpression label(QStringLiteral("Page \\d+"));
        t.pageText << label.match(QString::fromUtf8(text.out)).captured(0);
        QList<int> links, focus;
        int attachments = 0;
        const QJsonObject page = resolve(objects, pageRefs[i]).toObject();
        for (const QJsonValue& ref : resolve(objects, page.value(QStringLiteral("/Annots"))).toArray()) {
            const QJsonObject a = resolve(objects, ref).toObject();
            const QString subtype = a.value(QStringLiteral("/Subtype")).toString();
            if (subtype == QLatin1String("/Link")) {
                links << (a.contains(QStringLiteral("/Dest"))
                              ? destinationPage(resolve(objects, a.value(QStringLiteral("/Dest"))), pageRefs)
                              : actionPage(objects, a.value(QStringLiteral("/A")), pageRefs));
            } else if (subtype == QLatin1String("/Widget")) {
                const QJsonObject aa = resolve(objects, a.value(QStringLiteral("/AA"))).toObject();
                focus << actionPage(objects, aa.value(QStringLiteral("/Fo")), pageRefs);
            } else if (subtype == QLatin1String("/FileAttachment")) {
                ++attachments;
            }
        }
        t.links << links;
        t.focusTargets << focus;
        t.attachments << attachments;
    }
    t.ok = true;
    return t;
}
