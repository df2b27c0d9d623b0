// Optional content: which groups the document's default configuration turns
// off, and the group record each /OC value stands for. Content marked with a
// group that is off is built into objects as any other (so that a save keeps
// it inside its mark) but not drawn.

#include "QPDFParser.h"

#include "HeldObject.h"
#include "OriginalImageRead.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"

namespace {

// The object numbers of a reference or an array of references.
QList<int> groupNumbers(PdfParser* reader, PdfObject* value)
{
    QList<int> numbers;
    if (!value)
        return numbers;
    if (value->IsReference()) {
        numbers.append(value->GetObjectNumber());
        return numbers;
    }
    HeldObject list(reader, value);
    if (!list.get() || list.get()->GetTag() != PdfTypeArray)
        return numbers;
    const int n = qMin(PdfObject::GetArraySize(list.get()), bounds::kMaxKeptLayers);
    for (int i = 0; i < n; ++i) {
        PdfObject* item = PdfObject::GetArrayItem(list.get(), i);
        if (item && item->IsReference())
            numbers.append(item->GetObjectNumber());
    }
    return numbers;
}

} // namespace

void QPDFParser::readOptionalContent()
{
    m_hiddenGroups.clear();
    m_groups.clear();
    m_xobjectGroups.clear();
    m_hasOptionalContent = false;
    PdfObject* catalog = m_reader ? m_reader->GetCatalog() : nullptr;
    if (!catalog || catalog->GetTag() != PdfTypeDictionary)
        return;
    HeldObject properties(m_reader, static_cast<PdfDictionary*>(catalog)->Get("OCProperties"));
    if (!properties.isDict())
        return;
    m_hasOptionalContent = true;
    HeldObject config(m_reader, properties.entry("D"));
    if (!config.isDict())
        return;
    // /BaseState /OFF turns every group off but those listed /ON; else the
    // groups listed /OFF are off.
    HeldObject base(m_reader, config.entry("BaseState"));
    const bool allOff = base.get() && base.get()->GetTag() == PdfTypeName
                        && PdfObject::GetText(base.get()) == QLatin1String("OFF");
    if (allOff) {
        for (int n : groupNumbers(m_reader, properties.entry("OCGs")))
            m_hiddenGroups.insert(n);
        for (int n : groupNumbers(m_reader, config.entry("ON")))
            m_hiddenGroups.remove(n);
    } else {
        for (int n : groupNumbers(m_reader, config.entry("OFF")))
            m_hiddenGroups.insert(n);
    }
}

OptionalContentPtr QPDFParser::optionalContentOf(PdfObject* value)
{
    if (!m_hasOptionalContent || !value || !value->IsReference() || !m_reader)
        return nullptr;
    const int number = value->GetObjectNumber();
    const auto known = m_groups.constFind(number);
    if (known != m_groups.constEnd())
        return *known;
    OptionalContentPtr made;
    HeldObject target(m_reader, value);
    if (target.isDict()) {
        HeldObject type(m_reader, target.entry("Type"));
        const QString kind = type.get() && type.get()->GetTag() == PdfTypeName ? PdfObject::GetText(type.get())
                                                                               : QString();
        bool hidden = false;
        bool recognised = true;
        if (kind == QLatin1String("OCG")) {
            hidden = m_hiddenGroups.contains(number);
        } else if (kind == QLatin1String("OCMD")) {
            // A membership: its groups under its policy (any on by default).
            const QList<int> groups = groupNumbers(m_reader, target.entry("OCGs"));
            HeldObject policy(m_reader, target.entry("P"));
            const QString p = policy.get() && policy.get()->GetTag() == PdfTypeName ? PdfObject::GetText(policy.get())
                                                                                   : QStringLiteral("AnyOn");
            int on = 0;
            for (int g : groups)
                on += m_hiddenGroups.contains(g) ? 0 : 1;
            const int off = int(groups.size()) - on;
            bool visible = true;
            if (!groups.isEmpty()) {
                if (p == QLatin1String("AllOn"))
                    visible = off == 0;
                else if (p == QLatin1String("AnyOff"))
                    visible = off > 0;
                else if (p == QLatin1String("AllOff"))
                    visible = on == 0;
                else
                    visible = on > 0;
            }
            hidden = !visible;
        } else {
            recognised = false;
        }
        if (recognised) {
            auto record = std::make_shared<OptionalContent>();
            record->group = keptValueOf(m_reader, value);
            record->hidden = hidden;
            made = std::move(record);
        }
    }
    if (m_groups.size() < bounds::kMaxKeptObjects)
        m_groups.insert(number, made);
    return made;
}

OptionalContentPtr QPDFParser::xobjectGroup(PdfObject* entry)
{
    if (!m_hasOptionalContent || !entry || !entry->IsReference() || !m_reader)
        return nullptr;
    const int number = entry->GetObjectNumber();
    const auto known = m_xobjectGroups.constFind(number);
    if (known != m_xobjectGroups.constEnd())
        return *known;
    OptionalContentPtr group;
    {
        PdfObject* x = m_reader->ResolveLink(entry);
        if (x && x->IsDictOrStream())
            group = optionalContentOf(GetDictValue(x, "OC"));
        pdfReleaseResolved(x, entry);
    }
    if (m_xobjectGroups.size() < bounds::kMaxKeptObjects)
        m_xobjectGroups.insert(number, group);
    return group;
}
