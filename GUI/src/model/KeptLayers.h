#pragma once
// A file's layer configuration in parts, for a save that lists the groups of
// pages inserted from other files beside the document's own: the catalog's
// /OCProperties is then written anew around the parts, the document's kept
// as read and the inserted groups added to its lists.
//
// Made by the loader when a file is opened or pages are inserted from it;
// shared and never changed.

#include "OptionalContent.h"
#include "OriginalImage.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

struct KeptLayerParts {
    // What the texts below name: their marks (OriginalImage.h) are this
    // record's; its own text is unused.
    OriginalImagePtr names;
    // /OCProperties' entries but /OCGs and /D (the alternate /Configs...),
    // as a kept dictionary's entries.
    QByteArray properties;
    // The default configuration's entries but /ON, /OFF, /Order and
    // /Locked (/Name, /BaseState, /RBGroups, /AS, /ListMode...).
    QByteArray configuration;
    // The items of the default configuration's /ON, /OFF, /Order and
    // /Locked arrays, as values separated by spaces (empty for none);
    // hasOrder says it had an /Order.
    QByteArray on, off, order, locked;
    bool hasOrder = false;
    // The configuration's /BaseState: /ON (or absent), /OFF or /Unchanged.
    enum class BaseState { On, Off, Unchanged };
    BaseState baseState = BaseState::On;
    // Its /Name, empty for none.
    QString name;
};

using KeptLayerPartsPtr = std::shared_ptr<const KeptLayerParts>;

// The groups pages inserted from one file bring, with that file's
// configuration: a save lists them beside the document's, in a branch of
// /Order of their own labelled `label`.
struct InsertedLayers {
    // The groups the file's /OCProperties lists, each off as its file turns
    // it off (OptionalContentReading::listedGroups).
    QVector<OptionalContentPtr> groups;
    // Null when its configuration could not be copied: the groups are
    // listed and turned off alone.
    KeptLayerPartsPtr parts;
    // The branch's label: the configuration's name, else the file's.
    QString label;
};
