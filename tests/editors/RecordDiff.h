/*
 * Compares two records of one type member by member with == and returns the names of the unequal
 * members. The overloads share one macro, which reads the parameters a and b and appends to the
 * local list out. Names come out in the order the checks are written, so a test can compare the
 * result with a fixed list. An empty result means only that no listed member differs.
 */
#pragma once
// Names of the fields in which two records differ, so a test can say which
// fields an edit changed and that every other field kept its value.

#include "FieldProperties.h"
#include "PdfBookmark.h"

#include <QStringList>

// Carries its own semicolon, so uses can be chained without separators.
#define QUILL_DIFF(field)                                                                                    \
    if (!(a.field == b.field))                                                                               \
        out << QStringLiteral(#field);

// With page and zoom changed, the result is {"page", "zoom"}. A new member needs a check here, or
// changes to it go unnoticed.
inline QStringList differingFields(const pdf_action_t& a, const pdf_action_t& b)
{
    QStringList out;
    QUILL_DIFF(objectNumber) QUILL_DIFF(nextActionObject) QUILL_DIFF(index) QUILL_DIFF(hide)
    QUILL_DIFF(resetFlags) QUILL_DIFF(submitFlags) QUILL_DIFF(kind) QUILL_DIFF(trigger) QUILL_DIFF(fields)
    QUILL_DIFF(script) QUILL_DIFF(uri) QUILL_DIFF(file) QUILL_DIFF(page) QUILL_DIFF(left) QUILL_DIFF(top)
    QUILL_DIFF(zoom) QUILL_DIFF(name) QUILL_DIFF(destination) QUILL_DIFF(remotePage) QUILL_DIFF(view)
    QUILL_DIFF(viewParams)
    return out;
}

// Members such as items and actions are compared whole, so a change inside one yields just its
// name.
inline QStringList differingFields(const pdf_field_prop_t& a, const pdf_field_prop_t& b)
{
    QStringList out;
    QUILL_DIFF(rect) QUILL_DIFF(subtype) QUILL_DIFF(author) QUILL_DIFF(name) QUILL_DIFF(caption)
    QUILL_DIFF(tooltip) QUILL_DIFF(rolloverCaption) QUILL_DIFF(downCaption) QUILL_DIFF(fileName)
    QUILL_DIFF(blendMode) QUILL_DIFF(creationDate) QUILL_DIFF(items) QUILL_DIFF(exportValues)
    QUILL_DIFF(checkChar) QUILL_DIFF(actions) QUILL_DIFF(fillColor) QUILL_DIFF(borderColor) QUILL_DIFF(kind)
    QUILL_DIFF(borderStyle) QUILL_DIFF(borderWidth) QUILL_DIFF(visible) QUILL_DIFF(printable) QUILL_DIFF(locked)
    QUILL_DIFF(checked) QUILL_DIFF(annotFlags) QUILL_DIFF(fieldFlags) QUILL_DIFF(rotation)
    QUILL_DIFF(linkBorderWidth) QUILL_DIFF(maxLength) QUILL_DIFF(value) QUILL_DIFF(exportValue)
    QUILL_DIFF(fontName) QUILL_DIFF(fontSize) QUILL_DIFF(textColor) QUILL_DIFF(highlightMode)
    QUILL_DIFF(alignment) QUILL_DIFF(opacity) QUILL_DIFF(selectedIndex) QUILL_DIFF(fileData)
    return out;
}

inline QStringList differingFields(const pdf_bookmarks& a, const pdf_bookmarks& b)
{
    QStringList out;
    QUILL_DIFF(level) QUILL_DIFF(flag) QUILL_DIFF(title) QUILL_DIFF(red) QUILL_DIFF(green) QUILL_DIFF(blue)
    QUILL_DIFF(page) QUILL_DIFF(style) QUILL_DIFF(open) QUILL_DIFF(actions)
    return out;
}

#undef QUILL_DIFF
