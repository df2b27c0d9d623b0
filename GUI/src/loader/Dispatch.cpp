// Operator dispatch: a keyword of one to three characters is packed into an
// integer (first character in the lowest byte) and switched on; longer
// keywords and keywords outside the table do nothing.
#include "ContentRun.h"

#include "ExtGState.h"
#include "InterpreterState.h"
#include "MarkedContent.h"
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

// Runs at compile time for the case labels and at run time for the keyword, so both sides of the
// switch use the same packing. For "cm" the bytes 0x63 and 0x6D give 0x6D63, while "c" alone gives
// 0x63, so a short keyword never equals a longer one that starts with it.
constexpr int pack(const char* k)
{
    int v = 0;
    // Stops at the terminating zero, so nothing past a short keyword is read. The unsigned cast
    // keeps a byte above 0x7F from spreading its sign into the higher bytes.
    for (int i = 0; i < 3 && k[i]; ++i)
        v |= int((unsigned char)k[i]) << (8 * i);
    return v;
}

// Finds the optional-content group for the XObject the resources list under this name, or null
// when none applies. The table may be a reference and is resolved here; its entry is passed on as
// it stands.
OptionalContentPtr xobjectGroupOf(QPDFParser* loader, PdfObject* resources, const char* name)
{
    if (!loader || !loader->hasOptionalContent() || !name[0])
        return nullptr;
    PdfParser* reader = loader->reader();
    PdfObject* table = GetDictValue(resources, "XObject");
    PdfObject* resolved = reader && table ? reader->Resolve(table) : table;
    PdfObject* entry = resolved && resolved->IsDictOrStream() ? GetDictValue(resolved, name) : nullptr;
    OptionalContentPtr group = loader->xobjectGroup(entry);
    // The entry belongs to the resolved table, so the group is looked up before this release.
    // Without a reader both pointers are the same object.
    pdfReleaseResolved(resolved, table);
    return group;
}

} // namespace

// Only a failed inline image returns -1 and so ends the run. A failing gs or sh is logged, the
// results of the other handlers are not looked at, and an unknown keyword counts as success.
int dispatch_operator(QPDFParser* loader, InterpreterState* s, PdfObject* resources, PdfObject* fonts,
                      ContentCursor& cursor, const char* keyword)
{
    // Longer than three characters, or empty: nothing to run.
    if (keyword[0] == 0 || (keyword[1] != 0 && keyword[2] != 0 && keyword[3] != 0))
        return 0;
    // Taken before the operator runs; only the cases that set a single text value use it, never
    // after q or Q has run.
    GraphicsState& g = s->gs();
    const float* o = s->operands;
    // The length test above keeps this exact: pack drops a fourth character, so "BMCx" would
    // otherwise run as BMC.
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
    // The flag is true for the stroking colour and false for the fill colour; the number is the
    // count of components: 1 gray, 3 RGB, 4 CMYK.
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
    // The four flags mean close, fill, stroke and even-odd rule, in that order: s sets the first
    // and third, b* sets all four.
    case pack("F"): show_path(loader, s, false, true, false, false); break;
    case pack("f*"): show_path(loader, s, false, true, false, true); break;
    case pack("S"): show_path(loader, s, false, false, true, false); break;
    case pack("s"): show_path(loader, s, true, false, true, false); break;
    case pack("B"): show_path(loader, s, false, true, true, false); break;
    case pack("B*"): show_path(loader, s, false, true, true, true); break;
    case pack("b"): show_path(loader, s, true, true, true, false); break;
    case pack("b*"): show_path(loader, s, true, true, true, true); break;
    // With every flag off the path ends unpainted, the usual way to finish a path that W or W*
    // made a clip.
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
        // A form or picture with /OC is drawn inside a mark of its group.
        const OptionalContentPtr group = xobjectGroupOf(loader, resources, s->name);
        if (group)
            begin_marked_content(loader, s, group);
        // The group was looked up beforehand because its mark must be open before anything is
        // drawn.
        run_cmd_Do(loader, s, resources);
        // Tests the same group as the opening above, so marks stay paired even if the drawing
        // fails; one left open would also cover the content that follows.
        if (group)
            end_marked_content(loader, s);
        break;
    }
    // marked content (MarkedContent.h)
    case pack("BMC"): run_cmd_BMC(loader, s); break;
    // Unlike BMC, BDC can name a property list, which is found through the resources.
    case pack("BDC"): run_cmd_BDC(loader, s, resources); break;
    case pack("EMC"): run_cmd_EMC(loader, s); break;
    case pack("sh"):
        if (run_cmd_sh(loader, s, resources) < 0)
            pdfLog("cannot run_cmd_sh ");
        break;
    case pack("BI"):
        if (run_cmd_BI(loader, s, resources, cursor) < 0) {
            pdfLog("cannot run_cmd_BI ");
            // The cursor may stand in the middle of image bytes, which would be read as operators
            // if the run went on.
            return -1;
        }
        break;
    // accepted without effect: BX, EX, MP, DP, d0, d1, ri, i
    default: break;
    }
    return 0;
}
