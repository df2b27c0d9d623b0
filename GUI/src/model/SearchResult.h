#pragma once
// One hit of a text search: the text object of a page that holds the
// needle. A plain value record.

#include <QList>
#include <QMetaType>
#include <QString>

struct search_st_t {
    int page = 0;      // the page's index in the document
    QString text;      // the object's whole text, as it stands
    int shapeNo = 0;   // the object's index in the page's list
};

Q_DECLARE_METATYPE(search_st_t)
