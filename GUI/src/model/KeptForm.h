#pragma once
// The form's field tree as the file held it, kept for the save beside the
// widgets the pages show (pdf_field_prop_t, one per widget, named by its
// full name). The page objects carry the fields the user sees and edits;
// this record carries what lies between them and the form: every field
// dictionary with kids (a parent such as "addr" over "addr.street"), the
// fields no page shows (a calculated field without a widget, a widget in
// no page's /Annots) and the form's calculation order.
//
// Each dictionary is a record of the house copy (OriginalImage.h): its
// entries but /Parent and /Kids as text, the objects and streams they name
// copied by the writer once per save. The writer writes a parent again with
// /Kids made of the objects it writes for its kids now, and leaves out a
// parent none of whose kids is written.
//
// Made by the loader when a file with a form dictionary is opened
// (LoaderFormTree.cpp); shared and never changed.

#include "OriginalImage.h"

#include <QHash>
#include <QStringList>
#include <QVector>

#include <memory>

class PdfSourceFile;

struct KeptFormField {
    // Its object number in the file, and its parent's (0 for a field the
    // form lists itself).
    int number = 0;
    int parent = 0;
    // Its kids' object numbers, in the file's order (empty for a field kept
    // whole).
    QVector<int> kids;
    // Its entries but /Parent and /Kids (and a widget's /P).
    OriginalImagePtr entries;
};

struct KeptForm {
    // The file the numbers are of.
    std::shared_ptr<const PdfSourceFile> source;
    // The fields the form lists, in its order.
    QVector<int> fields;
    // Every field dictionary with kids, by object number.
    QHash<int, KeptFormField> parents;
    // Fields and widgets no page shows, kept whole, in the tree's order.
    QVector<KeptFormField> unshown;
    // The form's /CO: the fields whose values are calculated, in order.
    QVector<int> calculationOrder;
    // The form dictionary's own entries but /Fields, /CO, /DR and /XFA (its
    // /DA, /Q, /SigFlags, /NeedAppearances, ...); of its /DR, the entries
    // but /Font and /Encoding (/XObject, /ColorSpace, /ExtGState, ...), and
    // the fonts of /Font and the encodings of /Encoding, one entry each:
    // written back beside what the save adds. A form is kept whatever it
    // holds, an empty /Fields included.
    OriginalImagePtr entries;
    OriginalImagePtr resources;
    OriginalImagePtr fonts;
    OriginalImagePtr encodings;
    // The names /DR /Font gives its fonts, as read: a font the save adds
    // takes a name none of them has, so that the fields naming the file's
    // fonts keep them.
    QStringList fontNames;
};

using KeptFormPtr = std::shared_ptr<const KeptForm>;
