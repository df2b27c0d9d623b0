// Widgets and links kept as read: the dictionary the file held, written back
// with the entries the user changed taken from the record, the field tree's
// and the page's links (/Parent, /P, /Rect) as this save makes them, and the
// face the file gave while what it shows is as read.
#include "QPDFWriter.h"

#include "AsReadDictionary.h"
#include "DictionaryEntries.h"

#include <QtDebug>

#include <cmath>

namespace {

} // namespace

bool QPDFWriter::sameActionRecords(QVector<pdf_action_t> a, QVector<pdf_action_t> b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        a[i].objectNumber = b[i].objectNumber = 0;
        a[i].nextActionObject = b[i].nextActionObject = 0;
        // A view number that is null (NaN) equals nothing: compared as text.
        if (a[i].viewParams.size() == b[i].viewParams.size()) {
            bool same = true;
            for (qsizetype k = 0; k < a[i].viewParams.size(); ++k) {
                const double x = a[i].viewParams[k], y = b[i].viewParams[k];
                same = same && ((std::isnan(x) && std::isnan(y)) || x == y);
            }
            if (same)
                b[i].viewParams = a[i].viewParams = {};
        }
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

bool QPDFWriter::goesToUnwrittenPage(const QVector<pdf_action_t>& actions) const
{
    for (const pdf_action_t& a : actions) {
        const int filePage = a.page - firstPageOffset;
        if (a.kind == QLatin1String("GoTo") && a.page >= 1 && (filePage < 1 || filePage > pageObjects.size()))
            return true;
    }
    return false;
}

namespace {

bool linearIdentity(const QTransform& m)
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    return near(m.m11(), 1) && near(m.m12(), 0) && near(m.m21(), 0) && near(m.m22(), 1);
}

// A dictionary value's entries, `over`'s replacing `base`'s of the same key.
QByteArray mergedDictionary(const QByteArray& base, const QByteArray& over)
{
    const QList<QPair<QByteArray, QByteArray>> top = dictionaryEntries(over);
    QSet<QByteArray> keys;
    for (const auto& e : top)
        keys.insert(e.first);
    QByteArray out = "<<";
    for (const auto& e : dictionaryEntries(base))
        if (!keys.contains(e.first))
            out += '/' + e.first + ' ' + e.second;
    for (const auto& e : top)
        out += '/' + e.first + ' ' + e.second;
    return out + ">>";
}

// `made` (a dictionary's text) with its /MK holding only its /R.
QByteArray turnOnlyLook(const QByteArray& made)
{
    QByteArray out = "<<";
    for (const auto& [key, value] : dictionaryEntries(made)) {
        QByteArray v = value;
        if (key == "MK") {
            v = "<<>>";
            for (const auto& [k, r] : dictionaryEntries(value))
                if (k == "R")
                    v = "<</R " + r + ">>";
        }
        out += '/' + key + ' ' + v + '\n';
    }
    return out;
}

} // namespace

QByteArray QPDFWriter::mergedEntries(const QByteArray& asRead, const QByteArray& made, const QSet<QByteArray>& edited,
                                     const QSet<QByteArray>& saved, QHash<QByteArray, QByteArray>* madeValues,
                                     bool standsAlone, bool underParent)
{
    // What a widget that stood as a kid needs when it is written as a field
    // of its own: its type, name, value and states, and (`standsAlone`, the
    // field it shared is not written) what it took from that field: its
    // entries as read (the default, the scripts, the chosen entry). Its look
    // the caller gives as read; the record's drawing of it is no substitute.
    static const QSet<QByteArray> structural = {"Type", "Subtype", "FT", "Ff", "T", "V", "AS", "Opt"};
    static const QSet<QByteArray> inherited = {"I", "TM", "DV", "A", "AA"};
    // What a field under its parent as read finds there.
    static const QSet<QByteArray> fromParent = {"FT", "Ff", "V", "Opt"};
    // Dictionaries whose entries the record holds only in part: the others
    // (a button's icon and caption layout) stay.
    static const QSet<QByteArray> merged = {"MK", "BS"};
    QList<QByteArray> madeOrder;
    for (const auto& e : dictionaryEntries(made))
        if (!madeValues->contains(e.first)) {
            madeValues->insert(e.first, e.second);
            madeOrder.append(e.first);
        }
    QByteArray out;
    QSet<QByteArray> keptKeys;
    for (const auto& [key, value] : dictionaryEntries(asRead)) {
        keptKeys.insert(key);
        if (saved.contains(key))
            continue;
        if (!edited.contains(key)) {
            out += '/' + key + ' ' + value + '\n';
        } else if (merged.contains(key) && madeValues->contains(key)) {
            out += '/' + key + ' ' + mergedDictionary(value, madeValues->value(key)) + '\n';
        }
    }
    for (const QByteArray& key : std::as_const(madeOrder)) {
        if (key == "AP" || key == "OC")
            continue;
        const bool needed = (structural.contains(key) && !(underParent && fromParent.contains(key)))
                            || (standsAlone && inherited.contains(key));
        const bool take = saved.contains(key)
                          || (edited.contains(key) && !(merged.contains(key) && keptKeys.contains(key)))
                          || (needed && !keptKeys.contains(key));
        if (take)
            out += '/' + key + ' ' + madeValues->value(key) + '\n';
    }
    return out;
}

const AsReadDictionary* QPDFWriter::keptWidget(const pdf_field_prop_t& field)
{
    const AsReadDictionary* kept = field.asRead.get();
    return kept && !kept->copied && kept->widget && kept->loaded ? kept : nullptr;
}

QPDFWriter::WidgetEdits QPDFWriter::widgetEdits(const pdf_field_prop_t& f, const AsReadDictionary& kept)
{
    using P = pdf_field_prop_t;
    const P& l = *kept.loaded;
    WidgetEdits e;
    const auto mark = [&e](bool changed, std::initializer_list<const char*> keys, bool face) {
        if (!changed)
            return;
        for (const char* k : keys)
            e.keys.insert(QByteArray(k));
        e.face = e.face || face;
    };
    const bool link = f.kind == P::KindLink;
    mark(f.kind != l.kind || f.fieldFlags != l.fieldFlags, {"FT", "Ff"}, true);
    mark(f.name != l.name, {"T"}, false);
    mark(f.tooltip != l.tooltip, {"TU"}, false);
    mark(f.annotFlags != l.annotFlags || f.printable != l.printable || f.visible != l.visible
             || f.locked != l.locked,
         {"F"}, false);
    mark(f.value != l.value || f.exportValue != l.exportValue || f.checked != l.checked
             || f.selectedIndex != l.selectedIndex,
         {"V", "AS", "I"}, true);
    mark(f.items != l.items || f.exportValues != l.exportValues, {"Opt"}, true);
    mark(f.fontName != l.fontName || f.fontSize != l.fontSize || f.textColor != l.textColor, {"DA"}, true);
    mark(f.alignment != l.alignment, {"Q"}, true);
    mark(f.maxLength != l.maxLength, {"MaxLen"}, true);
    const bool look = f.caption != l.caption || f.downCaption != l.downCaption
                      || f.rolloverCaption != l.rolloverCaption || f.checkChar != l.checkChar
                      || (!link && (f.fillColor != l.fillColor || f.borderColor != l.borderColor));
    mark(look, {"MK"}, true);
    e.turnOnly = !look && f.rotation != l.rotation;
    // The saved page stands upright: /MK /R is the record's turn, which
    // differs from the file's (l.rotation) on a page read turned or turned
    // since. The face as read, placed with its page, still fits while the
    // field keeps its turn against the file's page.
    mark(f.rotation != l.rotation, {"MK"}, (f.rotation + shownTurn(kept.toPage)) % 360 != l.rotation);
    if (link)
        mark(f.linkBorderWidth != l.linkBorderWidth || f.borderStyle != l.borderStyle
                 || f.borderColor != l.borderColor,
             {"Border", "BS", "C"}, true);
    else
        mark(f.borderWidth != l.borderWidth || f.borderStyle != l.borderStyle, {"BS"}, true);
    mark(f.highlightMode != l.highlightMode, {"H"}, false);
    e.actions = !sameActionRecords(f.actions, l.actions);
    // A link's own destination is its activation too.
    mark(e.actions, {"A", "AA", "Dest"}, false);
    // A face fitted to another size shows the field otherwise.
    const QRectF read = kept.toPage.mapRect(kept.rect);
    if (std::abs(f.rect.width() - read.width()) >= 0.5 || std::abs(f.rect.height() - read.height()) >= 0.5)
        e.face = true;
    // Entries the copy could not hold come from the record.
    for (const QByteArray& key : kept.leftOut) {
        e.keys.insert(key);
        e.actions = e.actions || key == "A" || key == "AA";
    }
    return e;
}

bool QPDFWriter::keepsWidgetFace(const pdf_field_prop_t& field)
{
    using P = pdf_field_prop_t;
    const AsReadDictionary* kept = keptWidget(field);
    // A check box's or radio button's faces hold every state: kept by
    // writeKeptButtonFaces, which lets the state change. A widget read
    // without a face stays without one: readers make theirs as they did.
    // One whose face could not be copied gets one drawn.
    if (!kept || kept->faceLost || field.kind == P::KindCheckBox || field.kind == P::KindRadioButton)
        return false;
    return !widgetEdits(field, *kept).face;
}

bool QPDFWriter::listWrittenWidget(const pdf_field_prop_t& field)
{
    const AsReadDictionary* kept = keptWidget(field);
    if (!kept || kept->objectNumber <= 0 || !currentPage)
        return false;
    const QTransform place = keptWidgetPlace(field, *kept);
    int object = 0;
    const KeptCopyKey key(kept->widget->source.get(), {kept->objectNumber, pageCopy});
    for (const auto& [written, number] : keptWidgetsWritten.value(key))
        if (qFuzzyCompare(written, place))
            object = number;
    if (object <= 0)
        return false;
    if (!currentPage->annotations.contains(object))
        currentPage->annotations.append(object);
    return true;
}

QTransform QPDFWriter::keptWidgetPageUnits(const QRectF& rect, const AsReadDictionary& kept)
{
    const QRectF read = kept.toPage.mapRect(kept.rect);
    return kept.toPage * QTransform::fromTranslate(rect.x() - read.x(), rect.y() - read.y());
}

QTransform QPDFWriter::keptWidgetPlace(const pdf_field_prop_t& field, const AsReadDictionary& kept) const
{
    float pm[6];
    pageMatrix(pm);
    return keptWidgetPageUnits(field.rect, kept) * QTransform(pm[0], pm[1], pm[2], pm[3], pm[4], pm[5]);
}

QByteArray QPDFWriter::keptWidgetEntries(const pdf_field_prop_t& field, const AsReadDictionary& kept,
                                         const WidgetEdits& edits, const QByteArray& made, int object,
                                         const OriginalImagePtr& group, bool standsAlone, bool underParent,
                                         bool kidOfField)
{
    const OriginalImage& copy = *kept.widget;
    QVector<int> streams;
    if (!copyOriginalStreams(copy, &streams)) {
        qWarning("QPDFWriter::keptWidgetEntries: the file changed since it was opened; written from its record");
        return QByteArray();
    }
    const QTransform place = keptWidgetPlace(field, kept);
    QByteArray face;
    // The edits as told before the record took the writer's defaults.
    using P = pdf_field_prop_t;
    const bool button = field.kind == P::KindCheckBox || field.kind == P::KindRadioButton;
    if (!button && !edits.face && kept.faces && !kept.appearances.isEmpty()) {
        QVector<int> faceStreams;
        if (copyOriginalStreams(*kept.faces, &faceStreams)) {
            const QVector<int> faces = placedFaces(kept.appearances, faceStreams, place, place.mapRect(kept.rect),
                                                   !linearIdentity(place));
            face = appearanceEntry(kept.appearances, faces) + '\n';
        }
    }

    // Written by this save whatever the file held: the page, the place, the
    // field tree's link, the face and the layer.
    static const QSet<QByteArray> saved = {"Rect", "P", "Parent", "AP", "OC"};
    QByteArray asRead = resolveCopiedEntries(copy.dictionary, streams, copy.strings, copy.source.get(), object);
    // A kid leaves the field's own entries to its field, which the record
    // writes.
    if (kidOfField) {
        static const QSet<QByteArray> fieldKeys = {"FT", "Ff", "T", "TU", "TM", "V", "DV", "Opt",
                                                   "I", "MaxLen", "Lock", "SV", "Kids"};
        QByteArray widgetOnly;
        for (const auto& [key, value] : dictionaryEntries(asRead))
            if (!fieldKeys.contains(key))
                widgetOnly += '/' + key + ' ' + value + '\n';
        asRead = widgetOnly;
    }
    // Standing alone, the widget carries its field's entries as read where
    // it has none of its own.
    if (standsAlone && kept.standAloneEntries) {
        QSet<QByteArray> own;
        for (const auto& e : dictionaryEntries(asRead))
            own.insert(e.first);
        for (const auto& [key, value] : dictionaryEntries(keptEntries(kept.standAloneEntries, object)))
            if (!own.contains(key))
                asRead += '/' + key + ' ' + value + '\n';
    }
    QHash<QByteArray, QByteArray> madeValues;
    QByteArray out = mergedEntries(asRead, edits.turnOnly ? turnOnlyLook(made) : made, edits.keys, saved,
                                   &madeValues, standsAlone, underParent);
    if (!madeValues.contains("P") && pageIndex > 0)
        out += "/P " + QByteArray::number(pageObjects.value(pageIndex - 1)) + " 0 R\n";
    out += keptCoordinatesEntries(kept, place);
    if (!face.isEmpty())
        out += face;
    else if (madeValues.contains("AP"))
        out += "/AP " + madeValues.value("AP") + '\n';
    if (group) {
        const QByteArray reference = keptEntries(group, 0).trimmed();
        if (!reference.isEmpty())
            out += "/OC " + reference + '\n';
    }
    return out;
}
