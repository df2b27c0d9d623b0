#pragma once
// The marks an object's drawing lay in that a save writes back: the
// optional-content group it was marked with (a
// /OC ... BDC mark, a form or picture with /OC): the group's reference as
// read, so that a save writes the object back inside the same mark, and
// whether the document's default configuration turns it off, in which case
// the object is kept but not drawn.
//
// Made by the loader, shared by the objects of one group and never changed.

#include "OriginalImage.h"

#include <QString>

#include <memory>

struct OptionalContent {
    // The group or membership dictionary as a kept value (its text, a
    // reference, in `dictionary`; the objects it names in `streams`).
    OriginalImagePtr group;
    bool hidden = false;
    // The text a /Span mark's /ActualText gives for the glyphs inside it
    // (empty: none): a save writes the objects of one record inside one
    // such mark again.
    QString actualText;
};

using OptionalContentPtr = std::shared_ptr<const OptionalContent>;
