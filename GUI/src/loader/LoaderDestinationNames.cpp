// The document's named destinations as the model keeps them: every name of
// the /Names /Dests tree and of the older catalog /Dests dictionary, with
// its page and its whole view and the dictionary it stood in (a link names
// the older ones by name objects, the tree's by strings), so that a save can
// write them again where the links look. (The
// links and the outline look names up in their own map; see
// LoaderOutline.cpp.) The trees are walked within the name-tree bounds
// (NameTreeWalk.h).

#include "QPDFParser.h"

#include "GoToView.h"
#include "HeldObject.h"
#include "NameTreeWalk.h"
#include "PdfObject.h"

#include <cmath>

bool QPDFParser::readDestinationView(PdfObject* destination, NamedDestinationRow& row)
{
    if (!PdfObject::IsArray(destination))
        return false;
    const PdfArray* a = static_cast<PdfArray*>(destination);
    if (a->GetSize() < 1)
        return false;
    const PdfObject* first = a->At(0);
    row.page = -1;
    if (first && first->IsReference())
        row.page = m_reader->FindPageIndex(first->GetObjectNumber());
    else if (first && first->IsNumber())
        row.page = pdfTruncToInt(PdfObject::NumberValue(first)) + 1;
    if (row.page < 1 || row.page > m_reader->GetPageCount())
        return false;
    // The view lands where the page as shown puts its spot.
    row.view = turnedForPage(row.page, readView(a, row.page));
    return true;
}

void QPDFParser::readDestinationNames()
{
    namedDestinationRows.clear();
    auto keep = [this](const QByteArray& name, PdfObject* value, bool inCatalogDests) {
        if (!value)
            return;
        NamedDestinationRow row;
        row.name = name;
        row.inCatalogDests = inCatalogDests;
        // A page itself: the page as the viewer shows it.
        if (value->IsReference()) {
            const int page = m_reader->FindPageIndex(value->GetObjectNumber());
            if (page >= 1) {
                row.page = page;
                namedDestinationRows.append(row);
                return;
            }
        }
        // A destination array, or a dictionary holding it under /D.
        HeldObject v(m_reader, value);
        bool read = false;
        if (v.isDict()) {
            PdfObject* d = v.entry("D") ? v.entry("D") : v.entry("Dest");
            HeldObject dest(m_reader, d);
            read = readDestinationView(dest.get(), row);
        } else if (v.isArray()) {
            read = readDestinationView(v.get(), row);
        }
        // A name that leads to no page of the document is not kept.
        if (read)
            namedDestinationRows.append(row);
    };
    auto walk = [&](PdfObject* root) {
        walkNameTree(
            m_reader, root, "QPDFParser::readDestinationNames",
            [&](PdfArray* arr) {
                // Every value stands under the last string before it; one
                // before the first string is skipped.
                QByteArray key;
                bool haveKey = false;
                for (int i = 0; i < arr->GetSize(); ++i) {
                    PdfObject* e = arr->At(i);
                    if (e && e->GetTag() == PdfTypeString) {
                        key = static_cast<const PdfString*>(e)->GetBytes();
                        haveKey = true;
                    } else if (haveKey) {
                        keep(key, e, false);
                    }
                }
            },
            [&](PdfDictionary* dests) {
                const auto& entries = dests->Entries();
                for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
                    keep(it.key().toLatin1(), it.value(), true);
            });
    };
    // The older catalog dictionary, then the tree (GetDests gives the older
    // dictionary when the catalog has no /Names).
    if (GetDictValue(m_reader->GetCatalog(), "Names")) {
        HeldObject old(m_reader, GetDictValue(m_reader->GetCatalog(), "Dests"));
        walk(old.get());
    }
    HeldObject tree(m_reader->GetDests());
    walk(tree.get());
}
