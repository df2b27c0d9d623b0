#include "Type3Original.h"

#include "OriginalImageRead.h"
#include "QPDFParser.h"
#include "ResolvedObject.h"
#include "font_record.h"
#include "type3_font.h"

#include "PdfObject.h"
#include "PdfParser.h"

#include <algorithm>
#include <cmath>

namespace {

// /Widths as the file gives them (glyph space, fractions kept), by code.
void readWidths(PdfParser* reader, PdfObject* fontDict, float* widths)
{
    ResolvedObject array(reader, GetDictValue(fontDict, "Widths"));
    const int n = PdfObject::GetArraySize(array.get());
    const int first = reader->GetInt(fontDict, "FirstChar");
    if (first < 0 || first > 255)
        return;
    for (int i = 0; i < n && first + i <= 255; ++i) {
        ResolvedObject w(reader, PdfObject::GetArrayItem(array.get(), i));
        const double v = w && w->IsNumber() ? PdfObject::GetReal(w.get()) : 0.0;
        widths[first + i] = std::isfinite(v) ? float(v) : 0.0f;
    }
}

} // namespace

OriginalFontPtr read_type3_original(QPDFParser* loader, const font_record* f, PdfObject* fontDict, int number)
{
    const type3_font* t = f ? f->type3 : nullptr;
    PdfParser* reader = loader ? loader->reader() : nullptr;
    if (!t || !t->outlined || !reader || !fontDict)
        return nullptr;
    auto original = std::make_shared<OriginalFont>();
    original->copied = originalDictionaryOf(reader, fontDict, std::max(number, 0));
    original->emScale = t->em_scale;
    const matrix& m = t->font_matrix;
    const float fm[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    std::copy(fm, fm + 6, original->fontMatrix);
    readWidths(reader, fontDict, original->widths);
    return original;
}
