#include "ExtGState.h"

#include "InterpreterState.h"
#include "OriginalImageRead.h"
#include "QPDFParser.h"
#include "ResolvedObject.h"
#include "TextOperators.h"
#include "XObjects.h"
#include "font_record.h"

#include "PdfLog.h"
#include "PdfObject.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kBlendNames[kBlendModeCount] = {
    "Normal",    "Multiply",  "Screen",     "Overlay",   "Darken",     "Lighten", "ColorDodge", "ColorBurn",
    "HardLight", "SoftLight", "Difference", "Exclusion", "Hue",        "Saturation", "Color",   "Luminosity",
};

float number(PdfObject* v)
{
    return v && v->IsNumber() ? float(PdfObject::GetReal(v)) : 0.0f;
}

// Alpha outside 0..1 (or not a number at all) would reach the device and the
// saved file as it stands: it is clamped when it is read.
float clampedAlpha(PdfObject* v)
{
    const float a = number(v);
    if (!(a >= 0.0f))
        return 0.0f;
    return a > 1.0f ? 1.0f : a;
}

int applyFont(QPDFParser* loader, InterpreterState* s, PdfObject* resources, PdfObject* value)
{
    if (!PdfObject::IsArray(value) || PdfObject::GetArraySize(value) != 2) {
        pdfLog("cannot load extgstate /Font");
        return -1;
    }
    GraphicsState& g = s->gs();
    g.font = nullptr;
    PdfObject* entry = PdfObject::GetArrayItem(value, 0);
    {
        ResolvedObject font(loader ? loader->reader() : nullptr, entry);
        if (!font || !font->IsDictOrStream()) {
            pdfLog("cannot load extgstate /Font1");
            return -1;
        }
    }
    // Through the page's font cache, like Tf: the same font object named by
    // many states is loaded once per page and released with the page.
    font_record* f = find_or_load_page_font(loader, resources, entry, s->name);
    if (!f) {
        pdfLog("cannot load extgstate /Font0");
        return -1;
    }
    g.font = f;
    g.fontSize = number(PdfObject::GetArrayItem(value, 1));
    return 0;
}

void clearSoftMask(GraphicsState& g)
{
    drop_xobject(g.softMask);
    g.softMask = nullptr;
    g.softMaskAsRead.reset();
}

int applySoftMask(QPDFParser* loader, InterpreterState* s, PdfObject* value)
{
    GraphicsState& g = s->gs();
    if (value && (value->GetTag() == PdfTypeName || value->IsString())) {
        if (PdfObject::GetText(value) == QLatin1String("None"))
            clearSoftMask(g);
        else
            pdfLog("extgstate error load SMask");
        return 0;
    }
    if (!value || !value->IsDictOrStream()) {
        pdfLog("extgstate error load SMask");
        return 0;
    }
    clearSoftMask(g);
    PdfParser* reader = loader ? loader->reader() : nullptr;
    ResolvedObject group(reader, GetDictValue(value, "G"));
    if (!group) {
        pdfLog("error load softmask group ");
        return -1;
    }
    FormXObject* form = nullptr;
    if (group->GetTag() != PdfTypeStream || load_xobject(loader, &form, group.get()) < 0) {
        if (group->GetTag() != PdfTypeStream)
            pdfLog("cannot load xobject ");
        return -1;
    }
    g.softMask = form;
    g.softMaskMatrix = g.transformation;
    const int n = form->groupSpace ? form->groupSpace->n : 1;
    const int count = n < 32 ? n : 32;
    std::memset(g.softMaskBackdrop, 0, sizeof g.softMaskBackdrop);
    ResolvedObject backdrop(reader, GetDictValue(value, "BC"));
    if (backdrop && PdfObject::IsArray(backdrop.get())) {
        const int have = PdfObject::GetArraySize(backdrop.get());
        for (int i = 0; i < count && i < have; ++i)
            g.softMaskBackdrop[i] = number(PdfObject::GetArrayItem(backdrop.get(), i));
    }
    g.softMaskLuminosity = GetDictLatin1(value, "S") == "Luminosity" ? 1 : 0;
    // A group without resources of its own takes those of the content that
    // sets it, which a copy of the entry would not carry: such a mask is
    // written from its coverage instead. A mask set again takes the copy
    // made at its first setting.
    if (GetDictValue(group.get(), "Resources"))
        g.softMaskAsRead = loader ? loader->keptSoftMasks().copyOf(reader, value) : keptValueOf(reader, value);
    return 0;
}

int applyEntry(QPDFParser* loader, InterpreterState* s, PdfObject* resources, const QString& key, PdfObject* value)
{
    GraphicsState& g = s->gs();
    StrokeStyle& st = g.strokeStyle;
    if (key == QLatin1String("LW")) {
        st.line_width = number(value);
    } else if (key == QLatin1String("LC")) {
        st.start_cap = st.dash_cap = st.end_cap = pdfTruncToInt(number(value));
    } else if (key == QLatin1String("LJ")) {
        st.line_join = pdfTruncToInt(number(value));
    } else if (key == QLatin1String("ML")) {
        st.miter_limit = number(value);
    } else if (key == QLatin1String("D")) {
        if (!PdfObject::IsArray(value) || PdfObject::GetArraySize(value) != 2) {
            pdfLog("cannot load extgstate /D");
            return -1;
        }
        ResolvedObject dashes(loader ? loader->reader() : nullptr, PdfObject::GetArrayItem(value, 0));
        set_dash_pattern(st, dashes.get(), number(PdfObject::GetArrayItem(value, 1)));
    } else if (key == QLatin1String("Font")) {
        return applyFont(loader, s, resources, value);
    } else if (key == QLatin1String("CA")) {
        g.strokePaint.alpha = clampedAlpha(value);
    } else if (key == QLatin1String("ca")) {
        g.fillPaint.alpha = clampedAlpha(value);
    } else if (key == QLatin1String("BM")) {
        PdfObject* name = PdfObject::IsArray(value) ? PdfObject::GetArrayItem(value, 0) : value;
        g.blendMode = PdfObject::IsNameOrString(name)
                          ? blend_mode_from_name(PdfObject::GetText(name).toLatin1().constData())
                          : BlendNormal;
    } else if (key == QLatin1String("SMask")) {
        return applySoftMask(loader, s, value);
    }
    return 0;
}

} // namespace

int blend_mode_from_name(const char* name)
{
    if (!name)
        return BlendNormal;
    for (int i = 0; i < kBlendModeCount; ++i)
        if (std::strcmp(name, kBlendNames[i]) == 0)
            return i;
    return BlendNormal;
}

const char* blend_mode_name(int mode)
{
    return mode >= 0 && mode < kBlendModeCount ? kBlendNames[mode] : kBlendNames[0];
}

int apply_extgstate(QPDFParser* loader, InterpreterState* s, PdfObject* resources, const PdfObject* dictionary)
{
    // Text shown before gs is drawn with the state it was shown in.
    flush_text(loader, s);
    const PdfDictionary* dict = nullptr;
    if (dictionary && dictionary->GetTag() == PdfTypeDictionary)
        dict = static_cast<const PdfDictionary*>(dictionary);
    else if (dictionary && dictionary->GetTag() == PdfTypeStream)
        dict = static_cast<const PdfStream*>(dictionary)->GetDictionary();
    if (!dict)
        return -1;
    PdfParser* reader = loader ? loader->reader() : nullptr;
    // The map keeps its keys sorted by code unit, which is the order the
    // entries apply in.
    const auto& entries = dict->Entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        ResolvedObject value(reader, it.value());
        if (applyEntry(loader, s, resources, it.key(), value.get()) < 0)
            return -1;
    }
    return 0;
}

int run_cmd_gs(QPDFParser* loader, InterpreterState* s, PdfObject* resources)
{
    PdfParser* reader = loader ? loader->reader() : nullptr;
    // The table itself is often given by reference (TeX's drawing packages
    // name one table with every state): kept parsed by the loader.
    ResourceTable table(loader, resources, "ExtGState");
    if (!table || !table->IsDictOrStream()) {
        pdfLog("cannot load extgstate: ExtGState is missing");
        return -1;
    }
    // A dictionary given by reference is parsed once per load and kept.
    PdfObject* value = GetDictValue(table.get(), s->name);
    const int number = value && value->IsReference() ? value->GetObjectNumber() : 0;
    const PdfObject* cached = number > 0 && loader ? loader->cachedExtGState(number) : nullptr;
    ResolvedObject entry(reader, cached ? nullptr : value);
    std::unique_ptr<PdfObject> parsed(!cached && loader && number > 0 ? entry.release() : nullptr);
    if (parsed && loader->cacheExtGState(number, parsed.get()))
        cached = parsed.release();
    const PdfObject* dictionary = cached ? cached : entry.get();
    if (!dictionary) {
        pdfLog("cannot load extgstate: obj is missing");
        return -1;
    }
    if (apply_extgstate(loader, s, resources, dictionary) < 0) {
        pdfLog("cannot run extgstate ");
        return -1;
    }
    return 0;
}
