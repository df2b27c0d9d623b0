// The catalog's /OCProperties when pages inserted from other files bring
// their optional-content groups.

#include "QPDFWriter.h"

#include <QSet>

QByteArray QPDFWriter::layersEntry(const QByteArray& keptLayers)
{
    if (insertedLayerGroups.isEmpty())
        return keptLayers;
    QVector<OptionalContentPtr> all;
    if (kept && !keptLayers.isEmpty())
        all = kept->layerGroups;
    all += insertedLayerGroups;
    // Each group by the reference its marks are written with: one listed
    // twice (a file inserted twice, or into itself) is listed once, off
    // where any file that lists it turns it off.
    QByteArray groups, off;
    QSet<QByteArray> listed, offListed;
    for (const OptionalContentPtr& g : std::as_const(all)) {
        const QByteArray ref = g && g->group ? keptEntries(g->group, 0).trimmed() : QByteArray();
        if (ref.isEmpty())
            continue;
        if (!listed.contains(ref)) {
            listed.insert(ref);
            groups += ' ' + ref;
        }
        if (g->hidden && !offListed.contains(ref)) {
            offListed.insert(ref);
            off += ' ' + ref;
        }
    }
    if (listed.isEmpty())
        return keptLayers;
    QByteArray entry = "/OCProperties << /OCGs [" + groups + " ] /D <<";
    if (!off.isEmpty())
        entry += " /OFF [" + off + " ]";
    return entry + " >> >>\n";
}
