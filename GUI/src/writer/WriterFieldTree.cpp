// The form's field tree kept as read (KeptForm.h): a field written from its
// widgets' records goes under the object written for its parent with its
// own partial name; the parents, and the fields no page shows, are written
// from the dictionaries they were read from, each parent with the kids
// written now; the calculation order names the objects written.
#include "QPDFWriter.h"

#include "AsReadDictionary.h"
#include "input_bounds.h"

#include <QSet>

#include <algorithm>
#include <climits>

namespace {

const KeptForm* keptForm(const KeptDocumentPtr& kept)
{
    return kept && kept->form ? kept->form.get() : nullptr;
}

// The topmost parent above parent `number` (itself at the top).
int topParent(const KeptForm& form, int number)
{
    for (int step = 0; step < bounds::kMaxFieldChain; ++step) {
        const int up = form.parents.value(number).parent;
        if (up <= 0 || !form.parents.contains(up))
            break;
        number = up;
    }
    return number;
}

} // namespace

int QPDFWriter::useFieldParent(int number)
{
    const auto known = fieldParentObjects.constFind(number);
    if (known != fieldParentObjects.constEnd())
        return *known;
    const KeptForm* form = keptForm(kept);
    const int object = form ? claimKeptObject(form->source.get(), number) : reserveObjectNumber();
    fieldParentObjects.insert(number, object);
    fieldParentOrder.append(number);
    // Its own parent is written too, with it among the kids. The walk that
    // read the tree bounds the chain.
    const int up = form ? form->parents.value(number).parent : 0;
    if (up > 0 && form->parents.contains(up)) {
        useFieldParent(up);
        fieldParentKids[up].append(object);
    }
    return object;
}

QPDFWriter::FieldPlace QPDFWriter::placeField(const pdf_field_prop_t& field, int object)
{
    FieldPlace place;
    place.listed = object;
    place.name = field.name;
    const KeptForm* form = keptForm(kept);
    const AsReadDictionary* read = field.asRead && !field.asRead->copied ? field.asRead.get() : nullptr;
    if (!form || !read || read->fieldObject <= 0 || read->fieldSource != form->source)
        return place;
    // The first copy of a field stands for it (another copy of its pages,
    // inserted again, is a field of its own name).
    if (!writtenFields.contains(read->fieldObject))
        writtenFields.insert(read->fieldObject, object);
    if (read->fieldParent <= 0 || !form->parents.contains(read->fieldParent))
        return place;
    // A rename keeps the field under its parent while the new name is the
    // parent's followed by one part; any other name is the field's alone.
    QString partial;
    if (field.name == read->readName) {
        partial = read->partialName;
    } else {
        const QString prefix = read->parentName.isEmpty() ? QString() : read->parentName + QLatin1Char('.');
        if (!field.name.startsWith(prefix))
            return place;
        partial = field.name.mid(prefix.size());
        if (partial.isEmpty() || partial.contains(QLatin1Char('.')))
            return place;
    }
    place.parent = useFieldParent(read->fieldParent);
    // Each widget of a grouped field places the field again.
    if (!fieldsPlaced.contains(object)) {
        fieldsPlaced.insert(object);
        fieldParentKids[read->fieldParent].append(object);
    }
    place.listed = fieldParentObjects.value(topParent(*form, read->fieldParent));
    place.name = partial;
    return place;
}

void QPDFWriter::writeFormTree()
{
    const KeptForm* form = keptForm(kept);
    if (!form)
        return;
    // The fields no page shows go where their parent is now: under the
    // field written from its other widgets' records, or under the parent
    // as read; one whose field was written as a single widget, or not at
    // all, goes with it.
    struct Placed {
        const KeptFormField* field;
        int object;
        int parent;
    };
    QVector<Placed> placed;
    QSet<int> listedFields(formFields.cbegin(), formFields.cend());
    QHash<int, qsizetype> groupOf;
    for (qsizetype i = 0; i < fieldGroups.size(); ++i)
        groupOf.insert(fieldGroups[i].object, i);
    for (const KeptFormField& f : form->unshown) {
        FieldGroup* group = nullptr;
        int parent = 0;
        if (f.parent > 0) {
            const int asField = writtenFields.value(f.parent, 0);
            if (asField > 0 && groupOf.contains(asField))
                group = &fieldGroups[groupOf.value(asField)];
            if (group)
                parent = asField;
            else if (asField == 0 && form->parents.contains(f.parent))
                parent = useFieldParent(f.parent);
            else
                continue;
        }
        const int object = claimKeptObject(form->source.get(), f.number);
        writtenFields.insert(f.number, object);
        int listed = object;
        if (group) {
            group->kids.append(object);
            listed = 0;
        } else if (parent > 0) {
            fieldParentKids[f.parent].append(object);
            listed = fieldParentObjects.value(topParent(*form, f.parent));
        }
        if (listed > 0 && !listedFields.contains(listed)) {
            listedFields.insert(listed);
            formFields.append(listed);
        }
        placed.append({&f, object, parent});
    }
    for (const Placed& p : placed) {
        const QByteArray entries = keptEntries(p.field->entries, p.object);
        addXrefEntry(p.object, true);
        writeBytes("<<\n" + entries);
        if (p.parent > 0)
            xprintf("/Parent %d 0 R\n", p.parent);
        writeBytes(">>\nendobj\n");
    }

    // The parents used: their kids in the order read, then any other
    // written under them.
    for (qsizetype i = 0; i < fieldParentOrder.size(); ++i) {
        const int number = fieldParentOrder[i];
        const KeptFormField node = form->parents.value(number);
        const int object = fieldParentObjects.value(number);
        const QVector<int> written = fieldParentKids.value(number);
        const QSet<int> under(written.cbegin(), written.cend());
        QVector<int> kids;
        QSet<int> listed;
        for (const int k : node.kids) {
            const int o = fieldParentObjects.contains(k) ? fieldParentObjects.value(k) : writtenFields.value(k, 0);
            if (o > 0 && under.contains(o) && !listed.contains(o)) {
                kids.append(o);
                listed.insert(o);
            }
        }
        for (const int o : written)
            if (!listed.contains(o)) {
                kids.append(o);
                listed.insert(o);
            }
        const QByteArray entries = keptEntries(node.entries, object);
        addXrefEntry(object, true);
        writeBytes("<<\n" + entries + "/Kids[");
        for (const int k : kids)
            xprintf("%d 0 R ", k);
        writeBytes("]\n");
        const int up = node.parent > 0 ? fieldParentObjects.value(node.parent, 0) : 0;
        if (up > 0)
            xprintf("/Parent %d 0 R\n", up);
        writeBytes(">>\nendobj\n");
    }

    // The form lists its fields in the order read; those made here follow.
    QHash<int, int> readOrder;
    for (qsizetype i = 0; i < form->fields.size(); ++i) {
        const int n = form->fields[i];
        const int o = fieldParentObjects.contains(n) ? fieldParentObjects.value(n) : writtenFields.value(n, 0);
        if (o > 0 && !readOrder.contains(o))
            readOrder.insert(o, int(i));
    }
    std::stable_sort(formFields.begin(), formFields.end(), [&readOrder](int x, int y) {
        return readOrder.value(x, INT_MAX) < readOrder.value(y, INT_MAX);
    });
}

QByteArray QPDFWriter::calculationOrderEntry() const
{
    const KeptForm* form = keptForm(kept);
    if (!form)
        return QByteArray();
    QByteArray refs;
    QSet<int> seen;
    for (const int n : form->calculationOrder) {
        int o = writtenFields.value(n, 0);
        if (o <= 0)
            o = fieldParentObjects.value(n, 0);
        if (o > 0 && !seen.contains(o)) {
            seen.insert(o);
            refs += QByteArray::number(o) + " 0 R ";
        }
    }
    return refs.isEmpty() ? QByteArray() : "/CO[" + refs + "] ";
}
