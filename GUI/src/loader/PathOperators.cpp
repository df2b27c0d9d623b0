// Colour, path construction, path painting and clipping operators.
#include "InterpreterState.h"
#include "ShadingLoading.h"
#include "shading.h"

#include "ColorSpaceLoading.h"

#include "QPDFParser.h"
#include "ResolvedObject.h"
#include "SplashQPainter.h"
#include "TilingPatterns.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"

#include <QByteArray>

// ---- colour ------------------------------------------------------------------

int run_cmd_device_color(QPDFParser* loader, InterpreterState* s, bool stroke, int n)
{
    // Four components mean CMYK, three RGB; every other count falls to gray, so a caller passing 1
    // gets gray.
    colorspace* cs = n == 4 ? colorspace_device_cmyk : n == 3 ? colorspace_device_rgb : colorspace_device_gray;
    set_paint_colorspace(loader, s, stroke, cs);
    set_paint_color(loader, s, stroke, s->operands);
    return 0;
}

namespace {

// A log line with a name from the file; pdfLog escapes what is not printable.
void logWithName(const char* text, const char* name)
{
    // The joined QByteArray is a temporary that lives until the call ends, so its constData
    // pointer must not be kept.
    pdfLog((QByteArray(text) + name).constData());
}

} // namespace

// Selects the colour space of the stroke or fill paint by name. On a failed lookup or load it
// returns -1 before any setter has run, so the paint keeps its former space.
int run_cmd_cs(QPDFParser* loader, InterpreterState* s, PdfObject* resources, bool stroke)
{
    const char* name = s->name;
    // No pattern is chosen yet: show_path draws nothing for a pattern paint whose pattern is null,
    // until run_cmd_scn names one.
    if (qstrcmp(name, "Pattern") == 0) {
        set_paint_pattern(loader, s, stroke, nullptr, nullptr);
        return 0;
    }
    // Device names are tried before the resources, so an entry of the same name there is not
    // consulted.
    if (colorspace* device = colorspace_find_device(name)) {
        set_paint_colorspace(loader, s, stroke, device);
        return 0;
    }
    ResourceTable table(loader, resources, "ColorSpace");
    if (!table) {
        pdfLog("cannot find ColorSpace dictionary");
        return -1;
    }
    PdfObject* entry = GetDictValue(table.get(), name);
    int result = -1;
    if (!entry) {
        logWithName("cannot load ColorSpace by name ", name);
    } else {
        colorspace* cs = nullptr;
        if (load_colorspace_object(loader, &cs, entry) < 0) {
            logWithName("cannot load colorspace ", name);
        } else {
            set_paint_colorspace(loader, s, stroke, cs);
            // Drops the reference that loading gave this function; the device spaces above are
            // passed on without a release.
            colorspace_release(cs);
            result = 0;
        }
    }
    return result;
}

int run_cmd_scn(QPDFParser* loader, InterpreterState* s, PdfObject* resources, bool stroke)
{
    PaintSource& p = stroke ? s->gs().strokePaint : s->gs().fillPaint;
    // An empty name means the operator came with numbers alone. They are colour components, which
    // only a plain colour paint can take; with a pattern or shading current the call fails.
    if (s->name[0] == 0) {
        if (p.kind == PaintColor) {
            set_paint_color(loader, s, stroke, s->operands);
            return 0;
        }
        pdfLog(stroke ? "error run_cmd_SCN" : "error run_cmd_scn");
        return -1;
    }
    // A pattern by name: a tiling pattern's cells, or a shading.
    PdfParser* reader = loader ? loader->reader() : nullptr;
    ResourceTable table(loader, resources, "Pattern");
    // A missing resource table or name leaves the entry null, which both tests below check before
    // reading it.
    ResolvedObject entry(reader, table ? GetDictValue(table.get(), s->name) : nullptr);
    // A shading pattern may be a plain dictionary, while a tiling pattern must be a stream, since
    // its cells are drawn by content.
    if (entry && entry->IsDictOrStream() && pdfTruncToInt(GetDictReal(entry.get(), "PatternType")) == 2) {
        shading* sh = nullptr;
        if (load_shading_pattern(loader, &sh, entry.get()) < 0) {
            logWithName(stroke ? "error run_cmd_SCN " : "error run_cmd_scn ", s->name);
            return -1;
        }
        set_paint_shading(loader, s, stroke, sh);
        shading_release(sh);
        return 0;
    }
    TilingPattern* pattern = nullptr;
    if (!entry || entry->GetTag() != PdfTypeStream || pdfTruncToInt(GetDictReal(entry.get(), "PatternType")) != 1
        || load_tiling_pattern(loader, &pattern, entry.get()) < 0) {
        logWithName(stroke ? "error run_cmd_SCN " : "error run_cmd_scn ", s->name);
        return -1;
    }
    // Numbers before the name are the colour for a tiling pattern that has none of its own;
    // without operands null is passed.
    set_paint_pattern(loader, s, stroke, pattern, s->operandCount > 0 ? s->operands : nullptr);
    drop_pattern(pattern);
    return 0;
}

// ---- path construction ---------------------------------------------------

int run_cmd_m(QPDFParser*, InterpreterState* s)
{
    path_move_to(s->currentPath, s->operands[0], s->operands[1]);
    return 0;
}

int run_cmd_l(QPDFParser*, InterpreterState* s)
{
    path_line_to(s->currentPath, s->operands[0], s->operands[1]);
    return 0;
}

int run_cmd_c(QPDFParser*, InterpreterState* s)
{
    const float* o = s->operands;
    path_curve_to(s->currentPath, o[0], o[1], o[2], o[3], o[4], o[5]);
    return 0;
}

int run_cmd_v(QPDFParser*, InterpreterState* s)
{
    // The curve's first control point is the current point, so four operands do.
    const float* o = s->operands;
    path_curve_to_start_control(s->currentPath, o[0], o[1], o[2], o[3]);
    return 0;
}

int run_cmd_y(QPDFParser*, InterpreterState* s)
{
    // Here the end point doubles as the second control point.
    const float* o = s->operands;
    path_curve_to_end_control(s->currentPath, o[0], o[1], o[2], o[3]);
    return 0;
}

int run_cmd_h(QPDFParser*, InterpreterState* s)
{
    path_close(s->currentPath);
    return 0;
}

int run_cmd_re(QPDFParser*, InterpreterState* s)
{
    const float* o = s->operands;
    path* p = s->currentPath;
    // The operands are a corner, width and height, but path_rect takes two opposite corners: 10 20
    // 30 40 gives (10, 20) and (40, 60).
    path_rect(p, o[0], o[1], o[0] + o[2], o[1] + o[3]);
    return 0;
}

// ---- painting and clipping ----------------------------------------------------

void show_path(QPDFParser* loader, InterpreterState* s, bool close, bool fill, bool stroke, bool evenOdd)
{
    path* p = s->currentPath;
    // The path is taken out of the state before painting, because a soft mask's group and pattern
    // cells run content on this same state and build paths of their own in currentPath.
    s->currentPath = path_create();
    if (close)
        path_close(p);
    SplashQPainter* device = loader ? loader->device() : nullptr;
    // One flag guards both begin and end of the effects, so the groups and clips they open and
    // close stay paired.
    const bool painted = device && (fill || stroke);
    if (painted)
        begin_paint_effects(loader, s, path_bounds(p, stroke ? &s->gs().strokeStyle : nullptr, s->gs().transformation));
    // Read only after begin_paint_effects, which may have run a whole mask group on this state.
    GraphicsState& g = s->gs();
    if (device && fill) {
        const PaintSource& f = g.fillPaint;
        if (f.kind == PaintColor) {
            device->fillPath(p, evenOdd ? 1 : 0, g.transformation, f.cs, f.components, f.alpha);
        } else if (f.kind == PaintPattern && f.pattern) {
            // The clip gives the shape and the area tells how far cells must reach; the area
            // leaves out the stroke width here, unlike the stroke branch below.
            const rect area = path_bounds(p, nullptr, g.transformation);
            device->clipPath(p, evenOdd ? 1 : 0, g.transformation);
            show_pattern(loader, s, f.pattern, area, 0);
            device->popClip();
        } else if (f.kind == PaintShading && f.shading) {
            device->clipPath(p, evenOdd ? 1 : 0, g.transformation);
            // The shading is placed by the base matrix, the clip by the current transformation: a
            // later change of coordinates moves the outline but not the gradient.
            device->fillShading(f.shading, s->baseMatrix, f.alpha);
            device->popClip();
        }
    }
    if (device && stroke) {
        // The fill's pattern cells may have changed nothing of the state:
        // it is read again.
        const PaintSource& k = s->gs().strokePaint;
        const GraphicsState& h = s->gs();
        if (k.kind == PaintColor) {
            device->strokePath(p, &h.strokeStyle, h.transformation, k.cs, k.components, k.alpha);
        } else if (k.kind == PaintPattern && k.pattern) {
            const rect area = path_bounds(p, &h.strokeStyle, h.transformation);
            device->clipStrokePath(p, &area, &h.strokeStyle, h.transformation);
            show_pattern(loader, s, k.pattern, area, 1);
            device->popClip();
        } else if (k.kind == PaintShading && k.shading) {
            const rect area = path_bounds(p, &h.strokeStyle, h.transformation);
            device->clipStrokePath(p, &area, &h.strokeStyle, h.transformation);
            device->fillShading(k.shading, s->baseMatrix, k.alpha);
            device->popClip();
        }
    }
    // The blend mode and soft mask are read again to decide what to close, so both must be as they
    // were at the begin call; pattern cells must leave them unchanged.
    if (painted)
        end_paint_effects(loader, s);
    path_release(p);
}

int run_cmd_W(QPDFParser* loader, InterpreterState* s, bool evenOdd)
{
    // Counted even without a device, so the depth follows the operators alone. The current path is
    // left in place; show_path is what takes it.
    ++s->gs().clipDepth;
    if (loader && loader->device())
        loader->device()->clipPath(s->currentPath, evenOdd ? 1 : 0, s->gs().transformation);
    return 0;
}
