/*
 * Turns a PDF font dictionary into a font record. A simple font gets its FreeType face from the
 * embedded program or a substitute, then tables by character code for glyphs, Unicode values and
 * widths; composite fonts go to their own loader. The steps build on each other through the shared
 * record: the descriptor sets flags and face, the charmap is chosen before glyphs are looked up,
 * and names, glyphs and encoding are in place before the Unicode tables are built. Until the
 * loader hands the record out, each failure after its creation has to release it.
 */
#include "FontLoad.h"

#include "CMapLoad.h"
#include "CidFontLoad.h"
#include "FontSubstitute.h"
#include "glyph_names.h"
#include "type3_text.h"
#include "QPDFParser.h"

#include "PdfDevice.h"
#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "string_util.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Latin-1 keeps one byte to a character, which is what lets a GBK font name be compared with the
// byte strings of kGbkNames.
QByteArray textOf(const PdfObject* obj)
{
    return PdfObject::GetText(obj).toLatin1();
}

// A font name less a subset tag (six capitals and "+").
QByteArray untagged(const QByteArray& name)
{
    // The size must pass 7 so that a name is left after the tag: "ABCDEF+Arial" gives "Arial",
    // while a bare "ABCDEF+" is kept whole.
    const bool tagged = name.size() > 7 && name.at(6) == '+'
                        && std::all_of(name.cbegin(), name.cbegin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
    return tagged ? name.mid(7) : name;
}

// A font program without a family name of its own (a TrueType subset whose
// name table was left out) is known by the name the file gives it, less
// its subset tag, rather than by no name at all.
void nameFromFile(font* core, const QByteArray& given)
{
    const QByteArray name = untagged(given);
    if (!name.isEmpty())
        str_copy_bounded(core->name, name.constData(), sizeof core->name);
}

bool isNumber(const PdfObject* obj)
{
    return obj && obj->IsNumber();
}

// The GBK names as their bytes read one to a character, with the name the
// substitute is chosen by.
struct GbkName {
    const char* bytes;
    const char* substitute;
};
const GbkName kGbkNames[] = {
    {"\xCB\xCE\xCC\xE5", "SimSun,Regular"},
    {"\xBA\xDA\xCC\xE5", "SimHei,Regular"},
    {"\xBF\xAC\xCC\xE5_GB2312", "SimKai,Regular"},
    {"\xB7\xC2\xCB\xCE_GB2312", "SimFang,Regular"},
    {"\xC1\xA5\xCA\xE9", "SimLi,Regular"},
};

// Starts from the face's first charmap and lets the last match win, as the loop has no break: a
// TrueType face listing (1,0) and then (3,1) ends on (3,1), the Windows Unicode map. Type 1 faces
// look for platform 7, Adobe's own; other kinds keep the first charmap. pickGlyphs later reads the
// choice back from face->charmap.
void chooseCharmap(FT_Face face, FontKind kind)
{
    if (face->num_charmaps == 0) {
        pdfLog("ERROR: freetype could not find any cmaps");
        return;
    }
    FT_CharMap pick = face->charmaps[0];
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap m = face->charmaps[i];
        if (kind == FontKindType1 && m->platform_id == 7)
            pick = m;
        else if (kind == FontKindTrueType
                 && ((m->platform_id == 1 && m->encoding_id == 0) || (m->platform_id == 3 && m->encoding_id == 1)))
            pick = m;
    }
    if (FT_Set_Charmap(face, pick) != 0)
        pdfLog("ERROR: freetype could not set cmap");
}

bool isDingbats(const QByteArray& baseFont)
{
    return baseFont.toLower().contains("dingbats");
}

// Symbol and ZapfDingbats are symbolic whatever their flags say: their own
// encoding, not StandardEncoding, lies under their Differences.
bool standardSymbolic(const QByteArray& baseFont)
{
    // The subset tag goes first, so "ABCDEF+Symbol" counts too. The comma lets styled names such
    // as "Symbol,Bold" in without taking in every name that begins with Symbol.
    const QByteArray name = untagged(baseFont);
    return name == "Symbol" || name.startsWith("Symbol,") || isDingbats(name);
}

unsigned glyphByName(FT_Face face, const QByteArray& name)
{
    return FT_Get_Name_Index(face, name.constData());
}

// Fills glyphs[0..255] in two passes: first each code goes straight through the charmap, then each
// code with a name is looked up again by that name. The second result replaces the first even when
// it is 0, so a name decides over the raw code.
void pickGlyphs(FT_Face face, FontKind kind, int flags, const GlyphNames& names, std::uint16_t* glyphs)
{
    for (int c = 0; c < 256; ++c)
        glyphs[c] = std::uint16_t(face_char_index(face, unsigned(c)));
    const bool symbolic = flags & FontSymbolic;
    // A face without a charmap gets -1, which sends a TrueType font to the lookup by glyph name
    // below.
    const int platform = face->charmap ? face->charmap->platform_id : -1;
    for (int c = 0; c < 256; ++c) {
        const QByteArray& name = names.names[c];
        if (name.isEmpty())
            continue;
        unsigned g = 0;
        if (kind == FontKindType1) {
            g = glyphByName(face, name);
            if (g == 0) {
                const char* const* dups = nullptr;
                // The face may know the character under another name, so the alternatives listed
                // for the same Unicode value are tried until one has a glyph.
                const int n = agl_duplicates(agl_lookup(name.constData()), &dups);
                for (int k = 0; k < n && g == 0; ++k)
                    g = FT_Get_Name_Index(face, dups[k]);
            }
        } else if (kind == FontKindTrueType) {
            if (!symbolic && platform == 3) {
                // With a Windows charmap the name goes through Unicode: "A" gives 65, and the
                // charmap gives the glyph for 65. A name without a Unicode value can only be found
                // among the face's own glyph names.
                const std::uint32_t u = agl_lookup(name.constData());
                g = u == 0 ? glyphByName(face, name) : face_char_index(face, u);
            } else if (!symbolic && platform == 1) {
                // A Macintosh charmap is indexed by Mac Roman codes, so the name is turned into
                // one of those rather than into Unicode.
                const int k = mac_roman_code(name.constData());
                g = k <= 0 ? glyphByName(face, name) : face_char_index(face, unsigned(k));
            } else {
                // For symbolic fonts the name may mean nothing to the face; the code itself is
                // then tried through the charmap.
                g = glyphByName(face, name);
                if (g == 0)
                    g = face_char_index(face, unsigned(c));
            }
        } else {
            continue;
        }
        glyphs[c] = std::uint16_t(g);
    }
}

// Works backwards from the chosen glyphs to give names to codes the file left unnamed, so that
// load_to_unicode can find characters for them. Names already present are never replaced, and
// codes on glyph 0 stay unnamed. A face without glyph names falls back on the WinAnsi name of the
// code.
void namesFromGlyphs(FT_Face face, const std::uint16_t* glyphs, GlyphNames& names)
{
    const bool faceNames = FT_HAS_GLYPH_NAMES(face);
    for (int c = 0; c < 256; ++c) {
        if (glyphs[c] == 0 || !names.names[c].isEmpty())
            continue;
        if (faceNames) {
            char buf[32] = {};
            if (FT_Get_Glyph_Name(face, glyphs[c], buf, sizeof buf) == 0 && buf[0])
                names.names[c] = QByteArray(buf);
        } else if (kWinAnsiEncoding[c]) {
            names.names[c] = QByteArray(kWinAnsiEncoding[c]);
        }
    }
}

// Records one width per code, starting at FirstChar: FirstChar 32 with Widths [250 333 408] and
// LastChar 34 gives 250 to code 32, 333 to 33 and 408 to 34. Codes outside the range are left to
// the default width, taken from MissingWidth.
void readWidths(QPDFParser* loader, font_record* f, PdfObject* fontDict)
{
    PdfParser* parser = loader->reader();
    f->default_hmetric.width = int(f->missing_width);
    ResolvedObject widths(parser, GetDictValue(fontDict, "Widths"));
    if (widths) {
        int first = parser->GetInt(fontDict, "FirstChar");
        int last = parser->GetInt(fontDict, "LastChar");
        // Codes stop at 255: a larger LastChar keeps the widths that fit.
        last = std::min(last, 255);
        // A range that makes no sense shrinks to code 0 alone. FirstChar 300 with LastChar 400
        // comes here as 300 and 255, and only the first array item is read.
        if (first < 0 || first > last)
            first = last = 0;
        for (int i = 0; i <= last - first; ++i) {
            PdfObject* w = PdfObject::GetArrayItem(widths.get(), i);
            ResolvedObject value(parser, w);
            const int width = isNumber(value.get()) ? pdfTruncToInt(PdfObject::GetReal(value.get())) : 0;
            font_add_hmetric(f, first + i, first + i, width);
        }
    } else if (f->font && f->font->ft_face) {
        // FreeType takes the size in 1/64 points, so at 72 dpi one em is 1000 of its 26.6 units.
        // An advance in those units is then already in thousandths of an em, as PDF widths are:
        // half an em is 500.
        FT_Set_Char_Size(f->font->ft_face, 1000, 1000, 72, 72);
        for (int c = 0; c < 256; ++c)
            font_add_hmetric(f, c, c, glyph_advance(f, c));
    }
    font_sort_hmetrics(f);
}

// The GBK road of a font without ToUnicode; 1 when it did not apply, 0 or -1
// when it ran (the record in *fp is replaced).
int gbkFallback(QPDFParser* loader, font_record** fp, PdfObject* descriptor, const QByteArray& baseFont)
{
    for (const GbkName& g : kGbkNames) {
        if (!baseFont.contains(g.bytes))
            continue;
        // The record begun by the caller is given up and *fp is pointed at the new one before
        // anything can fail. On -1 the caller therefore still owns exactly one record and must
        // release it.
        font_record_release(*fp);
        font_record* f = font_record_create();
        *fp = f;
        // GBK-EUC-H turns the two-byte codes into Adobe-GB1 CIDs, and Adobe-GB1-UCS2 turns those
        // CIDs into Unicode. It is loaded twice because the text map and the glyph map are
        // separate fields of the record.
        if (load_font_descriptor(loader, f, descriptor, "Adobe-GB1", g.substitute) < 0
            || load_system_cmap(loader, &f->encoding, QStringLiteral("GBK-EUC-H")) < 0
            || load_system_cmap(loader, &f->to_unicode, QStringLiteral("Adobe-GB1-UCS2")) < 0
            || load_system_cmap(loader, &f->glyph_cmap, QStringLiteral("Adobe-GB1-UCS2")) < 0) {
            pdfLog("ERROR load font");
            return -1;
        }
        return 0;
    }
    return 1;
}

} // namespace

void builtin_encoding_table(GlyphNames& names, const char* encodingName)
{
    const char* const* table = builtin_encoding(encodingName);
    if (!table)
        return;
    // A known table replaces all 256 names, clearing codes it leaves undefined, so it has to run
    // before apply_differences, whose names would otherwise be lost.
    for (int i = 0; i < 256; ++i)
        names.names[i] = table[i] ? QByteArray(table[i]) : QByteArray();
}

// A number sets the current code, and each name takes that code and moves on by one: [65 /A /B 97
// /a] names 65, 66 and 97. Items of other types are skipped without moving the code.
void apply_differences(GlyphNames& names, const PdfObject* differences)
{
    int k = 0;
    const int n = PdfObject::GetArraySize(differences);
    for (int i = 0; i < n; ++i) {
        PdfObject* e = PdfObject::GetArrayItem(differences, i);
        if (!e)
            continue;
        if (e->IsNumber()) {
            k = pdfTruncToInt(PdfObject::GetReal(e));
        } else if (e->GetTag() == PdfTypeName) {
            if (k >= 0 && k <= 255)
                names.names[k] = textOf(e);
            ++k;
        } else {
            continue;
        }
        // After code 255 the next code would be 256 and is held at 255, so further names replace
        // the one there; a negative number starts at 0.
        k = std::clamp(k, 0, 255);
    }
}

int load_font(QPDFParser* loader, font_record** out, PdfObject*, PdfObject* fontDict)
{
    *out = nullptr;
    PdfParser* parser = loader->reader();
    ResolvedObject subtypeObj(parser, GetDictValue(fontDict, "Subtype"));
    const QByteArray subtype = textOf(subtypeObj.get());
    const bool descendants = GetDictValue(fontDict, "DescendantFonts") != nullptr;
    const bool charProcs = GetDictValue(fontDict, "CharProcs") != nullptr;
    // Stays -1 for a dictionary that has CharProcs but none of the known subtypes. Without
    // CharProcs, an unknown subtype is judged by DescendantFonts, which only a composite font
    // carries.
    int r = -1;
    if (subtype == "Type0")
        r = load_type0_font(loader, out, fontDict);
    else if (subtype == "Type1" || subtype == "MMType1" || subtype == "TrueType" || subtype == "Type3")
        r = load_simple_font(loader, out, fontDict);
    else if (!charProcs)
        r = descendants ? load_type0_font(loader, out, fontDict) : load_simple_font(loader, out, fontDict);
    if (r < 0)
        pdfLog(("error load_font type:" + subtype).constData());
    return r;
}

// Builds the record in f and hands it out through `out` only on success, so the caller never sees
// one half built.
int load_simple_font(QPDFParser* loader, font_record** out, PdfObject* fontDict)
{
    *out = nullptr;
    PdfParser* parser = loader->reader();
    GlyphNames names;
    // Tells load_to_unicode that this is a font of 256 one-byte codes, for which a table from
    // names to characters is wanted.
    names.empty = false;
    // A Type 3 font's encoding is its Differences alone: no standard names
    // lie under them.
    const bool type3 = GetDictValue(fontDict, "CharProcs") != nullptr;
    ResolvedObject baseObj(parser, GetDictValue(fontDict, "BaseFont"));
    const QByteArray baseFont = textOf(baseObj.get());
    names.dingbats = isDingbats(baseFont);

    font_record* f = font_record_create();
    ResolvedObject descriptor(parser, GetDictValue(fontDict, "FontDescriptor"));
    if (descriptor) {
        if (load_font_descriptor(loader, f, descriptor.get(), QByteArray(), baseFont) < 0) {
            font_record_release(f);
            return -1;
        }
    } else {
        if (find_substitute_font(loader, f, baseFont, baseFont, QByteArray()) < 0) {
            font_record_release(f);
            return -1;
        }
        str_copy_bounded(f->font->resource_name, baseFont.left(FONT_RESOURCE_NAME_SIZE - 1).constData(),
                         sizeof f->font->resource_name);
    }
    ResolvedObject toUnicode(parser, GetDictValue(fontDict, "ToUnicode"));
    PdfObject* encodingEntry = GetDictValue(fontDict, "Encoding");

    // All four signs must hold together: no ToUnicode, a core font without a name, a
    // WinAnsiEncoding entry, and flags of exactly 4 with no other bit set. The name of the font is
    // then checked for GBK bytes.
    if (!toUnicode && f->font->name[0] == 0 && textOf(encodingEntry) == "WinAnsiEncoding" && f->flags == 4) {
        const int g = gbkFallback(loader, &f, descriptor.get(), baseFont);
        if (g < 0) {
            font_record_release(f);
            return -1;
        }
        // The replaced record already has its encoding and maps from the CMaps, so only widths are
        // missing and the steps for one-byte codes are skipped. A result of 1 leaves f as it was,
        // and loading goes on below.
        if (g == 0) {
            readWidths(loader, f, fontDict);
            *out = f;
            return 0;
        }
    }

    FT_Face face = f->font->ft_face;
    const FontKind kind = font_kind_from_face(face);
    // The face's box is scaled to 1000 units per em: with 2048 units, an xMax of 1024 becomes 500.
    // Faces that are not scalable may report 0 units, which would divide by zero.
    if (face->units_per_EM != 0) {
        const long upem = face->units_per_EM;
        f->font->bbox = rect{float(face->bbox.xMin * 1000 / upem), float(face->bbox.yMin * 1000 / upem),
                             float(face->bbox.xMax * 1000 / upem), float(face->bbox.yMax * 1000 / upem)};
    }
    // A left or bottom edge of 0 is taken as a sign that the face has no useful box, and the
    // descriptor's is used if it has four items. The corners may come in any order, so [500 -200 0
    // 800] is stored as 0, -200, 500, 800.
    if (f->font->bbox.x0 == 0 || f->font->bbox.y0 == 0) {
        PdfObject* box = GetDictValue(descriptor.get(), "FontBBox");
        ResolvedObject boxObj(parser, box);
        if (PdfObject::GetArraySize(boxObj.get()) == 4) {
            float a[4];
            for (int i = 0; i < 4; ++i)
                a[i] = float(PdfObject::NumberValue(PdfObject::GetArrayItem(boxObj.get(), i)));
            f->font->bbox = rect{std::min(a[0], a[2]), std::min(a[1], a[3]), std::max(a[0], a[2]),
                                 std::max(a[1], a[3])};
        }
    }
    // Has to come before pickGlyphs, which looks codes up through the charmap set here.
    chooseCharmap(face, kind);

    ResolvedObject encoding(parser, encodingEntry);
    PdfObject* enc = encoding.get();
    if (enc && (enc->GetTag() == PdfTypeName || enc->GetTag() == PdfTypeString)) {
        builtin_encoding_table(names, textOf(enc).constData());
    } else if (enc && enc->IsDictOrStream()) {
        // StandardEncoding lies under the Differences only for a plain font that is neither
        // symbolic, embedded nor Type 3. In the other cases, codes without a difference stay
        // unnamed, so pickGlyphs keeps the glyph the face's own charmap gives them.
        PdfObject* base = GetDictValue(enc, "BaseEncoding");
        if (base && (base->GetTag() == PdfTypeName || base->GetTag() == PdfTypeString))
            builtin_encoding_table(names, textOf(base).constData());
        else if (!(f->flags & FontSymbolic) && !standardSymbolic(baseFont) && !f->is_embedded && !type3)
            builtin_encoding_table(names, "StandardEncoding");
        ResolvedObject differences(parser, GetDictValue(enc, "Differences"));
        if (PdfObject::IsArray(differences.get()) && differences)
            apply_differences(names, differences.get());
    }

    auto* glyphs = static_cast<std::uint16_t*>(std::calloc(256, sizeof(std::uint16_t)));
    if (!glyphs) {
        font_record_release(f);
        return -1;
    }
    // The names the font gives, before the substitute face's own fill in
    // the codes it leaves without one.
    const GlyphNames own = type3 ? names : GlyphNames();
    pickGlyphs(face, kind, f->flags, names, glyphs);
    // Runs after pickGlyphs because it needs the chosen glyphs, and because names made up here
    // must not steer that choice.
    namesFromGlyphs(face, glyphs, names);
    // The code serves directly as the index into cid_to_gid and cid_to_ucs. load_to_unicode maps
    // codes through this encoding, so it is set first.
    f->encoding = identity_cmap(loader, 0, 1);
    f->code_text = CodeTextWinAnsi;
    f->cid_to_gid = glyphs;
    f->cid_to_gid_len = 256;
    // A failure here costs only text extraction; glyphs and widths still stand, so the font is
    // kept.
    if (load_to_unicode(loader, f, names, QByteArray(), toUnicode.get()) < 0)
        pdfLog("cannot load ToUnicode");
    // The table can be absent, since load_to_unicode may have failed before making it.
    if (type3 && f->cid_to_ucs && f->cid_to_ucs_len == 256)
        type3_name_text(own.names, f->cid_to_ucs);
    readWidths(loader, f, fontDict);
    *out = f;
    return 0;
}

int load_font_descriptor(QPDFParser* loader, font_record* f, PdfObject* descriptor, const QByteArray& collection,
                         const QByteArray& baseFont)
{
    PdfParser* parser = loader->reader();
    QByteArray fontName = baseFont;
    {
        ResolvedObject name(parser, GetDictValue(descriptor, "FontName"));
        if (name)
            fontName = textOf(name.get());
    }
    auto number = [&](const char* key) {
        ResolvedObject v(parser, GetDictValue(descriptor, key));
        return isNumber(v.get()) ? PdfObject::GetReal(v.get()) : 0.0;
    };
    // The flags must be read before a substitute is sought, since its choice of bold, italic,
    // serif and fixed-pitch faces depends on them.
    f->flags = pdfTruncToInt(number("Flags"));
    f->italic_angle = float(number("ItalicAngle"));
    f->ascent = float(number("Ascent"));
    f->descent = float(number("Descent"));
    f->cap_height = float(number("CapHeight"));
    f->x_height = float(number("XHeight"));
    f->missing_width = float(number("MissingWidth"));

    PdfObject* file = GetDictValue(descriptor, "FontFile");
    if (!file) file = GetDictValue(descriptor, "FontFile2");
    if (!file) file = GetDictValue(descriptor, "FontFile3");
    // Only the first font file key present is tried. If it is not a reference or does not load,
    // the font goes to a substitute rather than to the next key.
    bool loaded = file && file->IsReference() && load_embedded_font_file(loader, f, file) == 0;
    if (!loaded && find_substitute_font(loader, f, fontName, baseFont, collection) < 0)
        return -1;
    if (loaded && f->font->ft_face && !f->font->ft_face->family_name)
        nameFromFile(f->font, fontName);
    // Written last, because loading a program replaces f->font and would lose a name set earlier.
    str_copy_bounded(f->font->resource_name, fontName.left(FONT_RESOURCE_NAME_SIZE - 1).constData(),
                     sizeof f->font->resource_name);
    return 0;
}

int load_embedded_font_file(QPDFParser* loader, font_record* f, PdfObject* fontFile)
{
    ResolvedObject stream(loader->reader(), fontFile);
    if (!stream || stream.get()->GetTag() != PdfTypeStream)
        return -1;
    QByteArray data;
    static_cast<PdfStream*>(stream.get())->GetData(data);
    if (data.isEmpty())
        return -1;
    if (set_font_program(f, data) < 0)
        return -1;
    // Set only once the program has loaded, so that a broken one leaves the font treated as not
    // embedded when its encoding is chosen.
    f->is_embedded = 1;
    return 0;
}

int set_font_program(font_record* f, const QByteArray& data)
{
    // FreeType reads a face in memory from the given buffer for as long as the face lives, so the
    // bytes are copied and the buffer is kept with the core font.
    auto* buffer = static_cast<unsigned char*>(std::malloc(size_t(data.size())));
    if (!buffer)
        return -1;
    std::memcpy(buffer, data.constData(), size_t(data.size()));
    font* core = nullptr;
    if (font_create_from_memory(&core, buffer, std::int32_t(data.size()), 0) < 0) {
        std::free(buffer);
        return -1;
    }
    core->ft_data = buffer;
    core->ft_size = std::int32_t(data.size());
    // The old font is let go only after the new one exists; on either failure above, the record
    // keeps the font it had.
    font_release(f->font);
    f->font = core;
    return 0;
}

// Fills to_unicode from the embedded stream or, without one, from the collection's system CMap,
// and for fonts with names also builds cid_to_ucs from them, whichever source there was.
int load_to_unicode(QPDFParser* loader, font_record* f, const GlyphNames& names, const QByteArray& collection,
                    PdfObject* toUnicode)
{
    if (toUnicode && toUnicode->GetTag() == PdfTypeStream) {
        cmap_table* stream = nullptr;
        if (load_embedded_cmap(loader, &stream, toUnicode) < 0) {
            pdfLog("cannot load embedded cmap");
            return -1;
        }
        drop_cmap(f->to_unicode);
        f->to_unicode = cmap_create();
        const unsigned last = names.empty ? 65535u : 255u;
        int values[CMAP_MAX_MULTI];
        // Only the codes the stream maps can give a value: walk its ranges
        // (and those of the CMaps it uses) in code order, not every code.
        for (const code_span& span : cmap_mapped_spans(stream)) {
            if (span.low > last)
                break;
            const unsigned high = std::min(span.high, last);
            for (unsigned i = span.low; i <= high; ++i) {
                // The stream is keyed by character code but to_unicode by CID. If the encoding
                // sends code 65 to CID 34 and the stream gives U+0041 for 65, the entry stored is
                // 34 to U+0041. Codes without a CID are passed over.
                const int cid = f->encoding ? cmap_lookup(f->encoding, i) : int(i);
                if (cid < 0)
                    continue;
                // More than one value comes from a code that stands for several characters, such
                // as an "fi" ligature giving "f" and "i".
                const int n = cmap_lookup_full(stream, i, values);
                if (n == 1)
                    cmap_map_range(f->to_unicode, unsigned(cid), unsigned(cid), unsigned(values[0]));
                else if (n > 1)
                    cmap_map_one_to_many(f->to_unicode, unsigned(cid), values, n);
            }
        }
        // Entries were added in code order, which need not be CID order, so the map is sorted once
        // it is complete.
        cmap_sort(f->to_unicode);
        drop_cmap(stream);
    } else if (!collection.isEmpty()) {
        // A missing system CMap is no error: the font can still draw without this text map.
        if (load_system_cmap(loader, &f->to_unicode, QString::fromLatin1(collection + "-UCS2")) < 0)
            return 0;
    }
    if (!names.empty) {
        std::free(f->cid_to_ucs);
        f->cid_to_ucs = static_cast<std::uint32_t*>(std::calloc(256, sizeof(std::uint32_t)));
        if (!f->cid_to_ucs)
            return -1;
        f->cid_to_ucs_len = 256;
        // Code by code, 0 marks a code without a name.
        for (int c = 0; c < 256; ++c)
            f->cid_to_ucs[c] = names.names[c].isEmpty() ? 0
                               : names.dingbats   ? dingbats_lookup(names.names[c].constData())
                                                  : agl_lookup(names.names[c].constData());
    }
    return 0;
}
