#pragma once
// The optional-content group an object's drawing was marked with (a
// /OC ... BDC mark, a form or picture with /OC): the group's reference as
// read, so that a save writes the object back inside the same mark, and
// whether the document's default configuration turns it off, in which case
// the object is kept but not drawn.
//
// Made by the loader, shared by the objects of one group and never changed.

#include "OriginalImage.h"

#include <memory>

struct OptionalContent {
    // The group or membership dictionary as a kept value (its text, a
    // reference, in `dictionary`; the objects it names in `streams`).
    OriginalImagePtr group;
    bool hidden = false;
};

using OptionalContentPtr = std::shared_ptr<const OptionalContent>;
