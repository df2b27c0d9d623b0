#pragma once
// The marked content an object was drawn inside, as far as a save writes it
// back and the roads that show content must honour it: optional-content
// marks (a "/OC ... BDC" mark, a form, picture or annotation with /OC) and
// span marks that give the glyphs inside them another reading (/ActualText,
// /Alt, /Lang, /E).
//
// A record stands for one mark as it opened in the content, and points at
// the mark it opened inside: the objects drawn inside one mark share its
// record, so that a save opens each mark once, nested as it was read.
//
// "Is this hidden" has one answer for every road (the window, thumbnails,
// print, search, selection, hit tests, exports): isHiddenContent(), which a
// page object asks through PdfShape::hidden(). The loader decides it once,
// when it reads the document's default configuration and the group or
// membership a mark names (loader/OptionalContentReading.h); nothing else
// evaluates groups.
//
// Made by the loader, shared by the objects it marks and never changed.

#include "OriginalImage.h"

#include <QString>

#include <memory>

struct OptionalContent {
    // The group or membership dictionary this mark names, as a kept value
    // (its text, a reference or a dictionary given in place, in
    // `dictionary`; the objects it names in `streams`). Null for a span.
    OriginalImagePtr group;
    // This mark or one it lies inside turns what it holds off: the objects
    // are kept and saved, never shown, found, picked or exported.
    bool hidden = false;
    // A span's entries, each kept when the mark has it (an empty
    // replacement text included: glyphs that read as nothing).
    bool hasActualText = false;
    bool hasAlt = false;
    bool hasLang = false;
    bool hasExpansion = false;
    QString actualText;
    QString alt;
    QString lang;
    QString expansion;  // /E: the words an abbreviation stands for
    // The mark this one opened inside (null: none).
    std::shared_ptr<const OptionalContent> outer;

    bool isSpan() const { return !group && (hasActualText || hasAlt || hasLang || hasExpansion); }
};

using OptionalContentPtr = std::shared_ptr<const OptionalContent>;

// True when content drawn inside `innermost` (the innermost mark, null for
// none) is turned off.
inline bool isHiddenContent(const OptionalContentPtr& innermost)
{
    return innermost && innermost->hidden;
}

// The innermost span mark around `innermost` (itself included), or null.
inline const OptionalContent* enclosingSpan(const OptionalContent* innermost)
{
    for (const OptionalContent* m = innermost; m; m = m->outer.get())
        if (m->isSpan())
            return m;
    return nullptr;
}
