#include "Type3Original.h"

#include "OriginalImageRead.h"
#include "QPDFParser.h"
#include "font_record.h"
#include "type3_font.h"

#include "PdfParser.h"

#include <algorithm>

OriginalFontPtr read_type3_original(QPDFParser* loader, const font_record* f, PdfObject* fontDict, int number)
{
    const type3_font* t = f ? f->type3 : nullptr;
    PdfParser* reader = loader ? loader->reader() : nullptr;
    if (!t || !reader || !fontDict)
        return nullptr;
    auto original = std::make_shared<OriginalFont>();
    original->copied = originalDictionaryOf(reader, fontDict, std::max(number, 0));
    original->emScale = t->em_scale;
    const matrix& m = t->font_matrix;
    const float fm[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    std::copy(fm, fm + 6, original->fontMatrix);
    std::copy(t->width, t->width + 256, original->widths);
    return original;
}
