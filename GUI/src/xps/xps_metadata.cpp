/*
 * Reads what the package says about itself: its core properties, link targets and outline. Each
 * reader parses the relationship or document parts it needs into trees held by PartTree and copies
 * what it finds into Qt values, so results outlive the trees. The outline reader looks its pages
 * up in the map made by the link-target reader, which therefore has to run first; both take the
 * first fixed document alone. A part that is missing or cannot be parsed gives an empty result,
 * not an error.
 */
#include "xps_metadata.h"

#include "xml.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

namespace {

// The parsed tree of a part, released when the holder goes.
struct PartTree {
    xml_node* root = nullptr;
    // An empty part leaves root null, which the readers test for. The bytes are gone when the
    // constructor returns, so the tree must not depend on them.
    PartTree(XpsContext* ctx, const QByteArray& name)
    {
        const QByteArray data = xps_read_part_bytes(ctx, name.constData());
        if (!data.isEmpty())
            root = xml_parse(data.constData(), data.size());
    }
    ~PartTree() { xml_node_release(root); }
    PartTree(const PartTree&) = delete;
    PartTree& operator=(const PartTree&) = delete;
};

// A null node is no match, so a root that failed to parse or an absent first child can be passed
// unchecked.
bool named(const xml_node* node, const char* name)
{
    return node && std::strcmp(node->name, name) == 0;
}

// The text between the first `<tag>` and the first `</tag>` after it.
void takeElementText(const QByteArray& bytes, const char* tag, QString* field)
{
    const QByteArray open = QByteArray("<") + tag + ">";
    const QByteArray close = QByteArray("</") + tag + ">";
    const qsizetype start = bytes.indexOf(open);
    if (start < 0)
        return;
    const qsizetype from = start + open.size();
    const qsizetype end = bytes.indexOf(close, from);
    if (end < 0)
        return;
    char* text = xml_decode_entities(bytes.constData() + from, end - from);
    if (!text)
        return;
    *field = QString::fromUtf8(text);
    std::free(text);
}

int readLevel(const char* text)
{
    if (!text)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text)
        return -1;
    // strtol saturates on overflow, so the upper bound rejects such values too and keeps the cast
    // in range. "1" gives 0 and "4" gives 3, while "0" passes this check and still comes out as
    // -1.
    if (value < 0 || value > 1000000)
        return -1;
    return int(value) - 1;
}

} // namespace

XpsCoreProperties xps_read_core_properties(XpsContext* ctx)
{
    XpsCoreProperties props;
    PartTree rels(ctx, "/_rels/.rels");
    if (!named(rels.root, "Relationships"))
        return props;
    for (const xml_node* n = rels.root->down; n; n = n->next) {
        const char* type = xml_attribute_get(n, "Type");
        if (!type || std::strcmp(type, kXpsCorePropertiesType) != 0)
            continue;
        // These relationships belong to the package root, so a relative Target such as
        // docProps/core.xml can be used as an entry name without resolving it.
        const char* target = xml_attribute_get(n, "Target");
        const QByteArray bytes = target ? xps_read_part_bytes(ctx, target) : QByteArray();
        if (bytes.isEmpty())
            break;
        takeElementText(bytes, "dc:title", &props.title);
        takeElementText(bytes, "dc:subject", &props.subject);
        takeElementText(bytes, "dc:description", &props.description);
        takeElementText(bytes, "dc:creator", &props.author);
        takeElementText(bytes, "keywords", &props.keywords);
        takeElementText(bytes, "category", &props.category);
    }
    return props;
}

QMap<QString, int> xps_read_link_targets(XpsContext* ctx, XpsDocument* doc)
{
    QMap<QString, int> targets;
    if (!doc || doc->fixed_documents.empty())
        return targets;
    PartTree fdoc(ctx, QByteArray::fromStdString(doc->fixed_documents.front()));
    if (!fdoc.root)
        return targets;
    int count = 0;
    for (const xml_node* n = fdoc.root->down; n; n = n->next) {
        if (!named(n, "PageContent"))
            continue;
        // Counted before link targets are looked for, so pages without them still take a number:
        // targets in the third PageContent map to 3 even when the first two have none.
        ++count;
        if (!named(n->down, "PageContent.LinkTargets"))
            continue;
        for (const xml_node* t = n->down->down; t; t = t->next) {
            if (!named(t, "LinkTarget"))
                continue;
            // A name used twice keeps the later page, since insert replaces.
            if (const char* name = xml_attribute_get(t, "Name"))
                targets.insert(QString::fromUtf8(name), count);
        }
    }
    return targets;
}

QList<XpsOutlineEntry> xps_read_outline(XpsContext* ctx, XpsDocument* doc, const QMap<QString, int>& targets)
{
    QList<XpsOutlineEntry> outline;
    if (!doc || doc->fixed_documents.empty())
        return outline;
    // "/Documents/1/FixedDocument.fdoc" -> "Documents/1/_rels/FixedDocument.fdoc.rels"
    QByteArray name = QByteArray::fromStdString(doc->fixed_documents.front());
    if (name.startsWith('/'))
        name.remove(0, 1);
    const qsizetype slash = name.lastIndexOf('/');
    // Without a slash the index is -1, so left(0) is empty and mid(0) is the whole name: a.fdoc
    // gives _rels/a.fdoc.rels.
    const QByteArray relsName = name.left(slash + 1) + "_rels/" + name.mid(slash + 1) + ".rels";
    PartTree rels(ctx, relsName);
    if (!named(rels.root, "Relationships"))
        return outline;
    // Points into the rels tree, which has to stay alive until the structure part has been read.
    const char* target = nullptr;
    for (const xml_node* n = rels.root->down; n && !target; n = n->next) {
        const char* type = xml_attribute_get(n, "Type");
        if (type && std::strcmp(type, kXpsDocumentStructureType) == 0)
            target = xml_attribute_get(n, "Target");
    }
    if (!target)
        return outline;
    PartTree structure(ctx, target);
    if (!structure.root)
        return outline;

    const xml_node* n = structure.root->down;
    while (n && !named(n, "DocumentStructure.Outline"))
        n = n->down;
    // Entries are taken and passed by their next sibling; any other element
    // is entered through its first child.
    while (n) {
        if (named(n, "OutlineEntry")) {
            XpsOutlineEntry entry;
            entry.level = readLevel(xml_attribute_get(n, "OutlineLevel"));
            const char* description = xml_attribute_get(n, "Description");
            entry.title = description ? QString::fromUtf8(description) : QString();
            QString link = QString::fromUtf8(xml_attribute_get(n, "OutlineTarget"));
            // Only the fragment names a link target: ../FixedDocument.fdoc#Intro is looked up as
            // Intro, and a value without # is looked up whole.
            const qsizetype hash = link.indexOf(QLatin1Char('#'));
            if (hash >= 0)
                link = link.mid(hash + 1);
            entry.page = targets.value(link, 0);
            outline.append(entry);
            n = n->next;
        } else {
            n = n->down;
        }
    }
    return outline;
}
