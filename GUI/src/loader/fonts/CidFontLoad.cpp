/*
 * Loads composite fonts in two steps. load_type0_font resolves the entries of the Type0 dictionary
 * and checks the first descendant, then load_cid_font builds the record from them. The order there
 * matters: the descriptor supplies the face, whose kind decides whether CIDs need a glyph map, and
 * the encoding supplies the writing mode, which decides whether vertical metrics are read. The
 * record goes to the caller only when all required parts have loaded.
 */
#include "CidFontLoad.h"

#include "CMapLoad.h"
#include "FontLoad.h"
#include "font_record.h"
#include "QPDFParser.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>

namespace {

// Each row pairs a collection, written Registry-Ordering, with the system CMap that takes its CIDs
// to Unicode.
const char* const kUnicodeCollections[][2] = {
    {"Adobe-CNS1", "Adobe-CNS1-UCS2"},     {"Adobe-GB1", "Adobe-GB1-UCS2"},
    {"Adobe-Japan1", "Adobe-Japan1-UCS2"}, {"Adobe-Japan2", "Adobe-Japan2-UCS2"},
    {"Adobe-Korea1", "Adobe-Korea1-UCS2"},
};

// Resolves the element first, so the arrays may hold indirect numbers.
int intAt(PdfParser* parser, PdfObject* array, int i)
{
    ResolvedObject v(parser, PdfObject::GetArrayItem(array, i));
    return pdfTruncToInt(PdfObject::NumberValue(v.get()));
}

void readHorizontalMetrics(PdfParser* parser, font_record* f, PdfObject* cidFont)
{
    PdfObject* dw = GetDictValue(cidFont, "DW");
    // A DW that is missing or is not a direct number gives the default width 1000.
    f->default_hmetric.width = dw && dw->IsNumber() ? pdfTruncToInt(PdfObject::GetReal(dw)) : 1000;
    ResolvedObject w(parser, GetDictValue(cidFont, "W"));
    const int n = PdfObject::GetArraySize(w.get());
    // Entries have two forms, told apart by the second item: "c [w ...]" gives widths to
    // consecutive CIDs, "c0 c1 w" one width to a range. [10 [500 600] 20 30 700] sets CID 10 to
    // 500, 11 to 600 and 20 to 30 to 700, with i going 0, 2, 5.
    for (int i = 0; i < n;) {
        const int c0 = intAt(parser, w.get(), i);
        ResolvedObject next(parser, PdfObject::GetArrayItem(w.get(), i + 1));
        if (PdfObject::IsArray(next.get()) && next) {
            const int m = PdfObject::GetArraySize(next.get());
            for (int k = 0; k < m; ++k)
                font_add_hmetric(f, c0 + k, c0 + k, intAt(parser, next.get(), k));
            i += 2;
        } else {
            const int c1 = intAt(parser, w.get(), i + 1);
            font_add_hmetric(f, c0, c1, intAt(parser, w.get(), i + 2));
            i += 3;
        }
    }
    // The array may list CIDs in any order, so sorting waits until all are added.
    font_sort_hmetrics(f);
}

void readVerticalMetrics(PdfParser* parser, font_record* f, PdfObject* cidFont)
{
    ResolvedObject dw2(parser, GetDictValue(cidFont, "DW2"));
    // Without DW2 the defaults already in the record stay. The values are clamped because the
    // fields have 16 bits.
    if (dw2) {
        f->default_vmetric.y = std::int16_t(qBound(-32768, intAt(parser, dw2.get(), 0), 32767));
        f->default_vmetric.width = std::int16_t(qBound(-32768, intAt(parser, dw2.get(), 1), 32767));
    }
    ResolvedObject w2(parser, GetDictValue(cidFont, "W2"));
    const int n = PdfObject::GetArraySize(w2.get());
    for (int i = 0; i < n;) {
        const int c0 = intAt(parser, w2.get(), i);
        ResolvedObject next(parser, PdfObject::GetArrayItem(w2.get(), i + 1));
        if (PdfObject::IsArray(next.get()) && next) {
            const int m = PdfObject::GetArraySize(next.get());
            // Each CID takes three numbers, the advance and then the origin's x and y; the call
            // wants the advance last. In [5 [-1000 250 772]] CID 5 gets x 250, y 772 and advance
            // -1000. An incomplete last group is ignored.
            for (int k = 0; k + 2 < m; k += 3)
                font_add_vmetric(f, c0 + k / 3, c0 + k / 3, intAt(parser, next.get(), k + 1),
                                 intAt(parser, next.get(), k + 2), intAt(parser, next.get(), k));
            i += 2;
        } else {
            // The range form takes five items, c0 c1 and then the same three numbers, hence the
            // step of 5.
            const int c1 = intAt(parser, w2.get(), i + 1);
            font_add_vmetric(f, c0, c1, intAt(parser, w2.get(), i + 3), intAt(parser, w2.get(), i + 4),
                             intAt(parser, w2.get(), i + 2));
            i += 5;
        }
    }
    font_sort_vmetrics(f);
}

// 0, or -1 when the font must fail.
int mapCidsToGlyphs(QPDFParser* loader, font_record* f, PdfObject* cidFont, const QByteArray& collection)
{
    PdfParser* parser = loader->reader();
    PdfObject* entry = GetDictValue(cidFont, "CIDToGIDMap");
    ResolvedObject map(parser, entry);
    if (map && map.get()->GetTag() == PdfTypeStream) {
        QByteArray data;
        static_cast<PdfStream*>(map.get())->GetData(data);
        // Two bytes make one entry, so an odd last byte is dropped; entries past 64 Ki are not
        // kept.
        const int n = int(qMin<qsizetype>(data.size() / 2, 0x10000));
        // At least one element is requested, since calloc may return null for a size of zero and
        // that would look like a failure.
        auto* table = static_cast<std::uint16_t*>(std::calloc(size_t(n > 0 ? n : 1), sizeof(std::uint16_t)));
        if (!table)
            return -1;
        // Entry i is the glyph of CID i, high byte first: with bytes 2 and 3 being 01 05, CID 1
        // gets glyph 261.
        for (int i = 0; i < n; ++i)
            table[i] = std::uint16_t(((unsigned char)data[2 * i] << 8) | (unsigned char)data[2 * i + 1]);
        f->cid_to_gid = table;
        f->cid_to_gid_len = n;
        return 0;
    }
    const bool direct = !entry || !entry->IsReference();
    // Glyph numbers of a substitute face have no relation to the font's CIDs, so the way leads
    // through Unicode: glyph_cmap goes from CID to character, and the face's Unicode charmap from
    // there to a glyph. A face without that charmap fails the font.
    if (direct && f->font->ft_substitute) {
        if (FT_Select_Charmap(f->font->ft_face, FT_ENCODING_UNICODE) != 0)
            return -1;
        // A collection that is not in the table leaves glyph_cmap unset and is not an error.
        for (const auto& row : kUnicodeCollections) {
            if (collection != row[0])
                continue;
            if (load_system_cmap(loader, &f->glyph_cmap, QString::fromLatin1(row[1])) < 0) {
                pdfLog("cannot load system cmap");
                return -1;
            }
            break;
        }
    }
    return 0;
}

} // namespace

int load_type0_font(QPDFParser* loader, font_record** out, PdfObject* type0)
{
    *out = nullptr;
    PdfParser* parser = loader->reader();
    ResolvedObject descendants(parser, GetDictValue(type0, "DescendantFonts"));
    if (!descendants)
        return -1;
    // Only the first descendant is used.
    ResolvedObject cidFont(parser, PdfObject::GetArrayItem(descendants.get(), 0));
    if (!cidFont)
        return -1;
    ResolvedObject subtype(parser, GetDictValue(cidFont.get(), "Subtype"));
    ResolvedObject encoding(parser, GetDictValue(type0, "Encoding"));
    ResolvedObject toUnicode(parser, GetDictValue(type0, "ToUnicode"));
    // ToUnicode may be absent; Encoding and Subtype may not.
    if (!encoding || !subtype || !PdfObject::IsNameOrString(subtype.get()))
        return -1;
    const QString kind = PdfObject::GetText(subtype.get());
    if (kind != QLatin1String("CIDFontType0") && kind != QLatin1String("CIDFontType2"))
        return -1;
    // The raw pointers passed on stay valid because the ResolvedObject holders live until this
    // call returns.
    return load_cid_font(loader, out, cidFont.get(), encoding.get(), toUnicode.get());
}

int load_cid_font(QPDFParser* loader, font_record** out, PdfObject* cidFont, PdfObject* encoding,
                  PdfObject* toUnicode)
{
    *out = nullptr;
    PdfParser* parser = loader->reader();
    // An indirect BaseFont is not followed and leaves the name empty.
    PdfObject* baseEntry = GetDictValue(cidFont, "BaseFont");
    const QByteArray baseFont = baseEntry && !baseEntry->IsReference() ? PdfObject::GetText(baseEntry).toLatin1()
                                                                       : QByteArray();
    QByteArray collection;
    {
        ResolvedObject info(parser, GetDictValue(cidFont, "CIDSystemInfo"));
        if (!info)
            return -1;
        ResolvedObject registry(parser, GetDictValue(info.get(), "Registry"));
        ResolvedObject ordering(parser, GetDictValue(info.get(), "Ordering"));
        // Gives for example "Adobe-Japan1", the form the collection table is compared with.
        collection = (PdfObject::GetText(registry.get()) + QLatin1Char('-') + PdfObject::GetText(ordering.get()))
                         .toLatin1()
                         .left(255);
    }
    ResolvedObject descriptor(parser, GetDictValue(cidFont, "FontDescriptor"));
    if (!descriptor)
        return -1;
    font_record* f = font_record_create();
    // From here on a failure has to leave through fail(), which releases the record; the returns
    // above had none yet.
    auto fail = [&]() {
        font_record_release(f);
        return -1;
    };
    if (load_font_descriptor(loader, f, descriptor.get(), collection, baseFont) < 0)
        return fail();
    const FontKind kind = font_kind_from_face(f->font->ft_face);

    if (PdfObject::IsNameOrString(encoding) && encoding) {
        const QString name = PdfObject::GetText(encoding);
        // The two Identity encodings are built in with two-byte codes, so they need no file.
        if (name == QLatin1String("Identity-H"))
            f->encoding = identity_cmap(loader, 0, 2);
        else if (name == QLatin1String("Identity-V"))
            f->encoding = identity_cmap(loader, 1, 2);
        else if (load_system_cmap(loader, &f->encoding, name) < 0)
            return fail();
    } else if (encoding && encoding->GetTag() == PdfTypeStream) {
        if (load_embedded_cmap(loader, &f->encoding, encoding) < 0)
            return fail();
    } else {
        return fail();
    }
    // Each branch above has either set the encoding or returned, so it is not null here.
    f->wmode = f->encoding->wmode;

    if (kind == FontKindTrueType && mapCidsToGlyphs(loader, f, cidFont, collection) < 0)
        return fail();

    GlyphNames none;
    load_to_unicode(loader, f, none, collection, toUnicode);
    // Readers take a CID of these collections for the character of its
    // number when nothing else gives its text.
    if (collection == "Adobe-Identity" || collection == "Adobe-UCS")
        f->code_text = CodeTextUnicode;
    readHorizontalMetrics(parser, f, cidFont);
    // Horizontal fonts keep their default vertical metrics, and W2 is not read for them.
    if (f->wmode == 1)
        readVerticalMetrics(parser, f, cidFont);
    *out = f;
    return 0;
}
