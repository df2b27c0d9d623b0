#pragma once
// What the document's own dictionaries hold that the program does not
// model, kept for the save: the catalog's and the information dictionary's
// other entries (a viewer's preferences, output intents, optional-content
// properties, custom information keys...), the XMP packet the file came
// with, and the first part of its file identifier. Each dictionary is a
// record of the house copy (OriginalImage.h): its entries as text, and the
// objects and streams they name, copied by the writer once per save.
//
// Set by the loader when a file is opened; shared and never changed.

#include "KeptForm.h"
#include "KeptLayers.h"
#include "OptionalContent.h"
#include "OriginalImage.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>

class PdfSourceFile;

// One entry of the catalog's /AF (the document's associated files), in the
// order of the array: a file of the attachments panel, written as that
// attachment and left out once the user deletes it, or one listed only
// here, kept whole.
struct KeptAssociatedFile {
    // The object of its file dictionary when that object is also a file of
    // /Names /EmbeddedFiles (AttachmentAsRead::objectNumber); 0 otherwise.
    int attachmentObject = 0;
    // Otherwise the entry as kept text, its marks those of
    // KeptDocument::associatedCopies.
    QByteArray value;
};

// One bead of an article thread: the page it lies on (the page's object in
// the source file) and its rectangle in that page's space, normalised.
struct KeptBead {
    int page = 0;
    QRectF rect;
    int object = 0;   // the bead's own object in the source file
};

// An article thread: its information dictionary as read (/I; the record's
// text is the value, null for none) and its beads in reading order. A save
// writes the beads whose pages it writes, linked again into a ring, and
// leaves out a thread none of whose beads it writes. The thread and its
// beads are written as the objects every kept dictionary naming them (a
// /Thread action's /D and /B) names: "\x03n\x03" marks, n the object here
// (OriginalImage.h).
struct KeptThread {
    OriginalImagePtr info;
    QVector<KeptBead> beads;
    int object = 0;   // the thread's own object in the source file (0: direct)
};

struct KeptDocument {
    // Catalog entries but those the program writes from its model (pages,
    // labels, outline, forms, names, actions, page mode, metadata,
    // associated files) and the tagged structure, which page rewriting
    // cannot keep consistent.
    OriginalImagePtr catalog;
    // The catalog's /OCProperties (its text the whole entry), which names
    // the layers and which of them the document hides; null without one.
    OriginalImagePtr layers;
    // The file's /OCProperties could not be kept (past the layers' bounds):
    // a save leaves out the content drawn in the layers the document hides,
    // which every reader would show without it.
    bool layersLeftOut = false;
    // The groups /OCProperties lists, each as its marks name it and off as
    // the document turns it off: a save that lists other files' groups too
    // (pages inserted from them) lists these first.
    QVector<OptionalContentPtr> layerGroups;
    // The same /OCProperties in parts (KeptLayers.h), which such a save
    // writes with the other files' groups added; null without a kept one.
    KeptLayerPartsPtr layerParts;
    // The catalog's /Collection (the file is a portfolio of its embedded
    // files): `collection` says it had one, `collectionEntries` holds its
    // entries but /D, and `collectionInitial` /D, the name-tree key of the
    // file shown first, as read (empty for none). A save writes /D only
    // while it writes an embedded file under that key.
    bool collection = false;
    OriginalImagePtr collectionEntries;
    QByteArray collectionInitial;
    // The /Names entries but the destinations and the embedded files, which
    // the program writes from its model: document JavaScript, named
    // appearances, renditions and the other trees, as read (never run).
    OriginalImagePtr names;
    // The catalog's /AF, and the objects and streams its kept entries name
    // (their dictionary text is unused).
    QVector<KeptAssociatedFile> associatedFiles;
    OriginalImagePtr associatedCopies;
    // The version of the format the file says it follows: the higher of its
    // header's and its catalog's /Version ("1.4", "2.0").
    QString version;
    // Information entries but the eight the program edits.
    OriginalImagePtr info;
    // The metadata packet as the file held it (decoded), empty when none or
    // past bounds::kMaxKeptXmpBytes.
    QByteArray xmp;
    // The catalog's /OpenAction as read (its text is the value), and the
    // object number of the page the document opened at in the source file:
    // the page the action names (openActionNamesPage), else the first. A
    // save writes it while the document still opens at that page.
    OriginalImagePtr openAction;
    int openActionPage = 0;
    bool openActionNamesPage = false;
    // The first part of the file's /ID; empty when it had none.
    QByteArray firstId;
    // The file had a structure tree, left out of a save.
    bool structureDropped = false;
    // The form's field tree beyond the widgets (KeptForm.h); null without
    // a form.
    KeptFormPtr form;
    // The catalog's article threads (/Threads), in order; `threadSource` the
    // file their beads' page numbers are of.
    QVector<KeptThread> threads;
    std::shared_ptr<const PdfSourceFile> threadSource;
};

using KeptDocumentPtr = std::shared_ptr<const KeptDocument>;

// A page box the program keeps beside its crop box (/TrimBox, /BleedBox,
// /ArtBox, and /MediaBox where it does not start at the page's origin 0 0):
// its name and its edges in page units, top-down as the page's contents box,
// turned with the page.
struct KeptPageBox {
    QByteArray name;
    float left = 0, top = 0, right = 0, bottom = 0;
};
