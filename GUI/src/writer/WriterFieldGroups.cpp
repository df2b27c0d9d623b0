// Fields shown by several widgets: radio buttons sharing a name, and the
// widgets a loaded field had (text fields, push buttons, check boxes, combo
// and list boxes marked sharesField). Each such field is one parent dictionary with
// the widgets as its /Kids: it holds the name, the type, the flags, the
// value and the field's own actions, so that every widget shows one value
// and the form has one field of that name.
#include "QPDFWriter.h"

#include "AsReadDictionary.h"
#include "DictionaryEntries.h"
#include "KeptForm.h"

namespace {

// Kinds whose widgets are grouped when the save road marks them shared;
// radio buttons are grouped by name always.
bool groupedWhenShared(int kind)
{
    using P = pdf_field_prop_t;
    return kind == P::KindTextField || kind == P::KindPushButton || kind == P::KindCheckBox
           || kind == P::KindComboBox || kind == P::KindListBox;
}

} // namespace

QPDFWriter::FieldGroup* QPDFWriter::fieldGroupFor(const pdf_field_prop_t& field, int fieldFlags,
                                                  const QByteArray& defaultAppearance)
{
    const bool radio = field.kind == pdf_field_prop_t::KindRadioButton;
    if (!radio && !(field.sharesField && groupedWhenShared(field.kind)))
        return nullptr;
    for (FieldGroup& g : fieldGroups)
        if (g.kind == field.kind && g.name == field.name)
            return &g;
    FieldGroup g;
    g.name = field.name;
    g.kind = field.kind;
    g.object = keptFieldObject(field);
    g.fieldFlags = fieldFlags;
    g.field = field;
    g.defaultAppearance = defaultAppearance;
    QVector<pdf_action_t> fieldActions = field.parentActions;
    QString entries;
    if (field.asRead && !field.asRead->copied)
        pendingFieldScripts = field.asRead->fieldScripts;
    writeActions(entries, fieldActions);
    g.actionEntries = entries.toLatin1();
    fieldGroups.append(g);
    return &fieldGroups.last();
}

void QPDFWriter::keepOptionsWithKids(QByteArray& entries, const FieldGroup& g) const
{
    // The kids as the file listed them under the field.
    const AsReadDictionary* read = g.field.asRead.get();
    const KeptForm* form = kept && kept->form ? kept->form.get() : nullptr;
    if (!read || !form || read->fieldSource != form->source || !form->parents.contains(read->fieldObject))
        return;
    const QVector<int>& readKids = form->parents.value(read->fieldObject).kids;
    for (const auto& [key, value] : dictionaryEntries(entries)) {
        if (key != "Opt")
            continue;
        const std::optional<QList<QByteArray>> items = arrayItems(value);
        // An /Opt that did not give one entry a kid is left as it was.
        if (!items || items->size() != readKids.size())
            return;
        QByteArray opt = "[";
        for (const int source : g.kidSources) {
            const qsizetype at = source > 0 ? readKids.indexOf(source) : -1;
            if (at < 0)
                return;   // a kid the file did not list there: no entry to give it
            opt += items->at(at) + ' ';
        }
        replaceEntryValue(entries, key, opt + ']');
        return;
    }
}

void QPDFWriter::writeFieldGroups()
{
    using P = pdf_field_prop_t;
    for (const FieldGroup& g : std::as_const(fieldGroups)) {
        const P& f = g.field;
        const QByteArray kept = keptFieldEntries(f, g.object);
        // A field read from a file starts from its dictionary as read; the
        // one drawn from the record gives what the user changed.
        const AsReadDictionary* read = keptWidget(f);
        const KeptForm* form = this->kept && this->kept->form ? this->kept->form.get() : nullptr;
        const bool asRead = read && form && read->fieldSource == form->source && form->parents.contains(read->fieldObject);
        // A field read from a file gets no value nor default it did not have.
        const bool fromFile = f.asRead && !f.asRead->copied;
        QByteArray made;
        captured = &made;
        switch (g.kind) {
        case P::KindTextField: xprintf("<</FT/Tx/Ff %d/T", g.fieldFlags); break;
        case P::KindComboBox:
        case P::KindListBox: xprintf("<</FT/Ch/Ff %d/T", g.fieldFlags); break;
        default: xprintf("<</FT/Btn/Ff %d/T", g.fieldFlags); break;
        }
        const FieldPlace place = placeField(f, g.object);
        writeString(place.name, g.object);
        if (place.parent > 0)
            xprintf("/Parent %d 0 R", place.parent);
        if (!g.tooltip.isEmpty()) {
            writeBytes("/TU");
            writeString(g.tooltip, g.object);
        }
        switch (g.kind) {
        case P::KindTextField:
            if (!fromFile || !f.value.isEmpty() || (read && widgetEdits(f, *read).keys.contains("V"))) {
                writeBytes("/V");
                writeString(f.value, g.object);
            }
            if (!fromFile && !keptHas(kept, "DV")) {
                writeBytes("/DV");
                writeString(f.value, g.object);
            }
            xprintf("/Q %d", f.alignment);
            if (f.maxLength > 0)
                xprintf("/MaxLen %d", f.maxLength);
            break;
        case P::KindComboBox:
        case P::KindListBox: {
            const QString value = choiceValue(f);
            writeChoiceOptions(f, g.object);
            if (!keptHas(kept, "V")) {
                writeBytes(choiceIndexEntry(f) + "/V");
                writeString(value, g.object);
            }
            if (!fromFile && !keptHas(kept, "DV")) {
                writeBytes("/DV");
                writeString(value, g.object);
            }
            break;
        }
        case P::KindPushButton:
            break;   // a push button has no value
        default:
            // A check box or radio group: the checked kid's state, else Off.
            writeBytes("/V /" + (g.onState.isEmpty() ? QByteArray("Off") : g.onState));
            break;
        }
        if (!g.defaultAppearance.isEmpty() && g.kind != P::KindCheckBox && g.kind != P::KindRadioButton) {
            writeBytes("/DA");
            writeLiteralBytes(g.defaultAppearance, g.object);
        }
        writeBytes(kept);
        writeBytes("/Kids[");
        for (int kid : g.kids)
            xprintf("%d 0 R ", kid);
        writeBytes("]" + g.actionEntries);
        captured = nullptr;
        if (asRead) {
            QSet<QByteArray> edited = widgetEdits(f, *read).keys;
            // The widget's own entries are the kids'.
            for (const char* key : {"A", "AA", "MK", "BS", "F", "H", "AS"})
                edited.remove(QByteArray(key));
            if (!sameActionRecords(f.parentActions, read->loaded->parentActions)
                || goesToUnwrittenPage(f.parentActions))
                edited += {"A", "AA"};
            const QByteArray entries = keptEntries(form->parents.value(read->fieldObject).entries, g.object);
            QHash<QByteArray, QByteArray> madeValues;
            made = "<<\n" + mergedEntries(entries, made, edited, {"Kids", "Parent"}, &madeValues);
        }
        if (g.kind == P::KindCheckBox || g.kind == P::KindRadioButton)
            keepOptionsWithKids(made, g);
        addXrefEntry(g.object, true);
        writeBytes(made + ">>\nendobj\n");
    }
}
