#pragma once
// The records the loader fills from a document's interactive content: action
// lists, bookmarks, attachments (document model), and the loader's own
// destination record.

#include "AttachmentRecord.h"
#include "FieldProperties.h"
#include "NamedDestination.h"
#include "PdfAction.h"
#include "PdfBookmark.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// A destination as the file gives it: page from 1 (-1 none), and its view
// in page units of that page as the file draws it (y down from the top of
// its box, before the page's /Rotate). A page alone, or a fit the reader
// does not know, is an XYZ view of nulls: the page as the viewer shows it.
struct DestinationRecord {
    int page = -1;
    DestinationView view;
};

// A new action record: index -1, page -1, everything else empty or 0.
inline pdf_action_t newActionRecord()
{
    pdf_action_t a;
    a.index = -1;
    a.page = -1;
    a.nextActionObject = -1;
    return a;
}

// A new bookmark record as the loader starts it: level -1, no page.
inline pdf_bookmarks newBookmarkRecord()
{
    pdf_bookmarks b;
    b.level = -1;
    b.page = -1;
    return b;
}
