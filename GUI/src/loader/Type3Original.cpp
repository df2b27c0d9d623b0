#include "Type3Original.h"

#include "OriginalImageRead.h"
#include "ResolvedObject.h"
#include "Type3Glyphs.h"
#include "XObjects.h"
#include "QPDFParser.h"
#include "font_record.h"
#include "type3_font.h"

#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"

#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

// The names the font's procedures use that `shownWith` gives (in one of the
// categories a procedure draws with); empty when the font has resources of
// its own or the content's name nothing it could use.
QSet<QByteArray> borrowedNames(QPDFParser* loader, type3_font* t, PdfObject* shownWith)
{
    QSet<QByteArray> offered;
    if (t->own_resources || !shownWith || !shownWith->IsDictOrStream())
        return offered;
    PdfParser* reader = loader->reader();
    for (const char* category : {"ExtGState", "ColorSpace", "Pattern", "Shading", "XObject", "Properties"}) {
        ResolvedObject table(reader, GetDictValue(shownWith, category), ResolvedObject::dictionaryOnly);
        if (table && table->GetTag() == PdfTypeDictionary) {
            for (const QString& key : static_cast<const PdfDictionary*>(table.get())->Entries().keys())
                offered.insert(key.toUtf8());
        }
    }
    QSet<QByteArray> used;
    if (offered.isEmpty())
        return used;
    // Fonts too, once something else is borrowed: a procedure may show text.
    ResolvedObject fonts(reader, GetDictValue(shownWith, "Font"), ResolvedObject::dictionaryOnly);
    if (fonts && fonts->GetTag() == PdfTypeDictionary) {
        for (const QString& key : static_cast<const PdfDictionary*>(fonts.get())->Entries().keys())
            offered.insert(key.toUtf8());
    }
    long long scanned = 0;
    QSet<int> seen;
    for (int code = 0; code < 256; ++code) {
        if (t->proc_object[code] < 0 || seen.contains(t->proc_object[code]))
            continue;
        seen.insert(t->proc_object[code]);
        const FormXObject* form = type3_glyph_procedure(loader, t, code);
        if (!form || !form->content.data)
            continue;
        const char* d = form->content.data;
        const int n = form->content.length;
        scanned += n;
        if (scanned > bounds::kMaxType3ScannedProcedureBytes)
            break;
        for (int i = 0; i < n; ++i) {
            if (d[i] != '/')
                continue;
            int end = i + 1;
            while (end < n && !std::strchr(" \t\r\n\f()<>[]{}/%", d[end]) && d[end] != 0)
                ++end;
            const QByteArray name(d + i + 1, end - i - 1);
            if (offered.contains(name) && used.size() < bounds::kMaxType3BorrowedNames)
                used.insert(name);
            i = end - 1;
        }
    }
    return used;
}

} // namespace

OriginalFontPtr read_type3_original(QPDFParser* loader, font_record* f, PdfObject* fontDict, int number,
                                    PdfObject* shownWith)
{
    type3_font* t = f ? f->type3 : nullptr;
    PdfParser* reader = loader ? loader->reader() : nullptr;
    if (!t || !reader || !fontDict)
        return nullptr;
    auto original = std::make_shared<OriginalFont>();
    const QSet<QByteArray> names = borrowedNames(loader, t, shownWith);
    original->copied = originalDictionaryOf(reader, fontDict, std::max(number, 0), shownWith, names);
    original->emScale = t->em_scale;
    const matrix& m = t->font_matrix;
    const float fm[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    std::copy(fm, fm + 6, original->fontMatrix);
    std::copy(t->width, t->width + 256, original->widths);
    return original;
}
