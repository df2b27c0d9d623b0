// What the catalog, the information dictionary, the trailer and each page
// dictionary hold that the program does not model, read at open for the
// save to write back as it came (KeptDocument.h).

#include "QPDFParser.h"

#include "DeviceConvert.h"
#include "DocumentModel.h"
#include "HeldObject.h"
#include "OriginalImageRead.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "PdfText.h"
#include "input_bounds.h"

#include <utility>

namespace {

// Catalog entries the save writes from the model, or leaves out: the tagged
// structure (and the claim that the file is tagged) cannot follow content
// that is written anew, nor can signature permissions and attestations.
// The interactive dictionaries are the model's too, and the article threads
// are kept by a record of their own (their beads ring). The name trees the
// model does not hold and the associated files (/AF) are kept entry by
// entry (LoaderKeptNames.cpp). The layers (/OCProperties) are a record of
// their own, within bounds of their own. A portfolio's /Collection names an
// embedded file by its key, which may go with the file: kept apart. The
// version is the higher of the header's and the catalog's, kept apart too.
const char* const kCatalogModelled[] = {
    "Type", "Version", "Pages", "PageLabels", "Metadata", "PageMode", "Outlines", "AcroForm", "Names", "Dests", "AF",
    "OpenAction", "StructTreeRoot", "MarkInfo", "Perms", "Legal", "OCProperties", "Threads", "Collection", nullptr};

// The entries of /Collection the save writes itself: the file shown first.
const char* const kCollectionModelled[] = {"D", nullptr};

// Page entries the save writes from the model, or leaves out: a thumbnail
// of content that may change, the article beads (which name other pages'
// threads) and the links into the structure tree.
const char* const kPageModelled[] = {
    "Type", "Parent", "Contents", "Resources", "MediaBox", "CropBox", "Rotate", "Annots", "TrimBox",
    "BleedBox", "ArtBox", "StructParents", "Thumb", "B", nullptr};

// The information entries the document's properties edit.
const char* const kInfoModelled[] = {"Title", "Author", "Subject", "Keywords", "Creator", "Producer",
                                     "CreationDate", "ModDate", nullptr};

const char* const kPageBoxes[] = {"TrimBox", "BleedBox", "ArtBox"};

// The text a kept record holds: its entries, its objects' and its strings.
qsizetype keptTextSize(const OriginalImage* kept)
{
    if (!kept)
        return 0;
    qsizetype size = kept->dictionary.size();
    for (const CopiedStream& s : kept->streams)
        size += s.entries.size();
    for (const QByteArray& s : kept->strings)
        size += s.size();
    return size;
}

} // namespace

void QPDFParser::readKeptDocument()
{
    if (!m_document)
        return;
    auto kept = std::make_shared<KeptDocument>();
    PdfObject* catalog = m_reader->GetCatalog();
    readEmbeddedFileObjects();
    kept->catalog = keptEntriesOf(m_reader, catalog, kCatalogModelled, &m_embeddedFileObjects);
    kept->layers = keptLayersOf(m_reader, catalog);
    {
        kept->version = m_reader->GetVersion();
        HeldObject version(m_reader, GetDictValue(catalog, "Version"));
        if (version.get() && version.get()->GetTag() == PdfTypeName) {
            const QString named = PdfObject::GetText(version.get());
            if (pdfVersionNumber(named) > pdfVersionNumber(kept->version))
                kept->version = named;
        }
    }
    {
        HeldObject collection(m_reader, GetDictValue(catalog, "Collection"));
        if (collection.isDict()) {
            kept->collection = true;
            kept->collectionEntries = keptEntriesOf(m_reader, collection.get(), kCollectionModelled,
                                                    &m_embeddedFileObjects);
            HeldObject initial(m_reader, collection.entry("D"));
            if (initial.get() && initial.get()->GetTag() == PdfTypeString)
                kept->collectionInitial = static_cast<const PdfString*>(initial.get())->GetBytes();
        }
    }
    if (!kept->layers && GetDictValue(catalog, "OCProperties")) {
        kept->layersLeftOut = true;
        pdfLog("kept dictionary: entry /OCProperties left out; the content of the layers it hides goes with it");
    }
    if (kept->layers) {
        kept->layerGroups = m_optionalContent.listedGroups();
        kept->layerParts = keptLayerPartsOf(m_reader, catalog);
    }
    if (catalog && catalog->GetTag() == PdfTypeDictionary)
        kept->structureDropped = static_cast<PdfDictionary*>(catalog)->Get("StructTreeRoot") != nullptr;
    PdfDictionary* trailer = m_reader->GetTrailer();
    if (trailer) {
        HeldObject info(m_reader, trailer->Get("Info"));
        if (info.isDict())
            kept->info = keptEntriesOf(m_reader, info.get(), kInfoModelled);
        HeldObject id(m_reader, trailer->Get("ID"));
        PdfObject* first = id.get() && id.get()->GetTag() == PdfTypeArray ? PdfObject::GetArrayItem(id.get(), 0)
                                                                         : nullptr;
        // A usable first part: a string of a sensible length.
        if (first && first->GetTag() == PdfTypeString) {
            const QByteArray bytes = static_cast<const PdfString*>(first)->GetBytes();
            if (!bytes.isEmpty() && bytes.size() <= 64)
                kept->firstId = bytes;
        }
    }
    {
        HeldObject metadata(m_reader->GetMetadata());
        if (metadata.get() && metadata.get()->GetTag() == PdfTypeStream) {
            QByteArray packet;
            static_cast<PdfStream*>(metadata.get())->GetData(packet);
            if (packet.size() <= bounds::kMaxKeptXmpBytes)
                kept->xmp = packet;
            else
                pdfLog("metadata packet too large to keep: made anew");
        }
    }
    readKeptNames(*kept);
    keepOpenAction(*kept, catalog);
    kept->form = readFormTree();
    readKeptThreads(*kept);
    m_document->setKeptDocument(std::move(kept));
}

void QPDFParser::keepOpenAction(KeptDocument& kept, PdfObject* catalog)
{
    PdfObject* entry = GetDictValue(catalog, "OpenAction");
    if (!entry)
        return;
    // The page it opens at: the first of its destination, or the first
    // page for an action that names no page by reference (a script, a
    // named destination). A destination that names its page by number cannot
    // follow the page through page operations: written as the open page.
    HeldObject action(m_reader, entry);
    HeldObject goTo;
    PdfObject* destination = action.get();
    if (action.isDict()) {
        const PdfObject* s = action.entry("S");
        if (s && s->GetTag() == PdfTypeName && PdfObject::GetText(s) == QLatin1String("GoTo")) {
            goTo = HeldObject(m_reader, action.entry("D"));
            destination = goTo.get();
        }
    }
    int page = 0;
    if (PdfObject::IsArray(destination)) {
        const PdfObject* first = PdfObject::GetArraySize(destination) > 0 ? PdfObject::GetArrayItem(destination, 0)
                                                                           : nullptr;
        if (!first || !first->IsReference() || m_reader->FindPageIndex(first->GetObjectNumber()) < 1)
            return;
        page = first->GetObjectNumber();
    }
    kept.openAction = keptValueOf(m_reader, entry);
    kept.openActionNamesPage = page > 0;
    kept.openActionPage = page > 0 ? page : m_reader->GetPageObjectNumber(0);
}

void QPDFParser::keepPageEntries(int index)
{
    PageModel* page = m_document ? m_document->pageModel(index) : nullptr;
    if (!page)
        return;
    PdfObject* dict = m_reader->GetPageDictionary(m_sourceIndex);
    if (m_keptPagesText <= bounds::kMaxKeptPagesText) {
        page->keptEntries = keptEntriesOf(m_reader, dict, kPageModelled, &m_embeddedFileObjects);
        m_keptPagesText += keptTextSize(page->keptEntries.get());
        if (m_keptPagesText > bounds::kMaxKeptPagesText)
            pdfLog("kept page entries: too much text in all; later pages keep none");
    } else {
        page->keptEntries = nullptr;
    }
    page->sourceFile = m_reader->SourceFile();
    page->sourceObject = m_reader->GetPageObjectNumber(m_sourceIndex);
    page->sourceToPage = pageSpaceToPage();
    page->keptBoxes.clear();
    // Each box on the page as shown, by the road the crop box takes.
    const double dx = m_mediaBox[0] < 0 ? -m_mediaBox[0] : 0.0;
    const double dy = m_mediaBox[1] < 0 ? -m_mediaBox[1] : 0.0;
    const auto shownBox = [&](const char* name, const double b[4]) {
        const QRectF shown(b[0] + dx, m_pageHeight - (b[3] + dy), b[2] - b[0], b[3] - b[1]);
        const QRectF turned = pageRotateRect(shown, m_pageHeight, m_pageWidth, m_rotation);
        KeptPageBox box;
        box.name = name;
        box.left = float(turned.left());
        box.top = float(turned.top());
        box.right = float(turned.right());
        box.bottom = float(turned.bottom());
        return box;
    };
    // The page reaches from 0 0 to the media box's far corner: a media box
    // that starts further in is kept, for the saved page to start there too.
    if ((m_mediaBox[0] > 0 || m_mediaBox[1] > 0) && m_mediaBox[2] > m_mediaBox[0] && m_mediaBox[3] > m_mediaBox[1])
        page->keptBoxes.append(shownBox("MediaBox", m_mediaBox));
    if (!dict || dict->GetTag() != PdfTypeDictionary)
        return;
    for (const char* name : kPageBoxes) {
        HeldObject value(m_reader, static_cast<PdfDictionary*>(dict)->Get(name));
        if (!value.get() || value.get()->GetTag() != PdfTypeArray)
            continue;
        float b[4] = {0, 0, 0, 0};
        pdfReadRect(value.get(), b);
        if (b[0] > b[2])
            std::swap(b[0], b[2]);
        if (b[1] > b[3])
            std::swap(b[1], b[3]);
        bool usable = b[2] > b[0] && b[3] > b[1];
        for (float v : b)
            usable = usable && v == v && qAbs(v) <= float(bounds::kMaxPageSide) * 2;
        if (!usable)
            continue;
        const double read[4] = {b[0], b[1], b[2], b[3]};
        page->keptBoxes.append(shownBox(name, read));
    }
}
