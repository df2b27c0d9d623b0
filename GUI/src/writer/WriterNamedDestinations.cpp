// The catalog's /Names /Dests tree: every named destination with its page
// and view. Keys stand in byte order. The names read from the catalog's own
// /Dests (name objects, which links name as such) go back there. Up to kNamesPerNode names make one
// node; more are spread evenly over leaves, and leaves (then their parents)
// over kKidsPerNode kids per node, so that every leaf is as deep as every
// other and a reader finds a name by /Limits without reading the others.

#include "QPDFWriter.h"

#include "NumberFormat.h"
#include "PdfStrings.h"

#include <cmath>

namespace {

constexpr int kNamesPerNode = 64;
constexpr int kKidsPerNode = 32;

// A view number: "null" for none, an integer when it is one.
QByteArray viewNumber(double x)
{
    if (!std::isfinite(x))
        return QByteArrayLiteral("null");
    const double whole = std::round(x);
    if (std::fabs(x - whole) < 1e-6 && std::fabs(whole) < 1e15)
        return QByteArray::number(qint64(whole));
    return fixedSix(x);
}

// `count` items cut, in order, into as few runs of at most perRun as will
// hold them, their sizes differing by one at most: [begin, end) each.
QVector<QPair<int, int>> evenRuns(int count, int perRun)
{
    QVector<QPair<int, int>> runs;
    const int n = (count + perRun - 1) / perRun;
    int at = 0;
    for (int i = 0; i < n; ++i) {
        const int size = count / n + (i < count % n ? 1 : 0);
        runs.append({at, at + size});
        at += size;
    }
    return runs;
}

} // namespace

QByteArray QPDFWriter::destinationViewText(int page, const DestinationView& v)
{
    QByteArray out = " /" + destinationFitName(v.fit);
    const double height = goToPageHeight(page);
    for (int i = 0; i < destinationFitValueCount(v.fit); ++i) {
        const double x = v.values[size_t(i)];
        out += ' ' + viewNumber(std::isfinite(x) && destinationValueIsY(v.fit, i) ? height - x : x);
    }
    return out;
}

void QPDFWriter::writeDestinationArray(const NamedDestinationRow& row)
{
    xprintf("[%d 0 R", pageObjects[row.page - 1]);
    writeBytes(destinationViewText(row.page, row.view));
    writeBytes("]");
}

void QPDFWriter::writeNamedDestinations()
{
    QVector<NamedDestinationRow> rows, catalogRows;
    for (const NamedDestinationRow& row : std::as_const(namedDestinations))
        if (row.page >= 1 && row.page <= pageObjects.size())
            (row.inCatalogDests ? catalogRows : rows).append(row);
    if (catalogDestsObject > 0) {
        addXrefEntry(catalogDestsObject, true);
        writeBytes("<<\n");
        for (const NamedDestinationRow& row : sortedByName(catalogRows)) {
            writeBytes("/" + pdfNameBytes(QString::fromLatin1(row.name)) + " ");
            writeDestinationArray(row);
            writeBytes("\n");
        }
        writeBytes(">>\nendobj\n");
    }
    if (namedDestsObject <= 0)
        return;
    const QVector<NamedDestinationRow> names = sortedByName(rows);

    auto writeLimits = [this](const QByteArray& low, const QByteArray& high, int object) {
        writeBytes("/Limits [");
        writeLiteralBytes(low, object);
        writeBytes(" ");
        writeLiteralBytes(high, object);
        writeBytes("]\n");
    };
    auto writeLeaf = [&](int object, int begin, int end, bool root) {
        addXrefEntry(object, true);
        writeBytes("<<\n");
        if (!root)
            writeLimits(names[begin].name, names[end - 1].name, object);
        writeBytes("/Names [");
        for (int i = begin; i < end; ++i) {
            writeLiteralBytes(names[i].name, object);
            writeBytes(" ");
            writeDestinationArray(names[i]);
            writeBytes("\n");
        }
        writeBytes("]\n>>\nendobj\n");
    };

    const int count = int(names.size());
    if (count <= kNamesPerNode) {
        writeLeaf(namedDestsObject, 0, count, true);
        return;
    }
    // A node of the level being built: its object and its first and last key.
    struct Node {
        int object;
        int begin;
        int end;   // names [begin, end)
    };
    QVector<Node> level;
    for (const auto& run : evenRuns(count, kNamesPerNode)) {
        const int object = reserveObjectNumber();
        writeLeaf(object, run.first, run.second, false);
        level.append({object, run.first, run.second});
    }
    while (level.size() > kKidsPerNode) {
        QVector<Node> up;
        for (const auto& run : evenRuns(int(level.size()), kKidsPerNode)) {
            const int object = addXrefEntry(-1, true);
            const Node node{object, level[run.first].begin, level[run.second - 1].end};
            writeBytes("<<\n");
            writeLimits(names[node.begin].name, names[node.end - 1].name, object);
            writeBytes("/Kids [");
            for (int k = run.first; k < run.second; ++k)
                xprintf("%d 0 R ", level[k].object);
            writeBytes("]\n>>\nendobj\n");
            up.append(node);
        }
        level = up;
    }
    addXrefEntry(namedDestsObject, true);
    writeBytes("<<\n/Kids [");
    for (const Node& node : std::as_const(level))
        xprintf("%d 0 R ", node.object);
    writeBytes("]\n>>\nendobj\n");
}
