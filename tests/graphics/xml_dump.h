#pragma once
// A one-line text of an XML tree for comparing in tests:
// name[att=value,att=value](child child) sibling ..., attributes in chain
// order (the reverse of the document's).

#include "xml.h"

#include <QByteArray>

inline QByteArray xmlDump(const xml_node* node)
{
    QByteArray out;
    for (; node; node = node->next) {
        if (!out.isEmpty())
            out += ' ';
        out += node->name;
        if (node->atts) {
            out += '[';
            for (const xml_attribute* a = node->atts; a; a = a->next) {
                out += a->name;
                out += '=';
                out += a->value;
                if (a->next)
                    out += ',';
            }
            out += ']';
        }
        if (node->down)
            out += '(' + xmlDump(node->down) + ')';
    }
    return out;
}
