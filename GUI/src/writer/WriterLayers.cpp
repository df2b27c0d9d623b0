// The catalog's /OCProperties when pages inserted from other files bring
// their optional-content groups: the opened file's configuration kept, the
// new groups added to it.

#include "QPDFWriter.h"

#include <QSet>

QByteArray QPDFWriter::keptText(const OriginalImagePtr& names, const QByteArray& text, int object)
{
    if (!names || text.isEmpty())
        return QByteArray();
    auto record = std::make_shared<OriginalImage>(*names);
    record->dictionary = text;
    return keptEntries(record, object).trimmed();
}

QByteArray QPDFWriter::layersEntry(const QByteArray& keptLayers)
{
    if (insertedLayers.isEmpty())
        return keptLayers;
    using BaseState = KeptLayerParts::BaseState;
    const bool own = kept && !keptLayers.isEmpty();
    const KeptLayerParts* document = own ? kept->layerParts.get() : nullptr;
    const BaseState base = document ? document->baseState : BaseState::On;
    // Each group by the reference its marks are written with, listed once:
    // a file inserted twice, or into itself, adds nothing the second time.
    const auto referenceOf = [&](const OptionalContentPtr& g) {
        return g && g->group ? keptEntries(g->group, 0).trimmed() : QByteArray();
    };
    QSet<QByteArray> listed;
    QByteArray groups, ownGroups, ownOff;
    if (own) {
        for (const OptionalContentPtr& g : std::as_const(kept->layerGroups)) {
            const QByteArray ref = referenceOf(g);
            if (ref.isEmpty() || listed.contains(ref))
                continue;
            listed.insert(ref);
            ownGroups += ' ' + ref;
            if (g->hidden)
                ownOff += ' ' + ref;
        }
        groups = ownGroups;
    }
    // The new groups' states, locks and branches of /Order.
    QByteArray on, off, locked, branches;
    bool anyOrder = document && document->hasOrder;
    for (const InsertedLayers& file : std::as_const(insertedLayers)) {
        QByteArray fileGroups;
        for (const OptionalContentPtr& g : file.groups) {
            const QByteArray ref = referenceOf(g);
            if (ref.isEmpty() || listed.contains(ref))
                continue;
            listed.insert(ref);
            fileGroups += ' ' + ref;
            if (g->hidden && base != BaseState::Off)
                off += ' ' + ref;
            else if (!g->hidden && base != BaseState::On)
                on += ' ' + ref;
        }
        if (fileGroups.isEmpty())
            continue;
        groups += fileGroups;
        const KeptLayerParts* parts = file.parts.get();
        if (parts) {
            const QByteArray fileLocked = keptText(parts->names, parts->locked, catalogObject);
            if (!fileLocked.isEmpty())
                locked += ' ' + fileLocked;
        }
        // The file's own order of its groups, under its label.
        const QByteArray fileOrder = parts && parts->hasOrder ? keptText(parts->names, parts->order, catalogObject)
                                                              : fileGroups.trimmed();
        anyOrder = anyOrder || (parts && parts->hasOrder);
        branches += " [" + textString(file.label, catalogObject) + ' ' + fileOrder + ']';
    }
    if (groups == ownGroups)
        return keptLayers;

    const auto list = [](const char* key, const QByteArray& own, const QByteArray& added) {
        const QByteArray items = (own.trimmed() + ' ' + added.trimmed()).trimmed();
        return items.isEmpty() ? QByteArray() : QByteArray(" /") + key + " [" + items + ']';
    };
    QByteArray entry = "/OCProperties << /OCGs [" + groups + " ] /D <<";
    if (document) {
        const QByteArray configuration = keptText(document->names, document->configuration, catalogObject);
        if (!configuration.isEmpty())
            entry += '\n' + configuration + '\n';
        entry += list("ON", keptText(document->names, document->on, catalogObject), on);
        entry += list("OFF", keptText(document->names, document->off, catalogObject), off);
    } else {
        // The opened file's configuration could not be kept in parts: its
        // groups are turned off as it turned them off.
        entry += list("ON", QByteArray(), on);
        entry += list("OFF", ownOff, off);
    }
    if (anyOrder) {
        // The opened file's order, or its groups in the order listed, then
        // the inserted files' branches.
        const QByteArray ownOrder = document && document->hasOrder
                                        ? keptText(document->names, document->order, catalogObject)
                                        : ownGroups;
        entry += list("Order", ownOrder, branches);
    }
    entry += list("Locked", document ? keptText(document->names, document->locked, catalogObject) : QByteArray(),
                  locked);
    entry += " >>";
    if (document) {
        const QByteArray properties = keptText(document->names, document->properties, catalogObject);
        if (!properties.isEmpty())
            entry += '\n' + properties;
    }
    return entry + " >>\n";
}
