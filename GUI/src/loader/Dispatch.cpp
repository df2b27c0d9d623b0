// Operator dispatch: a keyword of one to three characters is packed into an
// integer (first character in the lowest byte) and switched on; longer
// keywords and keywords outside the table do nothing.
#include "ContentRun.h"

#include "ExtGState.h"
#include "InterpreterState.h"
#include "QPDFParser.h"
#include "ShadingLoading.h"
#include "TextOperators.h"
#include "XObjects.h"

#include "PdfLog.h"
#include "PdfObject.h"

#include "DocumentModel.h"
#include "PdfParser.h"

#include <QByteArray>

#include <cstring>

namespace {

constexpr int pack(const char* k)
{
    int v = 0;
    for (int i = 0; i < 3 && k[i]; ++i)
        v |= int((unsigned char)k[i]) << (8 * i);
    return v;
}

// The objects built from now on are drawn in the innermost group that is
// off when there is one (what lies inside it is not drawn, whatever inner
// marks say), else in the innermost group.
void applyMarks(const InterpreterState* s)
{
    OptionalContentPtr chosen;
    QString actualText;
    for (const OptionalContentPtr& g : s->marks) {
        if (g && g->group && (g->hidden || !chosen || !chosen->hidden))
            chosen = g;
        if (g && !g->actualText.isEmpty())
            actualText = g->actualText;
    }
    // Text inside a span with a replacement carries it, with its group.
    if (!actualText.isEmpty()) {
        auto both = std::make_shared<OptionalContent>();
        if (chosen) {
            both->group = chosen->group;
            both->hidden = chosen->hidden;
        }
        both->actualText = actualText;
        chosen = std::move(both);
    }
    DocumentModel::setBuildOptionalContent(std::move(chosen));
}

void beginMarkedContent(InterpreterState* s, OptionalContentPtr group)
{
    if (s->ignoredMarks > 0 || int(s->marks.size()) >= kMarkedContentStack) {
        ++s->ignoredMarks;
        return;
    }
    const bool changes = group != nullptr;
    s->marks.push_back(std::move(group));
    if (changes)
        applyMarks(s);
}

void endMarkedContent(InterpreterState* s)
{
    if (s->ignoredMarks > 0) {
        --s->ignoredMarks;
        return;
    }
    if (s->marks.empty())
        return;   // an EMC without its mark
    const bool changes = s->marks.back() != nullptr;
    s->marks.pop_back();
    if (changes)
        applyMarks(s);
}

// The replacement text of a BDC mark's properties (given in the content or
// named in the resources' /Properties): its /ActualText.
OptionalContentPtr markActualText(QPDFParser* loader, InterpreterState* s, PdfObject* resources)
{
    PdfObject* properties = s->currentObject;
    PdfObject* resolved = nullptr;
    PdfObject* table = nullptr;
    PdfParser* reader = loader ? loader->reader() : nullptr;
    if (!properties && s->name[0] && s->tag[0]) {
        table = GetDictValue(resources, "Properties");
        resolved = reader && table ? reader->Resolve(table) : table;
        properties = resolved && resolved->IsDictOrStream() ? GetDictValue(resolved, s->name) : nullptr;
    }
    OptionalContentPtr record;
    PdfObject* value = properties && properties->IsDictOrStream() ? GetDictValue(properties, "ActualText") : nullptr;
    PdfObject* text = reader && value ? reader->Resolve(value) : value;
    if (text && text->IsString()) {
        auto made = std::make_shared<OptionalContent>();
        made->actualText = static_cast<PdfString*>(text)->GetText();
        if (!made->actualText.isEmpty())
            record = std::move(made);
    }
    pdfReleaseResolved(text, value);
    pdfReleaseResolved(resolved, table);
    return record;
}

// The optional-content group of a BDC mark: "/OC /name BDC" with the name
// in the resources' /Properties.
OptionalContentPtr markGroup(QPDFParser* loader, InterpreterState* s, PdfObject* resources)
{
    if (!loader || !loader->hasOptionalContent() || s->currentObject || std::strcmp(s->tag, "OC") != 0
        || !s->name[0])
        return nullptr;
    PdfParser* reader = loader->reader();
    PdfObject* table = GetDictValue(resources, "Properties");
    PdfObject* resolved = reader && table ? reader->Resolve(table) : table;
    PdfObject* entry = resolved && resolved->IsDictOrStream() ? GetDictValue(resolved, s->name) : nullptr;
    OptionalContentPtr group = loader->optionalContentOf(entry);
    pdfReleaseResolved(resolved, table);
    return group;
}

OptionalContentPtr xobjectGroupOf(QPDFParser* loader, PdfObject* resources, const char* name)
{
    if (!loader || !loader->hasOptionalContent() || !name[0])
        return nullptr;
    PdfParser* reader = loader->reader();
    PdfObject* table = GetDictValue(resources, "XObject");
    PdfObject* resolved = reader && table ? reader->Resolve(table) : table;
    PdfObject* entry = resolved && resolved->IsDictOrStream() ? GetDictValue(resolved, name) : nullptr;
    OptionalContentPtr group = loader->xobjectGroup(entry);
    pdfReleaseResolved(resolved, table);
    return group;
}

} // namespace

int dispatch_operator(QPDFParser* loader, InterpreterState* s, PdfObject* resources, PdfObject* fonts,
                      ContentCursor& cursor, const char* keyword)
{
    // Longer than three characters, or empty: nothing to run.
    if (keyword[0] == 0 || (keyword[1] != 0 && keyword[2] != 0 && keyword[3] != 0))
        return 0;
    GraphicsState& g = s->gs();
    const float* o = s->operands;
    switch (pack(keyword)) {
    // graphics state
    case pack("q"): run_cmd_q(loader, s); break;
    case pack("Q"): run_cmd_Q(loader, s); break;
    case pack("cm"): run_cmd_cm(loader, s); break;
    case pack("w"): run_cmd_w(loader, s); break;
    case pack("J"): run_cmd_J(loader, s); break;
    case pack("j"): run_cmd_j(loader, s); break;
    case pack("M"): run_cmd_M(loader, s); break;
    case pack("d"): run_cmd_d(loader, s); break;
    case pack("gs"):
        if (run_cmd_gs(loader, s, resources) < 0)
            pdfLog("cannot run_cmd_gs ");
        break;
    // colour
    case pack("g"): run_cmd_device_color(loader, s, false, 1); break;
    case pack("G"): run_cmd_device_color(loader, s, true, 1); break;
    case pack("rg"): run_cmd_device_color(loader, s, false, 3); break;
    case pack("RG"): run_cmd_device_color(loader, s, true, 3); break;
    case pack("k"): run_cmd_device_color(loader, s, false, 4); break;
    case pack("K"): run_cmd_device_color(loader, s, true, 4); break;
    case pack("cs"): run_cmd_cs(loader, s, resources, false); break;
    case pack("CS"): run_cmd_cs(loader, s, resources, true); break;
    case pack("sc"):
    case pack("scn"): run_cmd_scn(loader, s, resources, false); break;
    case pack("SC"):
    case pack("SCN"): run_cmd_scn(loader, s, resources, true); break;
    // path construction
    case pack("m"): run_cmd_m(loader, s); break;
    case pack("l"): run_cmd_l(loader, s); break;
    case pack("c"): run_cmd_c(loader, s); break;
    case pack("v"): run_cmd_v(loader, s); break;
    case pack("y"): run_cmd_y(loader, s); break;
    case pack("h"): run_cmd_h(loader, s); break;
    case pack("re"): run_cmd_re(loader, s); break;
    // painting
    case pack("f"):
    case pack("F"): show_path(loader, s, false, true, false, false); break;
    case pack("f*"): show_path(loader, s, false, true, false, true); break;
    case pack("S"): show_path(loader, s, false, false, true, false); break;
    case pack("s"): show_path(loader, s, true, false, true, false); break;
    case pack("B"): show_path(loader, s, false, true, true, false); break;
    case pack("B*"): show_path(loader, s, false, true, true, true); break;
    case pack("b"): show_path(loader, s, true, true, true, false); break;
    case pack("b*"): show_path(loader, s, true, true, true, true); break;
    case pack("n"): show_path(loader, s, false, false, false, false); break;
    case pack("W"): run_cmd_W(loader, s, false); break;
    case pack("W*"): run_cmd_W(loader, s, true); break;
    // text state, kept in the graphics state
    case pack("BT"): run_cmd_BT(loader, s); break;
    case pack("ET"): run_cmd_ET(loader, s); break;
    case pack("Tc"): g.charSpacing = o[0]; break;
    case pack("Tw"): g.wordSpacing = o[0]; break;
    case pack("TL"): g.leading = o[0]; break;
    case pack("Ts"): g.rise = o[0]; break;
    case pack("Tr"): g.renderMode = pdfTruncToInt(o[0]); break;
    case pack("Tz"): run_cmd_Tz(loader, s); break;
    case pack("Tf"): run_cmd_Tf(loader, s, resources, fonts); break;
    case pack("Td"): run_cmd_Td(loader, s); break;
    case pack("TD"): run_cmd_TD(loader, s); break;
    case pack("Tm"): run_cmd_Tm(loader, s); break;
    case pack("T*"): run_cmd_Tstar(loader, s); break;
    case pack("Tj"):
    case pack("TJ"): run_cmd_Tj(loader, s); break;
    case pack("'"): run_cmd_quote(loader, s); break;
    case pack("\""): run_cmd_dquote(loader, s); break;
    // XObjects, shadings, inline images
    case pack("Do"): {
        // A form or picture of an optional-content group is built in it.
        const OptionalContentPtr group = xobjectGroupOf(loader, resources, s->name);
        if (group)
            beginMarkedContent(s, group);
        run_cmd_Do(loader, s, resources);
        if (group)
            endMarkedContent(s);
        break;
    }
    // marked content: optional-content groups are followed, other marks
    // only counted
    case pack("BMC"): beginMarkedContent(s, nullptr); break;
    case pack("BDC"): {
        OptionalContentPtr mark = markGroup(loader, s, resources);
        if (!mark)
            mark = markActualText(loader, s, resources);
        beginMarkedContent(s, std::move(mark));
        break;
    }
    case pack("EMC"): endMarkedContent(s); break;
    case pack("sh"):
        if (run_cmd_sh(loader, s, resources) < 0)
            pdfLog("cannot run_cmd_sh ");
        break;
    case pack("BI"):
        if (run_cmd_BI(loader, s, resources, cursor) < 0) {
            pdfLog("cannot run_cmd_BI ");
            return -1;
        }
        break;
    // accepted without effect: BX, EX, MP, DP, d0, d1, ri, i
    default: break;
    }
    return 0;
}
