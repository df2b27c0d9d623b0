#pragma once
// The objects of a PDF file as qpdf's JSON gives them ("obj:N 0 R" ->
// value), with references resolved on request.

#include "process_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>

// A text string of qpdf's JSON, which writes one as "u:" + UTF-8.
inline QString qpdfText(const QJsonValue& v)
{
    const QString s = v.toString();
    return s.startsWith(QLatin1String("u:")) ? s.mid(2) : s;
}

struct QpdfObjects {
    QJsonObject objects;

    explicit QpdfObjects(const QString& pdf)
    {
        const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), pdf});
        const QJsonArray top = QJsonDocument::fromJson(r.out).object().value("qpdf").toArray();
        objects = top.size() > 1 ? top[1].toObject() : QJsonObject();
    }
    // A reference replaced by the object it names (a stream by its dictionary).
    QJsonValue resolve(const QJsonValue& v) const
    {
        static const QRegularExpression ref(QStringLiteral("^\\d+ \\d+ R$"));
        if (!v.isString() || !ref.match(v.toString()).hasMatch())
            return v;
        const QJsonObject o = objects.value(QStringLiteral("obj:") + v.toString()).toObject();
        if (o.contains("stream"))
            return o.value("stream").toObject().value("dict");
        return o.value("value");
    }
    QJsonObject dict(const QJsonValue& v) const { return resolve(v).toObject(); }
    // Every dictionary object of the file.
    QList<QJsonObject> dictionaries() const
    {
        QList<QJsonObject> out;
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (it.value().toObject().value("value").isObject())
                out << it.value().toObject().value("value").toObject();
        return out;
    }
    // The trailer's catalog.
    QJsonObject catalog() const
    {
        return dict(objects.value("trailer").toObject().value("value").toObject().value("/Root"));
    }
};
