#pragma once
// What a PDF file says of its pages as a whole, as qpdf reads it: the page
// its open action shows and the label of each page.

#include "PageLabel.h"
#include "process_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace pdf_page_settings_detail {

inline QJsonObject json(const QString& pdf, const QString& key)
{
    const Run q = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=") + key, pdf});
    return q.exitCode == 0 ? QJsonDocument::fromJson(q.out).object() : QJsonObject();
}

inline QString roman(int n)
{
    static const struct {
        int value;
        const char* digits;
    } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    QString out;
    for (const auto& t : table) {
        for (; n >= t.value; n -= t.value)
            out += QLatin1String(t.digits);
    }
    return out;
}

// qpdf writes text strings as "u:text".
inline QString text(const QJsonValue& v)
{
    const QString s = v.toString();
    return s.startsWith(QLatin1String("u:")) ? s.mid(2) : s;
}

} // namespace pdf_page_settings_detail

// The label a viewer shows for the page numbered `number` in a range of
// style `style` with `prefix`.
inline QString pageLabelText(const QString& style, const QString& prefix, int number)
{
    using namespace pdf_page_settings_detail;
    if (style == QLatin1String("D"))
        return prefix + QString::number(number);
    if (style == QLatin1String("r"))
        return prefix + roman(number);
    if (style == QLatin1String("R"))
        return prefix + roman(number).toUpper();
    if (style == QLatin1String("a") || style == QLatin1String("A")) {
        const QChar letter(style[0].unicode() + (number - 1) % 26);
        return prefix + QString((number - 1) / 26 + 1, letter);
    }
    return prefix;
}

// Each of `pages` pages' label under these ranges; empty without ranges.
inline QStringList pageLabelTexts(const QVector<page_label_t>& ranges, int pages)
{
    QStringList out;
    if (ranges.isEmpty())
        return out;
    for (int i = 0; i < pages; ++i) {
        const page_label_t* range = nullptr;
        for (const page_label_t& r : ranges) {
            if (r.firstPage <= i)
                range = &r;
        }
        out << (range ? pageLabelText(range->style, range->prefix, range->start + i - range->firstPage) : QString());
    }
    return out;
}

// Each page's label in the file (qpdf's /PageLabels), empty when it has none.
inline QStringList filePageLabels(const QString& pdf)
{
    using namespace pdf_page_settings_detail;
    QVector<page_label_t> ranges;
    for (const QJsonValue& v : json(pdf, QStringLiteral("pagelabels")).value(QStringLiteral("pagelabels")).toArray()) {
        const QJsonObject label = v.toObject().value(QStringLiteral("label")).toObject();
        page_label_t r;
        r.firstPage = v.toObject().value(QStringLiteral("index")).toInt();
        r.style = label.value(QStringLiteral("/S")).toString().mid(1);
        r.prefix = text(label.value(QStringLiteral("/P")));
        r.start = label.value(QStringLiteral("/St")).toInt(1);
        ranges.append(r);
    }
    return pageLabelTexts(ranges, int(json(pdf, QStringLiteral("pages")).value(QStringLiteral("pages")).toArray().size()));
}

// The page (from 1) the file's /OpenAction shows, as an explicit
// destination or a GoTo action's; 0 when it has none, -1 when it names no
// page of the file.
inline int openActionPage(const QString& pdf)
{
    using namespace pdf_page_settings_detail;
    const QJsonObject root = json(pdf, QStringLiteral("qpdf"));
    const QJsonObject objects = root.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    auto resolve = [&](const QJsonValue& v) {
        if (v.isString() && v.toString().endsWith(QLatin1String(" R")))
            return objects.value(QStringLiteral("obj:") + v.toString()).toObject().value(QStringLiteral("value"));
        return v;
    };
    const QString catalogRef = objects.value(QStringLiteral("trailer")).toObject().value(QStringLiteral("value"))
                                   .toObject().value(QStringLiteral("/Root")).toString();
    const QJsonObject catalog = resolve(catalogRef).toObject();
    QJsonValue open = resolve(catalog.value(QStringLiteral("/OpenAction")));
    if (open.isUndefined())
        return 0;
    if (open.isObject())
        open = resolve(open.toObject().value(QStringLiteral("/D")));
    const QString page = open.toArray().at(0).toString();
    // The page tree's order, from the pages qpdf lists.
    const QJsonArray pages = json(pdf, QStringLiteral("pages")).value(QStringLiteral("pages")).toArray();
    for (int i = 0; i < pages.size(); ++i) {
        if (pages[i].toObject().value(QStringLiteral("object")).toString() == page)
            return i + 1;
    }
    return -1;
}
