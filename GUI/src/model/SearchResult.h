#pragma once
// One hit of a text search: one place in a text object of a page where the
// needle stands (an object holding it twice gives two hits). A plain value
// record.

#include <QList>
#include <QMetaType>
#include <QString>

struct search_st_t {
    int page = 0;      // the page's index in the document
    QString text;      // the object's whole text, as it stands
    int shapeNo = 0;   // the object's index in the page's list
    int position = -1; // where the needle starts in text; -1: its first place
};

Q_DECLARE_METATYPE(search_st_t)
