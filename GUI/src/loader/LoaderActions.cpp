// Actions and destinations: PDF action dictionaries become pdf_action_t
// records appended to the caller's list (a field's, a link's or a
// bookmark's), destination arrays become DestinationRecord values.
//
// Views: a record keeps the view's numbers in page units of the page as
// shown (y down from its top, measured with that page's own height, turned
// with its /Rotate), so that a document read and written again keeps its
// views where they were.

#include "QPDFParser.h"

#include "DeviceConvert.h"
#include "GoToView.h"

#include "HeldObject.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <QSet>

#include <cmath>
#include <vector>

QString QPDFParser::textStringToQString(const PdfObject* object)
{
    if (!object || object->GetTag() != PdfTypeString)
        return QStringLiteral("");
    // The one decoding of text strings, made when the string was read.
    const PdfString* s = static_cast<const PdfString*>(object);
    const QString t = s->GetText();
    return t.isNull() ? QStringLiteral("") : t;
}

QString QPDFParser::destinationKey(const PdfObject* object)
{
    if (object && object->GetTag() == PdfTypeString) {
        const QByteArray& bytes = static_cast<const PdfString*>(object)->GetBytes();
        if (!bytes.startsWith("\xFE\xFF")) {
            const qsizetype zero = bytes.indexOf('\0');
            return QString::fromLatin1(bytes.constData(), zero >= 0 ? zero : bytes.size());
        }
    }
    return PdfObject::GetText(object);
}

double QPDFParser::destinationPageHeight(int page) const
{
    if (m_reader && page >= 1 && page <= m_reader->GetPageCount()) {
        float media[4];
        m_reader->GetPageMediaBox(page - 1, media);
        // The same origin rule as the page set-up: a negative origin moves
        // the page to 0.
        return double(media[3]) + (media[1] < 0 ? -double(media[1]) : 0.0);
    }
    return m_pageHeight;
}

DestinationView QPDFParser::turnedForPage(int page, const DestinationView& view) const
{
    if (!m_reader || page < 1 || page > m_reader->GetPageCount())
        return view;
    const int rotation = normaliseRotation(m_reader->GetPageRotate(page - 1));
    // The page's objects are placed as setupPage places them
    // (pageSpaceToPage): the box moved to 0, y down, then turned by the
    // device's rotation, with the sides of a 270 page exchanged. The view's
    // numbers go there from its page space (y down from the top).
    float media[4];
    m_reader->GetPageMediaBox(page - 1, media);
    const double dx = media[0] < 0 ? -double(media[0]) : 0.0;
    const double dy = media[1] < 0 ? -double(media[1]) : 0.0;
    if (rotation == 0 && dx == 0 && dy == 0)
        return view;
    double width = double(media[2]) + dx;
    double height = double(media[3]) + dy;
    const QTransform fromView(1, 0, 0, -1, 0, destinationPageHeight(page));
    if (rotation == 270)
        std::swap(width, height);
    const QTransform place = QTransform(1, 0, 0, -1, dx, height - dy)
                             * pageRotationTransform(height, width, rotation);
    return turnedView(view, fromView * place);
}

void QPDFParser::setGoTo(pdf_action_t& r, const DestinationRecord& q) const
{
    r.page = q.page;
    setGoToView(r, turnedForPage(q.page, q.view));
}

DestinationRecord QPDFParser::lookUpDestination(PdfObject* destination)
{
    DestinationRecord q;
    if (PdfObject::IsNameOrString(destination)) {
        q = namedDestination(destinationKey(destination), destination->GetTag() == PdfTypeName)
                .value_or(DestinationRecord());
    } else if (PdfObject::IsArray(destination)) {
        readDestination(destination, q);
    }
    return q;
}

DestinationView QPDFParser::readView(const PdfObject* destination, int page) const
{
    const PdfArray* a = static_cast<const PdfArray*>(destination);
    // An unknown or missing fit shows the page as the viewer shows it.
    DestinationView view;
    const PdfObject* kind = a->At(1);
    if (!kind || kind->GetTag() != PdfTypeName || !destinationFitFromName(PdfObject::GetText(kind).toLatin1(), &view.fit)) {
        view.fit = DestinationFit::XYZ;
        return view;
    }
    const double height = destinationPageHeight(page);
    for (int i = 0; i < destinationFitValueCount(view.fit); ++i) {
        const PdfObject* v = a->At(2 + i);
        if (!v || !v->IsNumber() || !std::isfinite(PdfObject::NumberValue(v)))
            continue;   // null
        const double x = PdfObject::NumberValue(v);
        view.values[size_t(i)] = destinationValueIsY(view.fit, i) ? height - x : x;
    }
    return view;
}

void QPDFParser::readDestination(PdfObject* destination, DestinationRecord& q)
{
    q.page = -1;
    q.view = DestinationView();
    const PdfArray* a = PdfObject::IsArray(destination) ? static_cast<PdfArray*>(destination) : nullptr;
    if (!a || a->GetSize() < 1)
        return;
    const PdfObject* first = a->At(0);
    if (first && first->IsReference())
        q.page = m_reader->FindPageIndex(first->GetObjectNumber());
    else if (first && first->IsNumber())
        q.page = pdfTruncToInt(PdfObject::NumberValue(first)) + 1;
    q.view = readView(a, q.page);
}

void QPDFParser::readStringArray(const PdfObject* object, QVector<QString>& list)
{
    if (!object)
        return;
    if (object->GetTag() == PdfTypeString) {
        list.append(textStringToQString(object));
        return;
    }
    if (object->GetTag() != PdfTypeArray)
        return;
    const PdfArray* a = static_cast<const PdfArray*>(object);
    for (int i = 0; i < a->GetSize(); ++i)
        if (a->At(i) && a->At(i)->GetTag() == PdfTypeString)
            list.append(textStringToQString(a->At(i)));
}

namespace {

// /F of a Launch or SubmitForm action, taken as it stands: a file
// file dictionary's /F (else /UF), or a string.
QString actionFile(const PdfObject* action)
{
    const PdfObject* f = GetDictValue(action, "F");
    if (!f)
        return QStringLiteral("");
    if (f->GetTag() == PdfTypeDictionary) {
        const QString name = QPDFParser::textStringToQString(GetDictValue(f, "F"));
        return name.isEmpty() ? QPDFParser::textStringToQString(GetDictValue(f, "UF")) : name;
    }
    return QPDFParser::textStringToQString(f);
}

// The destination of a GoToR action, kept as written: the page of the
// other file cannot be looked up here, so the page is a number (from 1) and
// the view's numbers stay in that file's PDF space.
void readRemoteDestination(const PdfObject* d, pdf_action_t& r)
{
    if (!d)
        return;
    if (PdfObject::IsNameOrString(d)) {
        r.destination = d->GetTag() == PdfTypeName ? PdfObject::GetText(d) : QPDFParser::textStringToQString(d);
        return;
    }
    if (!PdfObject::IsArray(d))
        return;
    const PdfArray* a = static_cast<const PdfArray*>(d);
    const PdfObject* first = a->At(0);
    if (!first || !first->IsNumber())
        return;
    const double page = PdfObject::NumberValue(first);
    if (!(page >= 0 && page < double(bounds::kMaxPages)))
        return;
    r.remotePage = int(page) + 1;
    const PdfObject* kind = a->At(1);
    if (!kind || kind->GetTag() != PdfTypeName)
        return;
    r.view = PdfObject::GetText(kind);
    // No view has more than four numbers.
    for (int i = 2; i < a->GetSize() && i < 6; ++i) {
        const PdfObject* v = a->At(i);
        r.viewParams.append(v && v->IsNumber() ? PdfObject::NumberValue(v) : std::nan(""));
    }
}

} // namespace

void QPDFParser::readAction(PdfObject* action, QVector<pdf_action_t>& out, const QString& trigger)
{
    // The /Next chain is walked in a loop; it ends at an action already met
    // or past the chain bound.
    QSet<int> seen;
    // Every resolved action stays held until the walk ends: a direct /Next
    // dictionary lives inside the action that names it.
    std::vector<HeldObject> held;
    PdfObject* a = action;
    int count = 0;
    while (a && a->GetTag() == PdfTypeDictionary) {
        if (a->GetObjectNumber() > 0) {
            if (seen.contains(a->GetObjectNumber())) {
                pdfLog("QPDFParser::readAction: action chain loops: stopped.");
                break;
            }
            seen.insert(a->GetObjectNumber());
        }
        if (++count > bounds::kMaxActionChain) {
            pdfLog("QPDFParser::readAction: action chain too long: cut.");
            break;
        }
        pdf_action_t r = newActionRecord();
        r.trigger = trigger;
        r.kind = dictText(a, "S");
        if (r.kind == QLatin1String("GoTo")) {
            HeldObject d(m_reader, GetDictValue(a, "D") ? GetDictValue(a, "D") : GetDictValue(a, "Dest"));
            if (d && PdfObject::IsNameOrString(d.get())) {
                if (const auto named = namedDestination(destinationKey(d.get()), d.get()->GetTag() == PdfTypeName))
                    setGoTo(r, *named);
            } else if (d.array()) {
                DestinationRecord q;
                readDestination(d.get(), q);
                setGoTo(r, q);
            }
        } else if (r.kind == QLatin1String("GoToR")) {
            r.file = actionFile(a);
            HeldObject d(m_reader, GetDictValue(a, "D"));
            readRemoteDestination(d.get(), r);
        } else if (r.kind == QLatin1String("Named")) {
            r.name = dictText(a, "N");
        } else if (r.kind == QLatin1String("JavaScript")) {
            r.script = textStringToQString(GetDictValue(a, "JS"));
        } else if (r.kind == QLatin1String("Launch")) {
            r.file = actionFile(a);
        } else if (r.kind == QLatin1String("URI")) {
            r.uri = dictText(a, "URI");
        } else if (r.kind == QLatin1String("Hide")) {
            readStringArray(GetDictValue(a, "T"), r.fields);
            // /H defaults to true: without it the fields are hidden.
            r.hide = GetDictBool(a, "H") != 0;
        } else if (r.kind == QLatin1String("SubmitForm")) {
            r.submitFlags = pdfTruncToInt(GetDictReal(a, "Flags"));
            r.file = actionFile(a);
            readStringArray(GetDictValue(a, "Fields"), r.fields);
        } else if (r.kind == QLatin1String("ResetForm")) {
            readStringArray(GetDictValue(a, "Fields"), r.fields);
            r.resetFlags = pdfTruncToInt(GetDictReal(a, "Flags"));
        }
        r.index = int(out.size());
        out.append(r);
        held.push_back(HeldObject::link(m_reader, GetDictValue(a, "Next")));
        a = held.back().get();
    }
}

void QPDFParser::readAdditionalActions(PdfObject* dict, QVector<pdf_action_t>& out)
{
    if (!dict)
        return;
    PdfObject* dValue = GetDictValue(dict, "D") ? GetDictValue(dict, "D") : GetDictValue(dict, "Dest");
    HeldObject d(m_reader, dValue);
    if (d) {
        // A destination that names no page gives a GoTo without page (-1).
        const DestinationRecord q = lookUpDestination(d.get());
        pdf_action_t r = newActionRecord();
        r.kind = QStringLiteral("GoTo");
        r.trigger = QStringLiteral("A");
        setGoTo(r, q);
        r.index = int(out.size());
        out.append(r);
    }
    {
        HeldObject a(m_reader, GetDictValue(dict, "A"));
        readAction(a.get(), out, QStringLiteral("A"));
    }
    HeldObject aa(m_reader, GetDictValue(dict, "AA"));
    if (!aa.isDict())
        return;
    static const char* const keys[][2] = {{"U", "A"}, {"E", "E"}, {"X", "X"}, {"D", "D"}, {"Fo", "Fo"}, {"Bl", "Bl"}};
    for (const auto& k : keys) {
        HeldObject a(m_reader, aa.entry(k[0]));
        readAction(a.get(), out, QString::fromLatin1(k[1]));
    }
}
