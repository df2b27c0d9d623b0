// The document structure: the page tree walked once when the document is
// read (boxes and rotation with inheritance), and the page, catalog and
// information lookups the document loader asks for afterwards.
//
// Page trees come from files: /Kids and /Parent links may loop, and trees
// may be deep or huge. Every walk carries a depth and the object numbers it
// has met, and stops at the bounds of input_bounds.h.

#include "PdfParser.h"

#include "PdfInfo.h"
#include "XmpInfo.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

void logWithNumber(const char* text, std::int64_t n)
{
    pdfLog((QByteArray(text) + QByteArray::number(qint64(n))).constData());
}

PdfDictionary* asDict(PdfObject* obj)
{
    return obj && obj->GetTag() == PdfTypeDictionary ? static_cast<PdfDictionary*>(obj) : nullptr;
}

bool allZero(const float box[4])
{
    return box[0] == 0 && box[1] == 0 && box[2] == 0 && box[3] == 0;
}

} // namespace

// Walks from `node` up its /Parent chain, calling visit(dict, loaded) for
// each node until it returns true; `loaded` tells that the walk loaded that
// node for itself (it is destroyed after its visit, so visit must take out
// whatever it keeps). A loop or a chain deeper than the page-tree bound ends
// the walk.
static void walkParents(PdfParser* parser, PdfObject* node,
                        const std::function<bool(PdfDictionary*, bool loaded)>& visit)
{
    QSet<int> seen;
    if (node && node->GetObjectNumber() >= 0) seen.insert(node->GetObjectNumber());
    PdfObject* current = node;
    bool loaded = false;
    for (int depth = 0; current; ++depth) {
        PdfDictionary* dict = asDict(current);
        PdfObject* next = nullptr;
        bool nextLoaded = false;
        if (dict && !visit(dict, loaded)) {
            PdfObject* parentValue = dict->Get("Parent");
            const int number = parentValue && parentValue->IsReference() ? parentValue->GetObjectNumber() : -1;
            if (!parentValue) {
                // the top of the tree
            } else if (number >= 0 && seen.contains(number)) {
                pdfLog("PdfParser::GetPageAttributes: /Parent chain loops.");
            } else if (depth + 1 >= bounds::kMaxPageTreeDepth) {
                pdfLog("PdfParser::GetPageAttributes: /Parent chain too deep.");
            } else if (number >= 0) {
                seen.insert(number);
                next = parser->ResolveLink(parentValue);
                nextLoaded = next != nullptr;
            } else if (!loaded) {
                // A direct /Parent (not valid PDF) lives inside `current`,
                // which stays alive: follow it.
                next = parentValue;
            }
        }
        if (loaded) delete current;
        current = next;
        loaded = nextLoaded;
    }
}

void PdfParser::GetInheritedBox(const char* key, PdfObject* node, float out[4])
{
    std::fill(out, out + 4, 0.0f);
    walkParents(this, node, [&](PdfDictionary* dict, bool) {
        PdfObject* value = dict->Get(key);
        if (!value) return false;
        // A box given by reference is followed.
        PdfObject* resolved = Resolve(value);
        pdfReadRect(resolved, out);
        pdfReleaseResolved(resolved, value);
        return true;
    });
}

int PdfParser::GetInheritedInt(const char* key, PdfObject* node)
{
    int result = 0;
    walkParents(this, node, [&](PdfDictionary* dict, bool) {
        PdfObject* value = dict->Get(key);
        if (!value) return false;
        PdfObject* resolved = Resolve(value);
        result = resolved && resolved->IsNumber() ? pdfTruncToInt(PdfObject::GetReal(resolved)) : 0;
        pdfReleaseResolved(resolved, value);
        return true;
    });
    return result;
}

PdfParser::PageAttributes PdfParser::GetPageAttributes(PdfObject* node)
{
    PageAttributes a;
    GetInheritedBox("MediaBox", node, a.mediaBox);
    GetInheritedBox("CropBox", node, a.cropBox);
    a.rotation = GetInheritedInt("Rotate", node);
    return a;
}

PdfParser::PageAttributes PdfParser::NodeAttributes(PdfDictionary* node, const PageAttributes& inherited)
{
    PageAttributes a = inherited;
    auto own = [&](const char* key, float out[4]) {
        PdfObject* value = node->Get(key);
        if (!value) return;
        PdfObject* resolved = Resolve(value);
        pdfReadRect(resolved, out);
        pdfReleaseResolved(resolved, value);
    };
    own("MediaBox", a.mediaBox);
    own("CropBox", a.cropBox);
    if (PdfObject* value = node->Get("Rotate")) {
        PdfObject* resolved = Resolve(value);
        a.rotation = resolved && resolved->IsNumber() ? pdfTruncToInt(PdfObject::GetReal(resolved)) : 0;
        pdfReleaseResolved(resolved, value);
    }
    return a;
}

bool PdfParser::ParsePageTree(PdfObject* node, const PageAttributes& inherited, int depth)
{
    PdfDictionary* dict = asDict(node);
    PdfObject* kidsValue = dict ? dict->Get("Kids") : nullptr;
    PdfObject* kids = ResolveLink(kidsValue);
    if (!PdfObject::IsArray(kids)) {
        pdfReleaseResolved(kids, kidsValue);
        // An inner node without /Kids holds no pages: it is skipped and its
        // siblings still count. Only a root without them leaves no tree.
        if (depth > 1) {
            pdfLog("PdfParser::ParsePageTree: /Pages node without /Kids skipped");
            return true;
        }
        pdfLog("PdfParser::ParsePageTree: Cannot find /Kids in current /Page-Dictionary");
        return false;
    }
    PdfArray* array = static_cast<PdfArray*>(kids);
    bool failed = false;
    for (int i = 0; i < array->GetSize() && !m_pageLimitReached; ++i) {
        PdfObject* element = array->At(i);
        if (!element) continue;
        if (element->IsReference()) {
            const int number = element->GetObjectNumber();
            if (m_pageTreeSeen.contains(number)) {
                if (!m_pageTreeLoopLogged)
                    logWithNumber("PdfParser::ParsePageTree: Page tree meets object again: ", number);
                m_pageTreeLoopLogged = true;
                continue;
            }
            m_pageTreeSeen.insert(number);
        }
        PdfObject* kid = ResolveLink(element);
        PdfDictionary* kidDict = asDict(kid);
        if (!kidDict) {
            pdfReleaseResolved(kid, element);
            continue;
        }
        if (kidDict->GetName("Type") == QLatin1String("Pages")) {
            if (depth + 1 > bounds::kMaxPageTreeDepth) {
                pdfLog("PdfParser::ParsePageTree: Page tree too deep.");
                failed = true;
            } else if (!failed) {
                // The kid's own entries, else what its ancestors handed down:
                // walking each node's /Parent chain again would cost the
                // square of the depth.
                const PageAttributes own = NodeAttributes(kidDict, inherited);
                if (!ParsePageTree(kid, own, depth + 1)) failed = true;
            }
            pdfReleaseResolved(kid, element);
            continue;
        }
        if (m_pages.size() >= bounds::kMaxPages) {
            pdfLog("PdfParser::ParsePageTree: Too many pages; the rest are left out.");
            m_pageLimitReached = true;
            pdfReleaseResolved(kid, element);
            break;
        }
        // A page written directly inside /Kids is taken out of the array so
        // that the page entry alone owns it.
        if (kid == element) kid = array->Take(i);
        AddPage(kid, inherited);
    }
    pdfReleaseResolved(kids, kidsValue);
    return !failed;
}

void PdfParser::AddPage(PdfObject* page, const PageAttributes& inherited)
{
    PdfDictionary* dict = static_cast<PdfDictionary*>(page);

    // A /Rotate on the page wins, 0 included; without one it is inherited.
    int rotation = inherited.rotation;
    PdfObject* rotateValue = dict->Get("Rotate");
    PdfObject* rotate = Resolve(rotateValue);
    if (rotate && rotate->IsNumber()) rotation = pdfTruncToInt(PdfObject::GetReal(rotate));
    pdfReleaseResolved(rotate, rotateValue);

    auto ownBox = [&](const char* key, const float fallback[4], float out[4]) {
        PdfObject* value = dict->Get(key);
        PdfObject* resolved = Resolve(value);
        pdfReadRect(resolved, out);
        pdfReleaseResolved(resolved, value);
        if (allZero(out)) std::copy(fallback, fallback + 4, out);
    };
    float mediaBox[4], cropBox[4];
    ownBox("MediaBox", inherited.mediaBox, mediaBox);
    ownBox("CropBox", inherited.cropBox, cropBox);

    page->SetCallerOwned(false);
    m_pages.append(new PdfPageEntry(page, mediaBox, cropBox, rotation));
}

void PdfParser::GetPageMediaBox(int i, float box[4]) const
{
    std::copy(m_pages[i]->mediaBox, m_pages[i]->mediaBox + 4, box);
}

void PdfParser::GetPageCropBox(int i, float box[4]) const
{
    std::copy(m_pages[i]->cropBox, m_pages[i]->cropBox + 4, box);
}

int PdfParser::FindPageIndex(int objectNumber) const
{
    if (m_pageIndexSize != m_pages.size()) {
        m_pageIndex.clear();
        m_pageIndex.reserve(m_pages.size());
        // From the last page down, so that the first page of a number wins.
        for (qsizetype i = m_pages.size(); i >= 1; --i)
            m_pageIndex.insert(m_pages[i - 1]->objectNumber, int(i));
        m_pageIndexSize = m_pages.size();
    }
    return m_pageIndex.value(objectNumber, -1);
}

void PdfParser::GetPageContents(int i, QList<PdfObject*>& list)
{
    if (i < 0 || i >= m_pages.size()) return;
    PdfObject* contents = asDict(m_pages[i]->page) ? asDict(m_pages[i]->page)->Get("Contents") : nullptr;
    QSet<int> arraysSeen;

    // A reference is loaded: an array is walked, anything else appended. A
    // direct array is walked; other direct values add nothing.
    std::function<void(PdfObject*, int)> collect = [&](PdfObject* value, int depth) {
        if (!value) return;
        if (PdfObject::IsArray(value)) {
            for (int k = 0; k < PdfObject::GetArraySize(value); ++k) {
                PdfObject* item = PdfObject::GetArrayItem(value, k);
                if (item && item->IsReference()) collect(item, depth + 1);
            }
            return;
        }
        if (!value->IsReference()) return;
        if (depth > bounds::kMaxTreeDepth) {
            pdfLog("PdfParser::GetPageContents: /Contents nested too deeply.");
            return;
        }
        const int number = value->GetObjectNumber();
        PdfObject* loaded = Resolve(value);
        if (!loaded) return;
        if (PdfObject::IsArray(loaded)) {
            if (!arraysSeen.contains(number)) {
                arraysSeen.insert(number);
                collect(loaded, depth + 1);
            }
            delete loaded;
            return;
        }
        list.append(loaded);
    };
    collect(contents, 0);
}

PdfObject* PdfParser::GetPageResources(int i)
{
    if (i < 0 || i >= m_pages.size()) return nullptr;
    PdfObject* result = nullptr;
    walkParents(this, m_pages[i]->page, [&](PdfDictionary* dict, bool loaded) {
        PdfObject* value = dict->Get("Resources");
        if (!value) return false;
        if (value->IsReference()) {
            result = Resolve(value);
        } else if (loaded) {
            // Found inside an ancestor loaded for this walk: hand it over.
            result = dict->Take(QStringLiteral("Resources"));
            result->SetCallerOwned(true);
        } else {
            result = value;
        }
        return true;
    });
    return result;
}

PdfObject* PdfParser::GetPageAnnots(int i)
{
    if (i < 0 || i >= m_pages.size()) return nullptr;
    PdfDictionary* page = asDict(m_pages[i]->page);
    return page ? Resolve(page->Get("Annots")) : nullptr;
}

PdfObject* PdfParser::CatalogEntry(const char* key)
{
    PdfDictionary* catalog = asDict(m_catalog);
    return catalog ? Resolve(catalog->Get(key)) : nullptr;
}

QString PdfParser::GetPageMode()
{
    PdfDictionary* catalog = asDict(m_catalog);
    PdfObject* value = catalog ? catalog->Get("PageMode") : nullptr;
    PdfObject* resolved = Resolve(value);
    const QString mode = resolved && resolved->GetTag() == PdfTypeName ? PdfObject::GetText(resolved) : QString();
    pdfReleaseResolved(resolved, value);
    return mode.isNull() ? QStringLiteral("") : mode;
}

PdfObject* PdfParser::GetNames() { return CatalogEntry("Names"); }
PdfObject* PdfParser::GetOpenAction() { return CatalogEntry("OpenAction"); }
PdfObject* PdfParser::GetAcroForm() { return CatalogEntry("AcroForm"); }
PdfObject* PdfParser::GetOutlines() { return CatalogEntry("Outlines"); }
PdfObject* PdfParser::GetPageLabels() { return CatalogEntry("PageLabels"); }
PdfObject* PdfParser::GetMetadata() { return CatalogEntry("Metadata"); }

PdfObject* PdfParser::GetDests()
{
    PdfDictionary* catalog = asDict(m_catalog);
    if (!catalog) return nullptr;
    PdfObject* namesValue = catalog->Get("Names");
    if (!namesValue) return CatalogEntry("Dests");
    PdfObject* names = Resolve(namesValue);
    PdfDictionary* namesDict = asDict(names);
    PdfObject* result = nullptr;
    PdfObject* dests = namesDict ? namesDict->Get("Dests") : nullptr;
    if (dests && dests->IsReference()) {
        result = Resolve(dests);
    } else if (dests && names != namesValue) {
        // Direct inside a /Names loaded for this call: hand it over.
        result = namesDict->Take(QStringLiteral("Dests"));
        result->SetCallerOwned(true);
    } else {
        result = dests;
    }
    pdfReleaseResolved(names, namesValue);
    return result;
}

bool PdfParser::ReadInfo(PdfInfo& info)
{
    const bool fromInfo = ReadInfoDictionary(info);
    // What the dictionary lacks, the metadata packet may tell.
    PdfObject* metadataValue = asDict(m_catalog) ? asDict(m_catalog)->Get("Metadata") : nullptr;
    PdfObject* metadata = Resolve(metadataValue);
    bool fromXmp = false;
    if (metadata && metadata->GetTag() == PdfTypeStream) {
        QByteArray packet;
        static_cast<PdfStream*>(metadata)->GetData(packet);
        if (!packet.isEmpty() && packet.size() <= bounds::kMaxKeptXmpBytes) {
            fillMissingInfo(info, xmpDocumentInfo(packet));
            fromXmp = true;
        }
    }
    pdfReleaseResolved(metadata, metadataValue);
    return fromInfo || fromXmp;
}

bool PdfParser::ReadInfoDictionary(PdfInfo& info)
{
    PdfObject* infoValue = m_trailer ? m_trailer->Get("Info") : nullptr;
    PdfObject* resolved = Resolve(infoValue);
    PdfDictionary* dict = asDict(resolved);
    if (!dict) {
        pdfReleaseResolved(resolved, infoValue);
        return false;
    }
    struct Field {
        const char* key;
        void (PdfInfo::*set)(const QString&);
    };
    static const Field fields[] = {
        {"Title", &PdfInfo::setTitle},       {"Author", &PdfInfo::setAuthor},
        {"Subject", &PdfInfo::setSubject},   {"Keywords", &PdfInfo::setKeywords},
        {"Creator", &PdfInfo::setCreator},   {"Producer", &PdfInfo::setProducer},
        {"CreationDate", &PdfInfo::setCreationDate}, {"ModDate", &PdfInfo::setModDate},
    };
    for (const Field& f : fields) {
        PdfObject* value = dict->Get(f.key);
        PdfObject* v = Resolve(value);
        if (v && v->IsString()) (info.*f.set)(static_cast<PdfString*>(v)->GetText());
        pdfReleaseResolved(v, value);
    }
    pdfReleaseResolved(resolved, infoValue);
    return true;
}
