#include "MarkedContent.h"

#include "InterpreterState.h"
#include "QPDFParser.h"
#include "TextOperators.h"

#include "DocumentModel.h"
#include "GlyphCapture.h"
#include "SplashQPainter.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"

#include <cstring>

namespace {

OptionalContentPtr innermost(const InterpreterState* s)
{
    return s->marks.empty() ? s->outerMarks : s->marks.back();
}

// The objects built from now on lie inside `next`; a text run collected
// inside the marks before ends first.
void enter(QPDFParser* loader, InterpreterState* s, const OptionalContentPtr& before, const OptionalContentPtr& next)
{
    if (before == next)
        return;
    flush_text(loader, s);
    DocumentModel::setBuildOptionalContent(next);
}

void open(QPDFParser* loader, InterpreterState* s, std::shared_ptr<OptionalContent> record)
{
    if (s->ignoredMarks > 0 || int(s->marks.size()) >= kMarkedContentStack) {
        ++s->ignoredMarks;
        return;
    }
    const OptionalContentPtr before = innermost(s);
    if (!record) {
        s->marks.push_back(before);
        return;
    }
    record->outer = before;
    record->hidden = record->hidden || isHiddenContent(before);
    // A glyph traced as an outline would carry what the mark hides into
    // every showing: its procedure draws it instead, each part in its mark.
    if (record->hidden && loader && loader->device())
        if (GlyphCapture* capture = loader->device()->capturingGlyph())
            capture->refuse();
    s->marks.push_back(std::move(record));
    enter(loader, s, before, s->marks.back());
}

// The properties of a BDC: the dictionary given in the content, or the
// entry of the resources' /Properties it names (resolved into `held`).
PdfObject* markProperties(QPDFParser* loader, InterpreterState* s, PdfObject* resources, PdfObject** held,
                          PdfObject** table, PdfObject** tableHeld)
{
    if (s->currentObject)
        return s->currentObject->GetTag() == PdfTypeDictionary ? s->currentObject : nullptr;
    if (!s->tag[0] || !s->name[0])
        return nullptr;
    PdfParser* reader = loader ? loader->reader() : nullptr;
    *table = GetDictValue(resources, "Properties");
    *tableHeld = reader && *table ? reader->Resolve(*table) : *table;
    PdfObject* entry = *tableHeld && (*tableHeld)->IsDictOrStream() ? GetDictValue(*tableHeld, s->name) : nullptr;
    *held = entry;
    return entry;
}

// A text string entry of a span's properties: false when absent.
bool spanText(PdfParser* reader, PdfObject* properties, const char* key, QString* out)
{
    PdfObject* value = GetDictValue(properties, key);
    PdfObject* text = reader && value ? reader->Resolve(value) : value;
    const bool present = text && text->IsString();
    if (present)
        *out = static_cast<PdfString*>(text)->GetText();
    pdfReleaseResolved(text, value);
    return present;
}

// The record a BDC opens: its optional-content membership for an /OC mark,
// its span entries for another; null when it has neither.
std::shared_ptr<OptionalContent> markRecord(QPDFParser* loader, InterpreterState* s, PdfObject* resources)
{
    PdfObject *entry = nullptr, *table = nullptr, *tableHeld = nullptr;
    PdfObject* properties = markProperties(loader, s, resources, &entry, &table, &tableHeld);
    const char* tag = s->currentObject ? s->name : s->tag;
    std::shared_ptr<OptionalContent> record;
    if (properties && std::strcmp(tag, "OC") == 0) {
        // The value as the properties hold it: a reference is read once,
        // a dictionary given in place at each use.
        if (loader && loader->hasOptionalContent())
            if (const OptionalContentPtr membership = loader->optionalContentOf(properties))
                record = std::make_shared<OptionalContent>(*membership);
    } else if (properties) {
        PdfParser* reader = loader ? loader->reader() : nullptr;
        PdfObject* resolved = reader ? reader->Resolve(properties) : properties;
        if (resolved && resolved->IsDictOrStream()) {
            OptionalContent span;
            span.hasActualText = spanText(reader, resolved, "ActualText", &span.actualText);
            span.hasAlt = spanText(reader, resolved, "Alt", &span.alt);
            span.hasLang = spanText(reader, resolved, "Lang", &span.lang);
            span.hasExpansion = spanText(reader, resolved, "E", &span.expansion);
            if (span.isSpan())
                record = std::make_shared<OptionalContent>(std::move(span));
        }
        pdfReleaseResolved(resolved, properties);
    }
    pdfReleaseResolved(tableHeld, table);
    return record;
}

} // namespace

void run_cmd_BMC(QPDFParser* loader, InterpreterState* s)
{
    open(loader, s, nullptr);
}

void run_cmd_BDC(QPDFParser* loader, InterpreterState* s, PdfObject* resources)
{
    open(loader, s, markRecord(loader, s, resources));
}

void run_cmd_EMC(QPDFParser* loader, InterpreterState* s)
{
    if (s->ignoredMarks > s->ignoredMarksFloor) {
        --s->ignoredMarks;
        return;
    }
    if (s->marks.size() <= s->marksFloor)
        return;   // an EMC without its mark in this run
    const OptionalContentPtr before = innermost(s);
    s->marks.pop_back();
    enter(loader, s, before, innermost(s));
}

void begin_marked_content(QPDFParser* loader, InterpreterState* s, const OptionalContentPtr& membership)
{
    open(loader, s, membership ? std::make_shared<OptionalContent>(*membership) : nullptr);
}

void end_marked_content(QPDFParser* loader, InterpreterState* s)
{
    run_cmd_EMC(loader, s);
}

MarksOfRun::MarksOfRun(QPDFParser* loader, InterpreterState* s)
    : m_loader(loader), m_state(s), m_outerFloor(s->marksFloor), m_outerIgnoredFloor(s->ignoredMarksFloor)
{
    s->marksFloor = s->marks.size();
    s->ignoredMarksFloor = s->ignoredMarks;
}

MarksOfRun::~MarksOfRun()
{
    InterpreterState* s = m_state;
    s->ignoredMarks = s->ignoredMarksFloor;
    if (s->marks.size() > s->marksFloor) {
        const OptionalContentPtr before = innermost(s);
        s->marks.resize(s->marksFloor);
        enter(m_loader, s, before, innermost(s));
    }
    s->marksFloor = m_outerFloor;
    s->ignoredMarksFloor = m_outerIgnoredFloor;
}
