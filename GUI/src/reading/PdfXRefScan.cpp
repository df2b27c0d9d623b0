// Rebuilding the cross-reference table of a damaged file by scanning its
// bytes for "N G obj" headers, and finding its trailer and catalog again.

#include "PdfParser.h"

#include "PdfLog.h"
#include "byte_classes.h"
#include "PdfTokenizer.h"
#include "input_bounds.h"

#include <QByteArray>
#include <QList>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where a keyword may end: white space or a delimiter.
bool endsToken(char c)
{
    return pdfIsWhite(c) || pdfIsDelimiter(c);
}

// Reads the digits ending just before `end` (backwards): their value and
// the position of the first digit; false when there are none or too many.
bool digitsBefore(const QByteArray& bytes, qsizetype end, int maxDigits, std::int64_t* value, qsizetype* start)
{
    qsizetype p = end;
    while (p > 0 && isDigit(bytes[p - 1]) && end - p < maxDigits + 1)
        --p;
    if (p == end || end - p > maxDigits)
        return false;
    std::int64_t v = 0;
    for (qsizetype i = p; i < end; ++i)
        v = v * 10 + (bytes[i] - '0');
    *value = v;
    *start = p;
    return true;
}

// What the bytes right after an object header say it is, before it is
// parsed: only the kinds the rebuild looks for.
bool headLooksLike(const QByteArray& bytes, qsizetype from, const char* typeName)
{
    const QByteArray head = bytes.mid(from, 512);
    const qsizetype end = head.indexOf("endobj");
    const QByteArray within = end >= 0 ? head.left(end) : head;
    const QByteArray name = QByteArray("/") + typeName;
    const qsizetype at = within.indexOf(name);
    if (at < 0)
        return false;
    const qsizetype after = at + name.size();
    return after >= within.size() || endsToken(within[after]);
}

// Objects of object streams looked at for the catalog, newest first.
constexpr qsizetype kCompressedCatalogLooks = 100000;

} // namespace

void PdfParser::ScanObjectHeaders()
{
    if (m_scanDone)
        return;
    m_scanDone = true;
    const std::int64_t size = m_device.Size();
    if (size <= 0)
        return;
    if (size > bounds::kMaxRepairScanBytes) {
        pdfLog("PdfParser: file too large to scan for objects.");
        return;
    }
    const std::int64_t saved = m_device.Pos();
    m_device.Seek(0);
    const QByteArray bytes = m_device.ReadAll();
    m_device.Seek(saved);

    for (qsizetype at = bytes.indexOf("obj"); at >= 0; at = bytes.indexOf("obj", at + 3)) {
        // "obj" as a whole keyword: not "endobj", not "objx".
        const qsizetype after = at + 3;
        if (after < bytes.size() && !endsToken(bytes[after]))
            continue;
        qsizetype p = at;
        if (p == 0 || !pdfIsWhite(bytes[p - 1]))
            continue;
        while (p > 0 && pdfIsWhite(bytes[p - 1]))
            --p;
        std::int64_t generation = 0, number = 0;
        qsizetype genStart = 0, numStart = 0;
        if (!digitsBefore(bytes, p, 5, &generation, &genStart))
            continue;
        p = genStart;
        if (p == 0 || !pdfIsWhite(bytes[p - 1]))
            continue;
        while (p > 0 && pdfIsWhite(bytes[p - 1]))
            --p;
        if (!digitsBefore(bytes, p, 10, &number, &numStart))
            continue;
        if (numStart > 0 && isDigit(bytes[numStart - 1]))
            continue;
        if (number <= 0 || number >= bounds::kMaxXrefEntries || generation > 65535)
            continue;
        // The last definition of a number wins: a later revision appends.
        m_scanned.insert(int(number), ScannedObject{numStart, int(generation)});
        if (headLooksLike(bytes, after, "ObjStm"))
            m_scannedObjectStreams.append(int(number));
        if (headLooksLike(bytes, after, "Page"))
            m_scannedPages.append(ScannedPage{numStart, int(number)});
        if (headLooksLike(bytes, after, "Catalog"))
            m_scannedCatalogs.append(int(number));
        if (headLooksLike(bytes, after, "XRef"))
            m_scannedXRefStreams.append(numStart);
    }
    for (qsizetype at = bytes.indexOf("trailer"); at >= 0; at = bytes.indexOf("trailer", at + 7))
        m_scannedTrailers.append(at + 7);
}

std::int64_t PdfParser::ScannedOffset(int number, int* generation)
{
    ScanObjectHeaders();
    auto it = m_scanned.constFind(number);
    if (it == m_scanned.constEnd())
        return -1;
    if (generation)
        *generation = it->generation;
    return it->offset;
}

bool PdfParser::RebuildXRefByScan()
{
    ScanObjectHeaders();
    if (m_scanned.isEmpty())
        return false;
    // The table and trailer as they were, given back when no catalog is
    // found.
    const PdfXRefTable savedTable = m_xref;
    PdfDictionary* savedTrailer = m_trailer;
    m_trailer = nullptr;
    ClearXRef();
    qDeleteAll(m_objectStreams);
    m_objectStreams.clear();
    int highest = 0;
    for (auto it = m_scanned.constBegin(); it != m_scanned.constEnd(); ++it)
        highest = qMax(highest, it.key());
    m_xref.setDenseLimit(qMax<qsizetype>(m_device.Size(), bounds::kMinDenseXrefEntries));
    m_xref.grow(qsizetype(highest) + 1);
    for (auto it = m_scanned.constBegin(); it != m_scanned.constEnd(); ++it)
        m_xref.setIfEmpty(it.key(), PdfXRefEntry(1, it->offset, it->generation));

    // Objects inside the object streams found on the way: they fill the
    // numbers no plain object holds.
    QList<int> compressed;
    int streams = 0;
    for (int streamNumber : m_scannedObjectStreams) {
        if (++streams > bounds::kMaxRepairObjectStreams)
            break;
        PdfStream* stream = LoadObjectStream(streamNumber);
        if (!stream)
            continue;
        QByteArray data;
        stream->GetData(data);
        const std::int64_t first = pdfTruncToInt64(stream->GetReal("First"));
        const std::int64_t count = pdfTruncToInt64(stream->GetReal("N"));
        if (first <= 0 || first > data.size() || count <= 0 || count > bounds::kMaxObjectStreamObjects)
            continue;
        const QList<QByteArray> fields = data.left(first).simplified().split(' ');
        for (qsizetype k = 0; k < count && 2 * k + 1 < fields.size(); ++k) {
            bool ok = false;
            const int number = fields[2 * k].toInt(&ok);
            if (!ok || number <= 0 || number >= bounds::kMaxXrefEntries || m_scanned.contains(number))
                continue;
            m_xref.grow(qsizetype(number) + 1);
            m_xref.setIfEmpty(number, PdfXRefEntry(2, k, streamNumber));
            compressed.append(number);
        }
    }

    // The trailer: the newest "trailer" dictionary or cross-reference stream
    // whose /Root names a dictionary; else one made around the last object
    // that says it is the catalog.
    auto rootIsCatalog = [this](PdfDictionary* trailer) {
        PdfObject* root = trailer ? trailer->Get("Root") : nullptr;
        if (!root || !root->IsReference())
            return false;
        PdfObject* target = ParseSingleObject(root->GetObjectNumber(), StreamData::DictionaryOnly);
        const bool ok = target && target->GetTag() == PdfTypeDictionary;
        delete target;
        return ok;
    };
    PdfDictionary* found = nullptr;
    PdfDictionary* anyTrailer = nullptr;   // for /Encrypt, /ID and /Info when /Root fails
    for (qsizetype i = m_scannedTrailers.size() - 1; i >= 0 && !found; --i) {
        m_tokenizer->Seek(m_scannedTrailers[i]);
        // Trailer strings are never encrypted: parsed under the encryption
        // dictionary's key, which the decryptor leaves alone.
        PdfObject* obj = nullptr;
        {
            const CurrentObjectGuard keep(this);
            m_currentObject = m_encryptObject;
            obj = ParseObject();
        }
        if (!obj || obj->GetTag() != PdfTypeDictionary) {
            delete obj;
            continue;
        }
        auto* dict = static_cast<PdfDictionary*>(obj);
        if (rootIsCatalog(dict)) {
            found = dict;
        } else if (!anyTrailer) {
            anyTrailer = dict;
        } else {
            delete dict;
        }
    }
    for (qsizetype i = m_scannedXRefStreams.size() - 1; i >= 0 && !found; --i) {
        PdfObject* obj = ParseObjectAt(m_scannedXRefStreams[i]);
        if (obj && obj->GetTag() == PdfTypeStream) {
            PdfDictionary* dict = static_cast<PdfStream*>(obj)->TakeDictionary();
            if (rootIsCatalog(dict))
                found = dict;
            else
                delete dict;
        }
        delete obj;
    }
    // A catalog inside an object stream cannot be seen in the raw bytes:
    // those objects are asked when no plain one says it is the catalog.
    const QList<int> catalogs = !m_scannedCatalogs.isEmpty() ? m_scannedCatalogs
                                : compressed.mid(qMax<qsizetype>(0, compressed.size() - kCompressedCatalogLooks));
    if (!found) {
        for (qsizetype i = catalogs.size() - 1; i >= 0 && !found; --i) {
            const int number = catalogs[i];
            PdfObject* obj = ParseSingleObject(number, StreamData::DictionaryOnly);
            const bool catalog = obj && obj->GetTag() == PdfTypeDictionary
                                 && static_cast<PdfDictionary*>(obj)->GetName("Type") == QLatin1String("Catalog");
            delete obj;
            if (!catalog)
                continue;
            found = new PdfDictionary;
            found->Set(QStringLiteral("Root"), new PdfIndirectReference(number, m_scanned.value(number).generation));
            if (anyTrailer) {
                for (const char* key : {"Encrypt", "ID", "Info"})
                    if (PdfObject* v = anyTrailer->Take(QLatin1String(key)))
                        found->Set(QLatin1String(key), v);
            }
        }
    }
    delete anyTrailer;
    if (!found) {
        pdfLog("PdfParser: scanned the file for objects, but found no catalog.");
        qDeleteAll(m_objectStreams);
        m_objectStreams.clear();
        m_xref = savedTable;
        m_trailer = savedTrailer;
        return false;
    }
    delete savedTrailer;
    m_trailer = found;
    m_rebuilt = true;
    pdfLog((QByteArray("PdfParser: cross-reference table rebuilt from a scan of the file: ")
            + QByteArray::number(qint64(m_scanned.size())) + " objects.").constData());
    return true;
}

PdfObject* PdfParser::ParseObjectOrScanned(int n, std::int64_t offset)
{
    PdfObject* obj = ParseObjectAt(offset);
    if (obj && m_currentObject == n)
        return obj;
    const int foundNumber = m_currentObject;
    const int foundGeneration = m_currentGeneration;
    const std::int64_t at = ScannedOffset(n, nullptr);
    if (at < 0 || at == offset) {
        // Nothing better: what stands at the table's offset, as before.
        m_currentObject = foundNumber;
        m_currentGeneration = foundGeneration;
        return obj;
    }
    if (!m_scanFallbackLogged) {
        m_scanFallbackLogged = true;
        pdfLog((QByteArray("PdfParser: object ") + QByteArray::number(n)
                + " is not at its table offset; objects are taken where a scan of the file finds them.")
                   .constData());
    }
    delete obj;
    return ParseObjectAt(at);
}

bool PdfParser::ReadScannedPages()
{
    ScanObjectHeaders();
    int added = 0;
    for (const ScannedPage& candidate : m_scannedPages) {
        // Only the definition the table kept counts.
        const int number = candidate.number;
        if (m_scanned.value(number).offset != candidate.offset || m_pageTreeSeen.contains(number))
            continue;
        if (m_pages.size() >= bounds::kMaxPages)
            break;
        m_pageTreeSeen.insert(number);
        PdfObject* page = ParseSingleObject(number, StreamData::DictionaryOnly);
        if (!page || page->GetTag() != PdfTypeDictionary
            || static_cast<PdfDictionary*>(page)->GetName("Type") != QLatin1String("Page")) {
            delete page;
            continue;
        }
        AddPage(page, GetPageAttributes(page));
        ++added;
    }
    if (added > 0)
        pdfLog((QByteArray("PdfParser: page tree lost; pages taken from a scan of the file: ")
                + QByteArray::number(added)).constData());
    return added > 0;
}
