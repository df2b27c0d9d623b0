#pragma once
// The fields a page's widgets name as their /Parent, and what the loader
// makes of each, kept by object number for the life of a reader. A radio
// group or a text field shown on every page may have thousands of widget
// kids: each kid reads its parent's type, flags, value and name, and a kid
// without a name of its own keeps its parent's entries for the save. Parsed
// again for every kid, the parent (its whole /Kids and /Opt each time) made
// a load grow with the square of the kids; kept here, it is parsed once and
// its kept entries are copied once and shared by its kids' records.
//
// Owned by the loader (QPDFParser) and used by the road that reads pages:
// the loader thread only, as the loader's other caches. The objects it
// holds come from one file and are never changed; the loader clears it when
// it takes another reader.

#include "HeldObject.h"
#include "OriginalImage.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

class PdfObject;
class PdfParser;

// What the save keeps of a field shared by several widgets (the
// AsReadDictionary members that depend on the field alone).
struct KeptFieldShare {
    OriginalImagePtr fieldEntries;
    OriginalImagePtr fieldScripts;
    OriginalImagePtr fieldValue;
    OriginalImagePtr standAloneEntries;
    int fieldParent = 0;
    QString parentName;
    QString partialName;
};

// The entries and export values of a choice field's /Opt.
struct FieldOptions {
    QStringList items;
    QStringList exportValues;
};

class FieldParents {
public:
    FieldParents() = default;
    ~FieldParents();
    FieldParents(const FieldParents&) = delete;
    FieldParents& operator=(const FieldParents&) = delete;

    // The object `value` (a /Parent entry) names, as HeldObject::link
    // resolves it. A reference is parsed at its first use and kept, at most
    // bounds::kMaxCachedFieldParents of them, and the holder returned does
    // not own it; past the bound, or for an object that cannot be read, the
    // holder owns what the reader gave, as HeldObject::link's does. A direct
    // value is held as it is.
    HeldObject link(PdfParser* reader, PdfObject* value);

    // What the loader kept of field `number` for its widgets of kind `kind`
    // (pdf_field_prop_t::Kind...), or null when not kept yet. keep ignores a
    // number <= 0 and keeps at most bounds::kMaxCachedFieldParents records.
    const KeptFieldShare* share(int number, int kind) const;
    void keepShare(int number, int kind, const KeptFieldShare& share);

    // The /Opt read from field `number`, or null; bounded as above.
    const FieldOptions* options(int number) const;
    void keepOptions(int number, const FieldOptions& options);

    void clear();

private:
    QHash<int, PdfObject*> m_parents;   // owned
    QHash<QPair<int, int>, KeptFieldShare> m_shares;
    QHash<int, FieldOptions> m_options;
};
