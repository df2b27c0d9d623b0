// The document outline (bookmarks) and the document's embedded files.
#include "QPDFWriter.h"

#include "NumberFormat.h"

#include <QtDebug>

#include <algorithm>

namespace {

// Where an outline entry stands in the tree the list describes.
struct OutlineLinks {
    int parent = -1;        // list position, -1 for a top-level entry
    int prev = -1;
    int last = -1;          // last child
    int descendants = 0;
    // Entries shown below this one while it is open: each child, and what
    // an open child shows below itself.
    int visible = 0;
    bool reachable = false;
};

// The tree from entry 0 through firstChild and nextSibling. An entry met a
// second time (a link back) or a position outside the list ends its chain,
// so every entry is placed once. Returns the last top-level entry.
int outlineLinks(const QVector<pdf_outline_item_t>& items, QVector<OutlineLinks>& links)
{
    const int n = int(items.size());
    links = QVector<OutlineLinks>(n);
    if (n == 0)
        return -1;
    int rootLast = -1;
    QVector<int> order;   // discovery order: a parent before its children
    QVector<QPair<int, int>> chains{{0, -1}};  // first entry of a chain, its parent
    while (!chains.isEmpty()) {
        const auto [first, parent] = chains.takeLast();
        int prev = -1;
        for (int i = first; i >= 0 && i < n && !links[i].reachable; i = items[i].nextSibling) {
            links[i].reachable = true;
            links[i].parent = parent;
            links[i].prev = prev;
            order.append(i);
            prev = i;
            const int child = items[i].firstChild;
            if (child >= 0 && child < n && !links[child].reachable)
                chains.append({child, i});
        }
        if (parent >= 0)
            links[parent].last = prev;
        else
            rootLast = prev;
    }
    for (qsizetype k = order.size() - 1; k >= 0; --k) {
        const int i = order[k];
        if (links[i].parent >= 0) {
            links[links[i].parent].descendants += links[i].descendants + 1;
            links[links[i].parent].visible += 1 + (items[i].bookmark.open ? links[i].visible : 0);
        }
    }
    return rootLast;
}

bool linked(const QVector<OutlineLinks>& links, int i)
{
    return i >= 0 && i < links.size() && links[i].reachable;
}

int numberOf(QPDFWriter& w, pdf_outline_item_t& item)
{
    if (item.objectNumber < 0)
        item.objectNumber = w.reserveObjectNumber();
    return item.objectNumber;
}

void writeItem(QPDFWriter& w, QVector<pdf_outline_item_t>& items, int i, const QVector<OutlineLinks>& links,
               int rootObject)
{
    pdf_outline_item_t& item = items[i];
    const OutlineLinks& l = links[i];
    // The actions come before the entry's own object.
    QString entries;
    w.writeActions(entries, item.bookmark.actions);
    const int n = numberOf(w, item);
    w.addXrefEntry(n, true);
    w.writeBytes("<</Title ");
    w.writeString(item.text, n);
    w.writeBytes(entries.toLatin1());
    w.xprintf("/Parent %d 0 R", l.parent >= 0 ? numberOf(w, items[l.parent]) : rootObject);
    if (linked(links, l.prev))
        w.xprintf(" /Prev %d 0 R", numberOf(w, items[l.prev]));
    const int next = item.nextSibling;
    if (linked(links, next) && links[next].prev == i)
        w.xprintf(" /Next %d 0 R", numberOf(w, items[next]));
    const int child = item.firstChild;
    if (linked(links, child) && links[child].parent == i && linked(links, l.last)) {
        w.xprintf(" /First %d 0 R", numberOf(w, items[child]));
        w.xprintf(" /Last %d 0 R", numberOf(w, items[l.last]));
        // An open entry counts the entries it shows; a closed one the
        // entries it would show, negated.
        w.xprintf(" /Count %d", item.bookmark.open ? l.visible : -l.visible);
    }
    item.written = true;
    const pdf_bookmarks& b = item.bookmark;
    w.xprintf("/F %d /C[", b.style);
    w.writeBytes(" " + colourFraction(b.red) + " " + colourFraction(b.green) + " " + colourFraction(b.blue)
                 + " ] >>\nendobj\n");
}

} // namespace

void QPDFWriter::writeOutlines(QVector<pdf_outline_item_t>& items)
{
    if (!hasOutlines)
        return;
    QVector<OutlineLinks> links;
    const int rootLast = outlineLinks(items, links);
    addXrefEntry(outlinesObject, true);
    if (items.isEmpty() || rootLast < 0) {
        writeBytes("<</Type/Outlines /Count 0>> \nendobj\n");
        return;
    }
    for (pdf_outline_item_t& item : items) {
        item.objectNumber = -1;
        item.written = false;
    }
    // The entries shown with the outline first opened: the top-level ones
    // and what the open ones show.
    int visible = 0;
    for (int i = 0; i < links.size(); ++i)
        if (links[i].reachable && links[i].parent < 0)
            visible += 1 + (items[i].bookmark.open ? links[i].visible : 0);
    const int first = numberOf(*this, items[0]);
    const int last = numberOf(*this, items[rootLast]);
    xprintf("<</Type/Outlines /First %d 0 R /Last %d 0 R /Count %d >> \nendobj\n", first, last, visible);
    int skipped = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (!links[i].reachable) {
            ++skipped;
            continue;
        }
        if (!items[i].written)
            writeItem(*this, items, i, links, outlinesObject);
    }
    if (skipped)
        qWarning("QPDFWriter::writeOutlines: %d entries are not linked into the tree; left out", skipped);
}

void QPDFWriter::writeOutlineItem(QVector<pdf_outline_item_t>& items, int index)
{
    QVector<OutlineLinks> links;
    outlineLinks(items, links);
    if (!linked(links, index) || items[index].written)
        return;
    writeItem(*this, items, index, links, outlinesObject);
}

void QPDFWriter::writeEmbeddedFiles(QVector<AttachmentRecord>& records)
{
    if (!hasEmbeddedFiles) {
        qWarning("QPDFWriter::writeEmbeddedFiles: the file was begun without embedded files; none written");
        return;
    }
    QVector<QPair<QByteArray, int>> names;   // key, file dictionary
    const int count = int(records.size());
    const QVector<QByteArray> keys = embeddedFileKeys(records);
    for (int p = 1; p <= count; ++p) {
        AttachmentRecord& r = records[p - 1];
        if (!r.isEmbeddedFile)
            continue;
        // A file the user left as it was goes as the file held it: its
        // dictionary's entries and its stream with /Params and /Subtype.
        // One the catalog's associated files name goes as the object they
        // name.
        const AttachmentAsRead* kept = r.asRead.get();
        // A file read from a source file is the object every kept entry
        // naming it names (a page's /AF).
        const bool fromSource = kept && kept->objectNumber > 0 && kept->copied && kept->copied->source;
        const int reserved = fromSource ? claimKeptObject(kept->copied->source.get(), kept->objectNumber)
                                        : reservedFileSpecs.value(p - 1, 0);
        if (kept && kept->copied && kept->fileName == r.fileName && kept->description == r.description
            && kept->data == r.data) {
            if (const int copied = addOriginalDictionary(*kept->copied, reserved); copied > 0) {
                r.fileSpecNumber = copied;
                names.append({keys[p - 1], copied});
                continue;
            }
        }
        const int f = addXrefEntry(reserved > 0 ? reserved : -1, true);
        r.fileSpecNumber = f;
        writeBytes("<<\n/Type /Filespec\n/F ");
        writeDocEncodedString(r.fileName, f);
        writeBytes("\n/UF ");
        writeString(r.fileName, f);
        writeBytes("\n/Desc ");
        writeString(r.description, f);
        const int e = reserveObjectNumber();
        xprintf("\n/EF <</F %d 0 R>>\n>>\nendobj\n", e);
        const int length = reserveObjectNumber();
        const StreamBody body = prepareStreamBody(r.data, e);
        addXrefEntry(e, true);
        xprintf("<<\n/Type /EmbeddedFile\n%s/Length %d 0 R \n>>\nstream\n", body.flate ? "/Filter/FlateDecode\n" : "",
                length);
        writeBytes(body.bytes);
        writeBytes("\nendstream\nendobj\n");
        addXrefEntry(length, true);
        xprintf("%lld\nendobj\n", static_cast<long long>(body.bytes.size()));
        names.append({keys[p - 1], f});
    }
    // A name tree's keys stand in byte order.
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    addXrefEntry(embeddedFilesObject, true);
    writeBytes("<<\n/Names [");
    for (const auto& entry : std::as_const(names)) {
        writeLiteralBytes(entry.first, embeddedFilesObject);
        xprintf(" %d 0 R ", entry.second);
    }
    writeBytes("]\n>>\nendobj\n");
}
