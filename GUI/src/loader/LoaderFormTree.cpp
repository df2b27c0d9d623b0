// The form's field tree as the file holds it (KeptForm.h): every field
// dictionary with kids, the fields and widgets no page shows, and the
// calculation order, read once when the file is opened so that a save
// writes the tree again around the widgets the pages hold.

#include "QPDFParser.h"

#include "HeldObject.h"
#include "KeptForm.h"
#include "OriginalImageRead.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"

#include <QSet>

namespace {

// Entries the save writes itself: the tree's links, and a page the widget
// may no longer lie on.
const char* const kParentWritten[] = {"Parent", "Kids", nullptr};
const char* const kUnshownWritten[] = {"Parent", "Kids", "P", nullptr};

class FormTreeWalk {
public:
    FormTreeWalk(PdfParser* reader, KeptForm* form, QSet<int> shown)
        : m_reader(reader), m_form(form), m_shown(std::move(shown))
    {
    }

    // The field `entry` names (a reference: fields are objects of their
    // own) and all below it, under parent `parent` (0 at the top).
    void field(PdfObject* entry, int parent, int depth)
    {
        if (!entry || !entry->IsReference())
            return;
        const int number = entry->GetObjectNumber();
        if (number <= 0 || m_seen.contains(number))
            return;
        if (depth > bounds::kMaxFieldChain || m_seen.size() >= bounds::kMaxFormTreeFields) {
            if (!m_cut)
                pdfLog("form field tree too large: cut.");
            m_cut = true;
            return;
        }
        m_seen.insert(number);
        HeldObject dict = HeldObject::link(m_reader, entry);
        if (!dict.isDict())
            return;
        HeldObject kids = HeldObject::link(m_reader, dict.entry("Kids"));
        if (PdfArray* list = kids.array(); list && list->GetSize() > 0) {
            KeptFormField f;
            f.number = number;
            f.parent = parent;
            for (int i = 0; i < list->GetSize() && i < bounds::kMaxFormTreeFields; ++i) {
                PdfObject* kid = list->At(i);
                if (kid && kid->IsReference())
                    f.kids.append(kid->GetObjectNumber());
            }
            f.entries = keptEntriesOf(m_reader, dict.get(), kParentWritten);
            m_form->parents.insert(number, std::move(f));
            for (int i = 0; i < list->GetSize() && i < bounds::kMaxFormTreeFields; ++i)
                field(list->At(i), number, depth + 1);
            return;
        }
        // A widget a page lists is read with its page.
        if (dictName(dict.get(), "Subtype") == QLatin1String("Widget") && m_shown.contains(number))
            return;
        KeptFormField f;
        f.number = number;
        f.parent = parent;
        f.entries = keptEntriesOf(m_reader, dict.get(), kUnshownWritten);
        m_form->unshown.append(std::move(f));
    }

private:
    PdfParser* m_reader;
    KeptForm* m_form;
    QSet<int> m_shown;
    QSet<int> m_seen;
    bool m_cut = false;
};

} // namespace

std::shared_ptr<const KeptForm> QPDFParser::readFormTree()
{
    m_listedFields.clear();
    if (!m_reader->SourceFile())
        return nullptr;
    // From here every widget is told whether the form lists its field.
    m_listedFieldsKnown = true;
    HeldObject acroForm(m_reader->GetAcroForm());
    if (!acroForm.isDict())
        return nullptr;
    // A form without a list of fields (or with an empty one) is a form
    // still: its own entries are kept.
    HeldObject fields(m_reader, acroForm.entry("Fields"));
    PdfArray* top = fields.array();
    const int listed = top ? top->GetSize() : 0;
    for (int i = 0; i < listed && i < bounds::kMaxFormTreeFields; ++i)
        if (PdfObject* f = top->At(i); f && f->IsReference())
            m_listedFields.insert(f->GetObjectNumber());
    // The annotations every page lists.
    QSet<int> shown;
    for (int i = 0; i < m_reader->GetPageCount(); ++i) {
        HeldObject annots(m_reader->GetPageAnnots(i));
        PdfArray* list = annots.array();
        for (int k = 0; list && k < list->GetSize() && k < bounds::kMaxPageAnnotations; ++k) {
            PdfObject* a = list->At(k);
            if (a && a->IsReference())
                shown.insert(a->GetObjectNumber());
        }
    }
    auto form = std::make_shared<KeptForm>();
    form->source = m_reader->SourceFile();
    FormTreeWalk walk(m_reader, form.get(), std::move(shown));
    for (int i = 0; i < listed && i < bounds::kMaxFormTreeFields; ++i) {
        PdfObject* f = top->At(i);
        if (f && f->IsReference())
            form->fields.append(f->GetObjectNumber());
        walk.field(f, 0, 1);
    }
    HeldObject order(m_reader, acroForm.entry("CO"));
    if (PdfArray* list = order.array()) {
        for (int i = 0; i < list->GetSize() && i < bounds::kMaxFormTreeFields; ++i) {
            PdfObject* f = list->At(i);
            if (f && f->IsReference())
                form->calculationOrder.append(f->GetObjectNumber());
        }
    }
    static const char* const kFormWritten[] = {"Fields", "CO", "DR", "XFA", nullptr};
    form->entries = keptEntriesOf(m_reader, acroForm.get(), kFormWritten);
    HeldObject resources(m_reader, acroForm.entry("DR"));
    if (resources.isDict()) {
        static const char* const kMerged[] = {"Font", "Encoding", nullptr};
        form->resources = keptEntriesOf(m_reader, resources.get(), kMerged);
        HeldObject fonts(m_reader, resources.entry("Font"));
        if (fonts.isDict()) {
            form->fonts = keptEntriesOf(m_reader, fonts.get(), nullptr);
            const auto& entries = static_cast<PdfDictionary*>(fonts.get())->Entries();
            for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
                form->fontNames.append(it.key());
        }
        HeldObject encodings(m_reader, resources.entry("Encoding"));
        if (encodings.isDict())
            form->encodings = keptEntriesOf(m_reader, encodings.get(), nullptr);
    }
    return form;
}
