/*
 * Turns interactive data held by shapes and actions into JSON values. addInteractiveProperties
 * fills an object supplied by its caller and uses the colour, string-list and action helpers for
 * the nested values. The shape's isContent flag decides which of two key sets is written, so a
 * reader of the JSON must expect different keys for annotations and for fields or links.
 */
#include "InteractiveJson.h"

#include "PdfShape.h"

#include <QJsonValue>

#include <cmath>

namespace {

const pdf_field_prop_t& propsOf(const PdfShape& s)
{
    // s.props must be set, as it is dereferenced without a test.
    return *s.props;
}

QJsonArray stringsValue(const QVector<QString>& list)
{
    QJsonArray a;
    for (const QString& s : list)
        a.append(s);
    return a;
}

} // namespace

QJsonValue colorValue(const QColor& c)
{
    if (!c.isValid())
        return QJsonValue();
    // Converting first makes the components valid for colours held in another model such as HSV.
    // Alpha comes last, so opaque red gives #ff0000ff, unlike Qt's own alpha-first form.
    const QColor rgb = c.toRgb();
    return QString::asprintf("#%02x%02x%02x%02x", rgb.red(), rgb.green(), rgb.blue(), rgb.alpha());
}

QJsonArray actionsValue(const QVector<pdf_action_t>& actions)
{
    QJsonArray list;
    for (const pdf_action_t& a : actions) {
        QJsonObject o;
        o["kind"] = a.kind;
        o["trigger"] = a.trigger;
        o["index"] = a.index;
        // The kind decides which keys follow; a kind not listed here keeps just kind, trigger and
        // index.
        if (a.kind == QLatin1String("GoTo")) {
            o["page"] = a.page;
            o["left"] = a.left;
            o["top"] = a.top;
            o["zoom"] = a.zoom;
        } else if (a.kind == QLatin1String("URI")) {
            o["uri"] = a.uri;
        } else if (a.kind == QLatin1String("Named")) {
            o["name"] = a.name;
        } else if (a.kind == QLatin1String("GoToR")) {
            o["file"] = a.file;
            o["destination"] = a.destination;
            // The key is the same as for GoTo, but the value comes from remotePage, not page.
            o["page"] = a.remotePage;
            o["view"] = a.view;
            QJsonArray params;
            // JSON has no NaN or infinity, so such a parameter becomes null and the later ones
            // keep their positions: 10, NaN, 2 gives [10, null, 2].
            for (const double v : a.viewParams)
                params.append(std::isfinite(v) ? QJsonValue(v) : QJsonValue());
            o["viewParams"] = params;
        } else if (a.kind == QLatin1String("Launch")) {
            o["file"] = a.file;
        } else if (a.kind == QLatin1String("JavaScript")) {
            o["script"] = a.script;
        } else if (a.kind == QLatin1String("SubmitForm")) {
            o["file"] = a.file;
            o["flags"] = a.submitFlags;
            o["fields"] = stringsValue(a.fields);
        } else if (a.kind == QLatin1String("Hide")) {
            o["hide"] = a.hide;
            o["fields"] = stringsValue(a.fields);
        } else if (a.kind == QLatin1String("ResetForm")) {
            o["flags"] = a.resetFlags;
            o["fields"] = stringsValue(a.fields);
        }
        list.append(o);
    }
    return list;
}

void addInteractiveProperties(QJsonObject& o, const PdfShape& s)
{
    const pdf_field_prop_t& p = propsOf(s);
    // Coordinates are rounded to hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35.
    o["rect"] = QJsonArray{qRound(p.rect.x() * 100) / 100.0, qRound(p.rect.y() * 100) / 100.0,
                           qRound(p.rect.width() * 100) / 100.0, qRound(p.rect.height() * 100) / 100.0};
    o["fieldKind"] = p.kind;
    o["annotFlags"] = p.annotFlags;
    // Several members go out under other keys here than for fields: name as subject, caption as
    // contents, visible as open. The early return keeps the field keys out.
    if (!s.isContent) {
        // An annotation object: note, markup or file attachment.
        o["subtype"] = p.subtype;
        o["author"] = p.author;
        o["subject"] = p.name;
        o["contents"] = p.caption;
        o["color"] = colorValue(p.fillColor);
        o["opacity"] = qRound(p.opacity * 1000) / 1000.0;
        o["open"] = p.visible;
        o["locked"] = p.locked;
        if (s.type == PdfShape::Attach) {
            o["fileName"] = p.fileName;
            o["fileSize"] = int(p.fileData.size());
            o["attachment"] = p.alignment;
        }
        return;
    }
    o["name"] = p.name;
    // Mind the crossing: the "value" key holds exportValue, while the member called value goes out
    // as "text".
    o["value"] = p.exportValue;
    o["text"] = p.value;
    o["checked"] = p.checked;
    o["fieldFlags"] = p.fieldFlags;
    o["visible"] = p.visible;
    o["printable"] = p.printable;
    o["background"] = colorValue(p.fillColor);
    o["border"] = colorValue(p.borderColor);
    o["borderStyle"] = p.borderStyle;
    // A link keeps its border width in a field of its own.
    o["borderWidth"] = s.type == PdfShape::Link ? p.linkBorderWidth : p.borderWidth;
    o["textColor"] = colorValue(p.textColor);
    o["font"] = p.fontName;
    o["fontSize"] = p.fontSize;
    o["tooltip"] = p.tooltip;
    o["caption"] = p.caption;
    if (s.type == PdfShape::ComboBox || s.type == PdfShape::ListBox) {
        o["items"] = stringsValue(p.items);
        o["exportValues"] = stringsValue(p.exportValues);
        o["selected"] = p.selectedIndex;
    }
    if (s.type == PdfShape::Link || s.type == PdfShape::PushButton)
        o["highlight"] = p.highlightMode;
    // Written even when there are no actions, as an empty array.
    o["actions"] = actionsValue(p.actions);
}
