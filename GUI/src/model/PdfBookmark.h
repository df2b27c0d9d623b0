#pragma once
// Bookmarks (outline entries) as the bookmark panel keeps them, and the flat
// outline list it builds for the writers. Plain value records: copy and
// assignment copy every field. GUI thread only.

#include "PdfAction.h"

#include <QMetaType>
#include <QString>
#include <QVector>

struct pdf_bookmarks {
    // Depth in the outline, 0 for a top-level entry; -1 while not known (the
    // panel fills it in from its tree when it builds the outline list).
    qint32 level = 0;
    bool flag = false;
    QString title;
    qint32 red = 0, green = 0, blue = 0;   // text colour, 0 to 255 each
    // Page, counted from 1, a click on the entry shows; -1 for none. It
    // follows the entry's GoTo actions.
    qint32 page = 0;
    // Outline item flags: 1 italic, 2 bold, 3 both.
    qint32 style = 0;
    // The entry shows its children when the outline is first shown (a
    // positive or missing /Count); false for a closed entry.
    bool open = true;
    QVector<pdf_action_t> actions;

    friend bool operator==(const pdf_bookmarks&, const pdf_bookmarks&) = default;
};

Q_DECLARE_METATYPE(pdf_bookmarks)

// One entry of the outline list: every bookmark of the tree in pre-order,
// positions counted from 0.
struct pdf_outline_item_t {
    QString text;               // the entry's title, as the writers write it
    qint32 firstChild = -1;     // own position + 1 when it has children, else -1
    qint32 nextSibling = -1;    // next entry with the same parent, -1 for the last
    pdf_bookmarks bookmark;     // with its level filled in
    qint32 childCount = 0;
    bool written = false;       // set by the PDF writer once the entry is written
    qint32 objectNumber = -1;   // given by the PDF writer
};

// One step of rebuilding a loaded outline in reading order: with mode 1 the
// entry becomes the last child of row `reference`, with mode 0 the last
// child of that row's parent; reference -1 (or, for mode 0, a top-level
// reference row) makes it a top-level entry.
struct OutlineRow {
    qint32 mode = 1;
    qint32 reference = -1;
    pdf_bookmarks bookmark;
};
