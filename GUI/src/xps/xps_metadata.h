#pragma once
// What an XPS package says about itself besides its pages: the core
// properties (title, author and the like), the link targets of the first
// fixed document and the outline of its document structure.

#include "xps_package.h"

#include <QList>
#include <QMap>
#include <QString>

inline constexpr char kXpsCorePropertiesType[] =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr char kXpsDocumentStructureType[] =
    "http://schemas.microsoft.com/xps/2005/06/documentstructure";

struct XpsCoreProperties {
    QString title, subject, description, author, keywords, category;
};

// The core properties named by the package relationships: each field is the
// text between the first opening tag and the first closing tag after it,
// with the predefined and numeric entities decoded. Fields not found stay
// empty.
XpsCoreProperties xps_read_core_properties(XpsContext* ctx);

// Link-target name -> 1-based page number, from the first fixed document.
QMap<QString, int> xps_read_link_targets(XpsContext* ctx, XpsDocument* doc);

struct XpsOutlineEntry {
    int level;      // OutlineLevel - 1; -1 when missing or not a number
    QString title;
    int page;       // 1-based; 0 when the target is no known link target
};

// The outline entries of the first fixed document's structure part, in
// document order.
QList<XpsOutlineEntry> xps_read_outline(XpsContext* ctx, XpsDocument* doc, const QMap<QString, int>& targets);
