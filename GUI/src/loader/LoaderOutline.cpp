// Named destinations, the open action (start page) and the outline tree.
//
// Every tree here comes from the file and may be hostile: name trees
// (NameTreeWalk.h) and outlines are walked with an explicit stack, each
// object at most once (by object number), no deeper than
// bounds::kMaxTreeDepth and over at most a bounded number of nodes.

#include "QPDFParser.h"

#include "HeldObject.h"
#include "NameTreeWalk.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <QSet>

#include <memory>
#include <vector>

namespace {

// Marks an object met during one walk; false when it was met before.
bool firstVisit(QSet<int>& seen, const PdfObject* obj)
{
    const int n = obj ? obj->GetObjectNumber() : -1;
    if (n <= 0)
        return true;
    if (seen.contains(n))
        return false;
    seen.insert(n);
    return true;
}

} // namespace

// ---- named destinations ---------------------------------------------------

DestinationRecord QPDFParser::readNamedValue(PdfObject* value)
{
    // A page reference, a destination array, or a dictionary (direct or
    // referenced) holding the array under /D or /Dest.
    DestinationRecord q;
    if (!value)
        return q;
    if (value->IsReference()) {
        const int page = m_reader->FindPageIndex(value->GetObjectNumber());
        if (page != -1) {
            q.page = page;
            return q;
        }
    }
    if (value->IsReference() || value->GetTag() == PdfTypeDictionary) {
        HeldObject v(m_reader, value);
        if (v.isDict()) {
            PdfObject* d = v.entry("D") ? v.entry("D") : v.entry("Dest");
            HeldObject dest(m_reader, d);
            readDestination(dest.get(), q);
        } else if (v.isArray()) {
            readDestination(v.get(), q);
        }
    } else if (value->GetTag() == PdfTypeArray) {
        readDestination(value, q);
    }
    return q;
}

void QPDFParser::readNamedDestinations()
{
    m_namedDestinations.clear();
    m_catalogDestinations.clear();
    m_namedDestinationsRead = true;

    // A referenced value that is not a page is read at its first look-up:
    // a document names far more destinations than one page uses.
    auto keep = [this](const QString& key, PdfObject* value, bool inCatalogDests) {
        NamedDestination n;
        if (value && value->IsReference() && m_reader->FindPageIndex(value->GetObjectNumber()) == -1)
            n.object = value->GetObjectNumber();
        else
            n.record = readNamedValue(value);
        (inCatalogDests ? m_catalogDestinations : m_namedDestinations).insert(key, n);
    };
    auto walk = [&](PdfObject* root) {
        if (!root)
            return;
        walkNameTree(
            m_reader, root, "QPDFParser::readNamedDestinations",
            [&](PdfArray* arr) {
                // Every value is stored under the last string before it.
                QString key = QStringLiteral("");
                for (int i = 0; i < arr->GetSize(); ++i) {
                    PdfObject* e = arr->At(i);
                    if (e && e->GetTag() == PdfTypeString)
                        key = destinationKey(e);
                    else
                        keep(key, e, false);
                }
            },
            [&](PdfDictionary* dests) {
                // The older catalog /Dests: names as keys.
                const auto& entries = dests->Entries();
                for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
                    keep(it.key(), it.value(), true);
            });
    };
    // With a /Names dictionary the catalog's own /Dests still names
    // destinations.
    if (GetDictValue(m_reader->GetCatalog(), "Names")) {
        HeldObject old(m_reader, GetDictValue(m_reader->GetCatalog(), "Dests"));
        walk(old.get());
    }
    HeldObject root(m_reader->GetDests());
    walk(root.get());
}

std::optional<DestinationRecord> QPDFParser::namedDestination(const QString& name, bool asName)
{
    if (!m_namedDestinationsRead)
        readNamedDestinations();
    // A name object is looked up in the catalog's /Dests, a string in the
    // tree; one only the other holds is found there, as readers find it.
    QHash<QString, NamedDestination>& first = asName ? m_catalogDestinations : m_namedDestinations;
    QHash<QString, NamedDestination>& second = asName ? m_namedDestinations : m_catalogDestinations;
    const bool inFirst = first.contains(name);
    if (!inFirst && !second.contains(name))
        return std::nullopt;
    const auto it = (inFirst ? first : second).find(name);
    if (it->object >= 0) {
        PdfIndirectReference reference(it->object, 0);
        it->object = -1;
        it->record = readNamedValue(&reference);
    }
    return it->record;
}

// ---- open action ----------------------------------------------------------

void QPDFParser::readOpenAction()
{
    startPage = 1;
    HeldObject o(m_reader->GetOpenAction());
    PdfObject* dest = nullptr;
    HeldObject d;
    if (o.isDict()) {
        d = HeldObject(m_reader, o.entry("D"));
        dest = d.get();
    } else if (o.isArray()) {
        dest = o.get();
    }
    if (!PdfObject::IsArray(dest) || PdfObject::GetArraySize(dest) < 2)
        return;
    const PdfObject* first = PdfObject::GetArrayItem(dest, 0);
    int page = 0;
    if (first && first->IsReference())
        page = m_reader->FindPageIndex(first->GetObjectNumber());
    else if (first && first->IsNumber())
        page = pdfTruncToInt(PdfObject::NumberValue(first) + 1);
    // A target that is not a page of the document keeps the first page.
    if (page >= 1 && page <= m_reader->GetPageCount())
        startPage = page;
}

// ---- outlines ---------------------------------------------------------------

void QPDFParser::readOutlineForLoop()
{
    if (m_outlineRead || !m_reader)
        return;
    m_outlineRead = true;
    // The other pages' links go to these names; read now unless a link of
    // the first page needed them.
    if (!m_namedDestinationsRead)
        readNamedDestinations();
    readDestinationNames();
    // Destinations past the last page are measured as the open measured
    // them, with the page height it left.
    const double pageHeight = m_pageHeight;
    m_pageHeight = m_outlinePageHeight;
    readOutlines();
    m_pageHeight = pageHeight;
    emit outlineReady();
}

void QPDFParser::readOutlines()
{
    outline.clear();
    HeldObject root(m_reader->GetOutlines());
    if (!root.isDict())
        return;

    // Pre-order walk: a frame holds an item whose row is still to be made;
    // after its row the item's next sibling and then its first child are
    // pushed, so the child (and its subtree) comes first.
    struct Frame {
        std::unique_ptr<HeldObject> item;
        int parentRow;
        int depth;
    };
    QSet<int> seen;
    firstVisit(seen, root.get());
    std::vector<Frame> stack;
    // Items whose direct (unreferenced) /First or /Next is still on the
    // stack stay alive here.
    std::vector<std::unique_ptr<HeldObject>> parents;
    bool cycleLogged = false, depthLogged = false, direct = false;

    auto push = [&](PdfObject* value, int parentRow, int depth) {
        if (!value)
            return;
        direct = direct || !value->IsReference();
        auto held = std::make_unique<HeldObject>(HeldObject::link(m_reader, value));
        if (!held->isDict())
            return;
        if (!firstVisit(seen, held->get())) {
            if (!cycleLogged)
                pdfLog("QPDFParser::readOutlines: outline item met twice: skipped.");
            cycleLogged = true;
            return;
        }
        if (depth > bounds::kMaxTreeDepth) {
            if (!depthLogged)
                pdfLog("QPDFParser::readOutlines: outline too deep: cut.");
            depthLogged = true;
            return;
        }
        stack.push_back({std::move(held), parentRow, depth});
    };

    push(root.entry("First"), -1, 1);
    while (!stack.empty()) {
        Frame f = std::move(stack.back());
        stack.pop_back();
        if (outline.size() >= bounds::kMaxOutlineItems) {
            pdfLog("QPDFParser::readOutlines: outline too long: cut.");
            break;
        }
        PdfObject* e = f.item->get();
        OutlineRow row;
        row.mode = 1;
        row.reference = f.parentRow;
        row.bookmark = newBookmarkRecord();
        {
            HeldObject title(m_reader, GetDictValue(e, "Title"));
            row.bookmark.title = textStringToQString(title.get());
        }
        pdf_bookmarks& b = row.bookmark;
        b.style = pdfTruncToInt(GetDictReal(e, "F"));
        b.open = GetDictReal(e, "Count") >= 0;
        const PdfObject* c = GetDictValue(e, "C");
        if (PdfObject::IsArray(c) && PdfObject::GetArraySize(c) == 3) {
            const PdfArray* a = static_cast<const PdfArray*>(c);
            b.red = pdfTruncToInt(a->GetNumber(0) * 255);
            b.green = pdfTruncToInt(a->GetNumber(1) * 255);
            b.blue = pdfTruncToInt(a->GetNumber(2) * 255);
        }
        PdfObject* dValue = GetDictValue(e, "D") ? GetDictValue(e, "D") : GetDictValue(e, "Dest");
        if (dValue) {
            HeldObject d(m_reader, dValue);
            const DestinationRecord q = lookUpDestination(d.get());
            if (q.page >= 0) {
                pdf_action_t a = newActionRecord();
                a.kind = QStringLiteral("GoTo");
                a.trigger = QStringLiteral("A");
                setGoTo(a, q);
                b.actions.append(a);
                b.page = q.page;
            }
        } else {
            readAdditionalActions(e, b.actions);
        }
        if (b.page == -1) {
            for (const pdf_action_t& a : b.actions)
                if (a.page >= 0) {
                    b.page = a.page;
                    break;
                }
        }
        const int rowIndex = int(outline.size());
        outline.append(row);
        direct = false;
        push(GetDictValue(e, "Next"), f.parentRow, f.depth);
        push(GetDictValue(e, "First"), rowIndex, f.depth + 1);
        if (direct)
            parents.push_back(std::move(f.item));
    }
}
