// Optional content: which groups the document's default configuration turns
// off, and whether a group or membership an /OC value names is hidden.
// Content marked hidden is built into objects as any other (so that a save
// keeps it inside its mark) but never shown.

#include "OptionalContentReading.h"

#include "HeldObject.h"
#include "OriginalImageRead.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"

namespace {

// The object numbers of a reference or an array of references, up to
// bounds::kMaxKeptLayers of them; *cut (when given) says the array held more.
QList<int> groupNumbers(PdfParser* reader, PdfObject* value, bool* cut = nullptr)
{
    if (cut)
        *cut = false;
    QList<int> numbers;
    if (!value)
        return numbers;
    if (value->IsReference()) {
        HeldObject target(reader, value);
        if (target.isDict()) {
            numbers.append(value->GetObjectNumber());
            return numbers;
        }
    }
    HeldObject list(reader, value);
    if (!list.isArray())
        return numbers;
    const int n = qMin(PdfObject::GetArraySize(list.get()), bounds::kMaxKeptLayers);
    for (int i = 0; i < n; ++i) {
        PdfObject* item = PdfObject::GetArrayItem(list.get(), i);
        if (item && item->IsReference())
            numbers.append(item->GetObjectNumber());
    }
    if (cut)
        *cut = PdfObject::GetArraySize(list.get()) > n;
    return numbers;
}

QString nameOf(PdfParser* reader, PdfObject* value)
{
    HeldObject v(reader, value);
    return v.get() && v.tag() == PdfTypeName ? PdfObject::GetText(v.get()) : QString();
}

} // namespace

void OptionalContentReading::read(PdfParser* reader)
{
    m_reader = reader;
    m_present = false;
    m_off.clear();
    m_on.clear();
    m_undecidedOff = false;
    m_byNumber.clear();
    m_xobjects.clear();
    m_directRead = 0;
    m_directLogged = false;
    PdfObject* catalog = reader ? reader->GetCatalog() : nullptr;
    if (!catalog || catalog->GetTag() != PdfTypeDictionary)
        return;
    HeldObject properties(reader, static_cast<PdfDictionary*>(catalog)->Get("OCProperties"));
    if (!properties.isDict())
        return;
    m_present = true;
    HeldObject config(reader, properties.entry("D"));
    if (!config.isDict())
        return;
    // /BaseState /OFF turns every group off but those listed /ON; else the
    // groups listed /OFF are off. A list read only up to its bound leaves the
    // groups past it undecided, and an undecided group is off: the bound
    // never shows what the document hides.
    bool cut = false;
    if (nameOf(reader, config.entry("BaseState")) == QLatin1String("OFF")) {
        for (int n : groupNumbers(reader, properties.entry("OCGs"), &cut))
            m_off.insert(n);
        m_undecidedOff = cut;
        for (int n : groupNumbers(reader, config.entry("ON"))) {
            m_off.remove(n);
            m_on.insert(n);
        }
    } else {
        for (int n : groupNumbers(reader, config.entry("OFF"), &cut))
            m_off.insert(n);
        m_undecidedOff = cut;
    }
    if (m_undecidedOff)
        pdfLog("optional content: groups past the layers' bound are read as off");
}

QVector<OptionalContentPtr> OptionalContentReading::listedGroups()
{
    QVector<OptionalContentPtr> groups;
    PdfObject* catalog = m_present && m_reader ? m_reader->GetCatalog() : nullptr;
    if (!catalog || catalog->GetTag() != PdfTypeDictionary)
        return groups;
    HeldObject properties(m_reader, static_cast<PdfDictionary*>(catalog)->Get("OCProperties"));
    HeldObject list(m_reader, properties.isDict() ? properties.entry("OCGs") : nullptr);
    if (!list.isArray())
        return groups;
    const int n = qMin(PdfObject::GetArraySize(list.get()), bounds::kMaxKeptLayers);
    for (int i = 0; i < n; ++i) {
        PdfObject* item = PdfObject::GetArrayItem(list.get(), i);
        // A group is listed by reference: the one its marks name.
        if (!item || !item->IsReference())
            continue;
        OptionalContentPtr group = membershipOf(item);
        if (group && group->group)
            groups.append(std::move(group));
    }
    if (PdfObject::GetArraySize(list.get()) > n)
        pdfLog("optional content: groups past the layers' bound are not listed");
    return groups;
}

std::optional<bool> OptionalContentReading::expressionVisible(PdfObject* expression, int depth, int* budget)
{
    if (!expression || depth > bounds::kMaxVisibilityDepth || --*budget < 0)
        return std::nullopt;
    // A group by reference.
    if (expression->IsReference()) {
        HeldObject target(m_reader, expression);
        if (target.isDict())
            return !groupOff(expression->GetObjectNumber());
        if (!target.isArray())
            return std::nullopt;
        return expressionVisible(target.get(), depth + 1, budget);
    }
    if (expression->GetTag() != PdfTypeArray)
        return std::nullopt;
    const int n = PdfObject::GetArraySize(expression);
    if (n < 2 || n > bounds::kMaxKeptObjects)
        return std::nullopt;
    const QString op = nameOf(m_reader, PdfObject::GetArrayItem(expression, 0));
    if (op == QLatin1String("Not")) {
        if (n != 2)
            return std::nullopt;
        const std::optional<bool> v = expressionVisible(PdfObject::GetArrayItem(expression, 1), depth + 1, budget);
        return v ? std::optional<bool>(!*v) : std::nullopt;
    }
    const bool all = op == QLatin1String("And");
    if (!all && op != QLatin1String("Or"))
        return std::nullopt;
    bool result = all;
    for (int i = 1; i < n; ++i) {
        const std::optional<bool> v = expressionVisible(PdfObject::GetArrayItem(expression, i), depth + 1, budget);
        if (!v)
            return std::nullopt;
        result = all ? result && *v : result || *v;
    }
    return result;
}

bool OptionalContentReading::membershipHidden(PdfObject* membership)
{
    // A visibility expression decides when there is one that can be read;
    // else the groups under the policy (any on by default).
    if (PdfObject* ve = GetDictValue(membership, "VE")) {
        int budget = bounds::kMaxVisibilityTerms;
        const std::optional<bool> visible = expressionVisible(ve, 0, &budget);
        if (visible)
            return !*visible;
        pdfLog("optional content: a visibility expression that cannot be read: its groups decide");
    }
    bool cut = false;
    const QList<int> groups = groupNumbers(m_reader, GetDictValue(membership, "OCGs"), &cut);
    // Groups past the bound would decide unread: hidden.
    if (cut)
        return true;
    if (groups.isEmpty())
        return false;
    int on = 0;
    for (int g : groups)
        on += groupOff(g) ? 0 : 1;
    const int off = int(groups.size()) - on;
    const QString p = nameOf(m_reader, GetDictValue(membership, "P"));
    if (p == QLatin1String("AllOn"))
        return off != 0;
    if (p == QLatin1String("AnyOff"))
        return off == 0;
    if (p == QLatin1String("AllOff"))
        return on != 0;
    return on == 0;
}

OptionalContentPtr OptionalContentReading::made(PdfObject* value, PdfObject* resolved)
{
    if (!resolved || resolved->GetTag() != PdfTypeDictionary)
        return nullptr;
    const QString kind = nameOf(m_reader, GetDictValue(resolved, "Type"));
    bool hidden = false;
    if (kind == QLatin1String("OCG")) {
        hidden = value->IsReference() && groupOff(value->GetObjectNumber());
    } else if (kind == QLatin1String("OCMD")) {
        hidden = membershipHidden(resolved);
    } else {
        return nullptr;
    }
    auto record = std::make_shared<OptionalContent>();
    record->group = keptValueOf(m_reader, value);
    record->hidden = hidden;
    return record;
}

OptionalContentPtr OptionalContentReading::membershipOf(PdfObject* value)
{
    if (!m_present || !value || !m_reader)
        return nullptr;
    if (!value->IsReference()) {
        if (value->GetTag() != PdfTypeDictionary)
            return nullptr;
        // Given in place: read afresh at each use, within a bound a page.
        if (m_directRead >= bounds::kMaxDirectMembershipsPerPage) {
            if (!m_directLogged)
                pdfLog("optional content: too many memberships given in place on a page: the rest not followed");
            m_directLogged = true;
            return nullptr;
        }
        ++m_directRead;
        return made(value, value);
    }
    const int number = value->GetObjectNumber();
    const auto known = m_byNumber.constFind(number);
    if (known != m_byNumber.constEnd())
        return *known;
    HeldObject target(m_reader, value);
    OptionalContentPtr record = made(value, target.get());
    if (m_byNumber.size() < bounds::kMaxKeptObjects)
        m_byNumber.insert(number, record);
    return record;
}

OptionalContentPtr OptionalContentReading::xobjectMembership(PdfObject* entry)
{
    if (!m_present || !entry || !entry->IsReference() || !m_reader)
        return nullptr;
    const int number = entry->GetObjectNumber();
    const auto known = m_xobjects.constFind(number);
    if (known != m_xobjects.constEnd())
        return *known;
    OptionalContentPtr group;
    {
        PdfObject* x = m_reader->ResolveLink(entry);
        if (x && x->IsDictOrStream())
            group = membershipOf(GetDictValue(x, "OC"));
        pdfReleaseResolved(x, entry);
    }
    if (m_xobjects.size() < bounds::kMaxKeptObjects)
        m_xobjects.insert(number, group);
    return group;
}
