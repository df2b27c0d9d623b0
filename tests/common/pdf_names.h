#pragma once
// The named destinations of a PDF file as qpdf reads them: the catalog's
// /Names /Dests tree walked from its root and the catalog's own /Dests
// dictionary, each name with the text of the page it leads to
// (pdf_targets.h) and its view, and the shape of the tree.

#include "pdf_targets.h"

#include <QMap>
#include <QPair>

#include <functional>

// The /Dests name tree of a file as qpdf reads it.
struct SavedNames {
    bool ok = false;
    // name -> "Page N /Fit v ..." (values as numbers or "null")
    QMap<QString, QString> names;
    QMap<QString, int> pages;   // name -> page number from 1, 0 for none
    int levels = 0;          // nodes from the root to the deepest leaf
    bool ordered = true;     // keys ascending over the whole tree
    bool limitsTrue = true;  // every /Limits names its subtree's first and last key
    bool rootLimits = false; // the root has /Limits
    bool catalogDests = false;
    QStringList catalogNames;   // the names of the catalog's /Dests (in `names` too)
};

namespace pdf_names_detail {

inline QString qpdfString(const QJsonValue& v)
{
    const QString s = v.toString();
    return s.startsWith(QLatin1String("u:")) ? s.mid(2) : s;
}

} // namespace pdf_names_detail

inline SavedNames readNames(const QString& pdf)
{
    using namespace pdf_targets_detail;
    using namespace pdf_names_detail;
    SavedNames r;
    const PdfTargets targets = readTargets(pdf);
    const Run q = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), pdf}, 300000);
    if (!targets.ok || q.exitCode != 0)
        return r;
    const QJsonObject root = QJsonDocument::fromJson(q.out).object();
    const QJsonObject objects = root.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    QStringList pageRefs;
    for (const QJsonValue& p : root.value(QStringLiteral("pages")).toArray())
        pageRefs << p.toObject().value(QStringLiteral("object")).toString();
    const QString trailerRoot = objects.value(QStringLiteral("trailer")).toObject().value(QStringLiteral("value"))
                                    .toObject().value(QStringLiteral("/Root")).toString();
    const QJsonObject catalog = resolve(objects, trailerRoot).toObject();
    r.catalogDests = catalog.contains(QStringLiteral("/Dests"));
    const QJsonValue tree =
        resolve(objects, resolve(objects, catalog.value(QStringLiteral("/Names"))).toObject().value(QStringLiteral("/Dests")));
    // A name and the destination array it leads to into r.names and r.pages.
    const auto describe = [&](const QString& key, const QJsonArray& dest) {
        const int page = int(pageRefs.indexOf(dest.at(0).toString())) + 1;
        r.pages.insert(key, page);
        QStringList text{targets.textOf(page).isEmpty() ? QStringLiteral("no page") : targets.textOf(page)};
        for (int k = 1; k < dest.size(); ++k)
            text << (dest[k].isNull() ? QStringLiteral("null")
                     : dest[k].isDouble() ? QString::number(dest[k].toDouble())
                                          : dest[k].toString());
        r.names.insert(key, text.join(QLatin1Char(' ')));
    };
    QString last;
    bool first = true;
    // Returns the node's first and last key.
    std::function<QPair<QString, QString>(const QJsonObject&, int)> walk = [&](const QJsonObject& node, int depth) {
        r.levels = qMax(r.levels, depth);
        QPair<QString, QString> span;
        bool any = false;
        auto see = [&](const QString& key) {
            if (!first && !(last < key))
                r.ordered = false;
            first = false;
            last = key;
            if (!any)
                span.first = key;
            span.second = key;
            any = true;
        };
        if (node.contains(QStringLiteral("/Kids"))) {
            for (const QJsonValue& kid : node.value(QStringLiteral("/Kids")).toArray()) {
                const QPair<QString, QString> s = walk(resolve(objects, kid).toObject(), depth + 1);
                if (!any)
                    span.first = s.first;
                span.second = s.second;
                any = true;
            }
        } else {
            const QJsonArray pairs = node.value(QStringLiteral("/Names")).toArray();
            for (int i = 0; i + 1 < pairs.size(); i += 2) {
                const QString key = qpdfString(pairs[i]);
                see(key);
                describe(key, resolve(objects, pairs[i + 1]).toArray());
            }
        }
        if (node.contains(QStringLiteral("/Limits"))) {
            const QJsonArray limits = node.value(QStringLiteral("/Limits")).toArray();
            if (depth == 1)
                r.rootLimits = true;
            if (qpdfString(limits.at(0)) != span.first || qpdfString(limits.at(1)) != span.second)
                r.limitsTrue = false;
        } else if (depth > 1) {
            r.limitsTrue = false;
        }
        return span;
    };
    if (tree.isObject())
        walk(tree.toObject(), 1);
    const QJsonObject old = resolve(objects, catalog.value(QStringLiteral("/Dests"))).toObject();
    for (auto it = old.begin(); it != old.end(); ++it) {
        QJsonValue dest = resolve(objects, it.value());
        if (dest.isObject())
            dest = resolve(objects, dest.toObject().value(QStringLiteral("/D")));
        r.catalogNames << it.key().mid(1);
        describe(it.key().mid(1), dest.toArray());
    }
    r.ok = true;
    return r;
}

