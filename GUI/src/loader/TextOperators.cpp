#include "TextOperators.h"

#include "FontLoad.h"
#include "InterpreterState.h"
#include "DocumentFontCache.h"
#include "GlyphCapture.h"
#include "QPDFParser.h"
#include "SplashQPainter.h"
#include "TilingPatterns.h"
#include "Type3Glyphs.h"
#include "Type3Outlines.h"
#include "font_record.h"
#include "glyph_text.h"
#include "type3_font.h"

#include "DocumentModel.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "text_span.h"

#include <QByteArray>

#include <atomic>
#include <cfloat>
#include <cmath>

namespace {

bool sameShape(matrix a, matrix b)
{
    return std::fabs(a.a - b.a) <= FLT_EPSILON && std::fabs(a.b - b.b) <= FLT_EPSILON
           && std::fabs(a.c - b.c) <= FLT_EPSILON && std::fabs(a.d - b.d) <= FLT_EPSILON;
}

// Appends `suffix` to a NUL-terminated field of `size` bytes, shortening the
// name in front when both do not fit, so the suffix is always whole.
void appendSuffix(char* field, int size, const QByteArray& suffix)
{
    const int room = size - 1;
    if (suffix.size() >= room)
        return;
    int len = int(qstrnlen(field, size_t(size)));
    if (len + suffix.size() > room)
        len = room - int(suffix.size());
    memcpy(field + len, suffix.constData(), size_t(suffix.size()));
    field[len + suffix.size()] = 0;
}

// A gap wider than this part of an em between where the run's advance leaves
// one glyph and the start of the next on a line is a word space (about a
// third of an em between the words of typeset text, kerns inside words stay
// well below it).
constexpr float kWordGapEms = 0.12f;
// A move across the line by more than this part of an em starts a new line.
constexpr float kLineChangeEms = 0.5f;

enum class GlyphGap { None, Word, Line };

// Notes where the next glyph starts when nothing but the run's own advance
// moves it there (the glyph's width, Tc, Tw on a space, all under Tz): the
// origin of the text rendering matrix at the current text matrix. A gap is
// measured from that point, so letter spacing is never taken for words.
void markGlyphEnd(InterpreterState* s)
{
    const GraphicsState& g = s->gs();
    s->glyphEnd = point_transform(matrix_multiply(s->textMatrix, g.transformation), point{0, g.rise});
}

// How the glyph drawn by `toDevice` (glyph space to device) stands to the end
// of the glyph shown before it, measured in the new glyph's ems.
GlyphGap gapBefore(InterpreterState* s, matrix toDevice)
{
    if (!s->haveGlyphEnd)
        return GlyphGap::None;
    const float det = toDevice.a * toDevice.d - toDevice.b * toDevice.c;
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det))
        return GlyphGap::None;
    const matrix shape{toDevice.a, toDevice.b, toDevice.c, toDevice.d, 0, 0};
    const matrix& kept = s->gapShape;
    if (!s->haveGapInverse || kept.a != shape.a || kept.b != shape.b || kept.c != shape.c || kept.d != shape.d) {
        s->gapShape = shape;
        s->gapInverse = matrix_inverse(shape);
        s->haveGapInverse = 1;
    }
    const matrix& inverse = s->gapInverse;
    const point d = vector_transform(inverse, point{toDevice.e - s->glyphEnd.x, toDevice.f - s->glyphEnd.y});
    if (!std::isfinite(d.x) || !std::isfinite(d.y))
        return GlyphGap::None;
    if (std::fabs(d.y) > kLineChangeEms)
        return GlyphGap::Line;
    return d.x > kWordGapEms ? GlyphGap::Word : GlyphGap::None;
}

// Whether the point (e, f) of text space's parent lies on the baseline the
// text matrix t draws along: a move there continues the run (a turned or
// slanted line placed glyph by glyph), any other starts a new one. An
// upright matrix compares heights exactly, as such lines are written.
bool onBaseline(matrix t, float e, float f)
{
    if (t.b == 0 && t.c == 0)
        return f == t.f;
    const double det = double(t.a) * t.d - double(t.b) * t.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    const double dx = double(e) - t.e, dy = double(f) - t.f;
    // The move across the line, in text space, against the move along it.
    const double across = (dy * t.a - dx * t.b) / det;
    const double along = (dx * t.d - dy * t.c) / det;
    return std::isfinite(across) && std::fabs(across) <= 1e-4 * (1.0 + std::fabs(along));
}

// True when a traced glyph that strokes (`strokes`: type3_font::strokes)
// paints what its outline holds under this state: the parts of the pen the
// glyph takes from the run are those it was traced with and, for a glyph
// stroking in the stroke colour, the run strokes in its fill colour.
bool strokesAsTraced(const GraphicsState& g, int strokes)
{
    const PaintSource& fill = g.fillPaint;
    const PaintSource& stroke = g.strokePaint;
    const StrokeStyle& pen = g.strokeStyle;
    if ((strokes & GlyphCapture::InheritsWidth) && pen.line_width != 1.0f)
        return false;
    if ((strokes & GlyphCapture::InheritsCaps) && (pen.start_cap != 0 || pen.end_cap != 0 || pen.dash_cap != 0))
        return false;
    if ((strokes & GlyphCapture::InheritsJoin) && pen.line_join != 0)
        return false;
    if ((strokes & GlyphCapture::InheritsDash) && pen.dash_count > 0)
        return false;
    if (!(strokes & kType3StrokeColour))
        return true;
    return fill.kind == PaintColor && stroke.kind == PaintColor && fill.alpha == stroke.alpha
           && SplashQPainter::objectColor(fill.cs, fill.components)
                  == SplashQPainter::objectColor(stroke.cs, stroke.components);
}

// Marks of runs whose Type 3 glyphs their procedures draw (text_span::type3_mark).
std::atomic<std::uint32_t> g_lastType3Mark{0};

std::uint32_t nextType3Mark()
{
    std::uint32_t mark = ++g_lastType3Mark;
    while (mark == 0 || mark == kType3MarkSpoiled)
        mark = ++g_lastType3Mark;
    return mark;
}

// True when what a Type 3 glyph's procedure draws under this state is what
// the font the file held draws for the glyph in a run of the same colour:
// the glyph is shown (modes 0 to 2 paint a Type 3 glyph alike), in plain
// colours, without a soft mask or blend, and the run is written in a
// program standing for a font that can be copied.
bool picturesStandForFont(const font_record* f, const GraphicsState& g)
{
    const type3_font* t = f->type3;
    return t->outlined && t->original && t->original->copied && g.renderMode >= 0 && g.renderMode <= 2
           && g.fillPaint.kind == PaintColor && g.strokePaint.kind == PaintColor && !g.softMask && g.blendMode == 0;
}

void newLine(InterpreterState* s)
{
    s->lineMatrix = matrix_multiply(matrix_translation(0, -s->gs().leading), s->lineMatrix);
    s->textMatrix = s->lineMatrix;
}

} // namespace

void run_cmd_BT(QPDFParser*, InterpreterState* s)
{
    s->inText = 1;
    s->lineMatrix = matrix_identity;
    s->textMatrix = matrix_identity;
}

void run_cmd_ET(QPDFParser* loader, InterpreterState* s)
{
    flush_text(loader, s);
    s->textClipState = 1;
    s->inText = 0;
}

void run_cmd_Tz(QPDFParser* loader, InterpreterState* s)
{
    flush_text(loader, s);
    s->gs().horizontalScale = s->operands[0] / 100.0f;
}

font_record* find_or_load_page_font(QPDFParser* loader, PdfObject* resources, PdfObject* entry,
                                    const char* name)
{
    if (!loader || !entry)
        return nullptr;
    DocumentFontCache& cache = loader->fontCache();
    const int number = entry->IsReference() ? entry->GetObjectNumber() : -1;
    const QByteArray pageName(name);
    if (number >= 0) {
        if (font_record* f = cache.find(number, pageName))
            return f;
        // A font that failed once is not tried again at every use.
        if (cache.failed(number))
            return nullptr;
    }
    ResolvedObject dict(loader->reader(), entry);
    font_record* f = nullptr;
    if (!dict || !dict.get()->IsDictOrStream() || load_font(loader, &f, resources, dict.get()) < 0 || !f->font) {
        font_record_release(f);
        pdfLog((QByteArray("error load font name:") + name).constData());
        cache.markFailed(number);
        return nullptr;
    }
    if (GetDictValue(dict.get(), "CharProcs"))
        load_type3_font(loader, f, dict.get(), number, resources);
    font* core = f->font;
    const bool namedByPage = core->resource_name[0] == 0;
    if (namedByPage)
        qstrncpy(core->resource_name, name, sizeof core->resource_name);
    if (loader->importContent) {
        appendSuffix(core->name, int(sizeof core->name), loader->importSuffix);
        appendSuffix(core->resource_name, int(sizeof core->resource_name), loader->importSuffix);
    }
    core->object_number = number;
    // Fonts given directly have no object number: they are kept for release
    // with the page but never found again, so two of them are never taken
    // for one another.
    cache.add(number, f, namedByPage, pageName);
    return f;
}

void run_cmd_Tf(QPDFParser* loader, InterpreterState* s, PdfObject* resources, PdfObject* fonts)
{
    GraphicsState& g = s->gs();
    g.fontSize = s->operands[0];
    g.font = nullptr;
    if (!fonts)
        return;
    g.font = find_or_load_page_font(loader, resources, GetDictValue(fonts, s->name), s->name);
}

void run_cmd_Td(QPDFParser* loader, InterpreterState* s)
{
    const matrix line = matrix_multiply(matrix_translation(s->operands[0], s->operands[1]), s->lineMatrix);
    if (!onBaseline(s->textMatrix, line.e, line.f))
        flush_text(loader, s);
    s->lineMatrix = line;
    s->textMatrix = line;
}

void run_cmd_TD(QPDFParser* loader, InterpreterState* s)
{
    s->gs().leading = -s->operands[1];
    run_cmd_Td(loader, s);
}

void run_cmd_Tm(QPDFParser* loader, InterpreterState* s)
{
    flush_text(loader, s);
    const float* o = s->operands;
    s->textMatrix = matrix{o[0], o[1], o[2], o[3], o[4], o[5]};
    s->lineMatrix = s->textMatrix;
}

void run_cmd_Tstar(QPDFParser* loader, InterpreterState* s)
{
    flush_text(loader, s);
    newLine(s);
}

void run_cmd_Tj(QPDFParser* loader, InterpreterState* s)
{
    if (s->stringLength > 0)
        show_string(loader, s, reinterpret_cast<const unsigned char*>(s->string), s->stringLength);
    else
        show_string_object(loader, s, s->currentObject);
}

void run_cmd_quote(QPDFParser* loader, InterpreterState* s)
{
    newLine(s);
    run_cmd_Tj(loader, s);
}

void run_cmd_dquote(QPDFParser* loader, InterpreterState* s)
{
    s->gs().wordSpacing = s->operands[0];
    s->gs().charSpacing = s->operands[1];
    run_cmd_quote(loader, s);
}

void show_string_object(QPDFParser* loader, InterpreterState* s, PdfObject* obj)
{
    if (!obj)
        return;
    if (obj->GetTag() == PdfTypeString) {
        int length = 0;
        const char* bytes = static_cast<PdfString*>(obj)->GetData(length);
        show_string(loader, s, reinterpret_cast<const unsigned char*>(bytes), length);
        return;
    }
    if (obj->GetTag() != PdfTypeArray)
        return;
    const int n = PdfObject::GetArraySize(obj);
    // The glyphs of a Type 3 font the array first shows are traced together,
    // so that its runs use one program of the font.
    font_record* f = s->gs().font;
    for (int i = 0; f && f->type3 && i < n; ++i) {
        PdfObject* e = PdfObject::GetArrayItem(obj, i);
        if (e && e->GetTag() == PdfTypeString) {
            int length = 0;
            const char* bytes = static_cast<PdfString*>(e)->GetData(length);
            trace_type3_codes(loader, f, reinterpret_cast<const unsigned char*>(bytes), length, s->contentResources);
        }
    }
    for (int i = 0; i < n; ++i) {
        PdfObject* e = PdfObject::GetArrayItem(obj, i);
        if (e && e->GetTag() == PdfTypeString) {
            int length = 0;
            const char* bytes = static_cast<PdfString*>(e)->GetData(length);
            show_string(loader, s, reinterpret_cast<const unsigned char*>(bytes), length);
        } else {
            const double v = e && e->IsNumber() ? PdfObject::GetReal(e) : 0.0;
            text_advance(loader, s, float(-v * s->gs().fontSize * 0.001));
        }
    }
}

void show_string(QPDFParser* loader, InterpreterState* s, const unsigned char* bytes, int length)
{
    font_record* f = s->gs().font;
    if (!f || !f->encoding || !bytes)
        return;
    if (f->type3)
        trace_type3_codes(loader, f, bytes, length, s->contentResources);
    const unsigned char* p = bytes;
    const unsigned char* end = bytes + length;
    while (p < end) {
        int n = 1;
        const unsigned code = cmap_decode_code(f->encoding, p, end, &n);
        p += n;
        const int cid = cmap_lookup(f->encoding, code);
        if (cid >= 0)
            show_glyph(loader, s, cid);
        // Word spacing belongs to the one-byte code 32 alone: a two-byte
        // <0020> is a glyph like any other.
        if (code == 32 && n == 1) {
            text_advance(loader, s, s->gs().wordSpacing);
            // The word spacing is part of the advance the run sets.
            if (cid >= 0 && s->haveGlyphEnd)
                markGlyphEnd(s);
        }
    }
}

void show_glyph(QPDFParser* loader, InterpreterState* s, int cid)
{
    GraphicsState& g = s->gs();
    font_record* f = g.font;
    if (!f || !f->font)
        return;
    std::uint32_t unicode[GLYPH_TEXT_MAX];
    const int count = glyph_text_or_stand_in(f, cid, unicode);
    const int gid = int(font_cid_to_gid(f, cid));
    const float size = g.fontSize;
    matrix place{size * g.horizontalScale, 0, 0, size, 0, g.rise};
    vmetric vm{};
    if (f->wmode == 1) {
        vm = font_vmetric(f, cid);
        place.e = -0.001f * vm.x * size;
        place.f = g.rise - 0.001f * vm.y * size;
    }
    const matrix trm = matrix_multiply(place, s->textMatrix);
    const matrix toDevice = matrix_multiply(trm, g.transformation);
    const GlyphGap gap = f->wmode == 1 ? GlyphGap::None : gapBefore(s, toDevice);

    text_span* run = s->pendingText;
    // A Type 3 font drawn by its procedures keeps its text in an invisible
    // run of the substitute font. One made a font of outlines is filled with
    // them: Type 3 glyphs are painted alike whatever the render mode, and
    // shown unless it is invisible (3) or clips only (7).
    // A traced glyph that strokes is its outline only in a run that strokes
    // in the fill colour with the pen it was traced with; elsewhere its
    // procedure draws it with the run's stroke colour and pen.
    const bool outlined = f->type3 && cid >= 0 && cid < 256 && f->type3->glyph_state[cid] == Type3GlyphOutline
                          && (!f->type3->strokes[cid] || strokesAsTraced(g, f->type3->strokes[cid]));
    int runMode = g.renderMode;
    if (f->type3)
        runMode = !outlined || g.renderMode == 3 || g.renderMode == 7 ? 3 : 0;
    // The outline font's em may stand for more or less than a text space
    // unit; every run in that font is set on it.
    const bool onOutlineEm = f->type3 && f->type3->outlined;
    matrix shape = trm;
    if (onOutlineEm) {
        const float em = f->type3->em_scale;
        shape = matrix{trm.a * em, trm.b * em, trm.c * em, trm.d * em, trm.e, trm.f};
    }
    const bool sameRun = run && run->font == f->font && run->writing_mode == f->wmode
                         && sameShape(run->text_matrix, shape) && runMode == s->pendingTextMode;
    if (!sameRun) {
        flush_text(loader, s);
        run = text_span_create(f->font, matrix{shape.a, shape.b, shape.c, shape.d, 0, 0}, f->wmode);
        if (!run)
            return;
        s->pendingText = run;
        s->pendingTextMode = runMode;
    }
    // Words placed apart without a space character get one in the text: at
    // a gap on the line, and inside a run where it goes on to a new line.
    const bool wordSpace = gap == GlyphGap::Word || (gap == GlyphGap::Line && sameRun);
    if (wordSpace && !s->lastTextWasSpace && !text_is_blank(unicode[0]))
        text_span_add_glyph(run, TEXT_WORD_SPACE_GLYPH, 0x20, trm.e, trm.f, 0);
    // Type 3 widths are in glyph space, which the font matrix scales; each
    // glyph keeps its own, in thousandths of the run's em.
    const int width = font_hmetric(f, cid).width;
    const bool type3 = f->type3 && cid >= 0 && cid < 256;
    const float widthEms = type3 ? f->type3->width[cid] * f->type3->font_matrix.a : width * 0.001f;
    // A substitute face is narrowed to the document's widths and every
    // glyph keeps its width; an embedded face's glyph keeps it where the
    // face's own advance disagrees, so that the font is written back with
    // the widths the document set.
    const float advance = type3 ? widthEms * 1000.0f / (onOutlineEm ? f->type3->em_scale : 1.0f)
                          : f->substituted ? widthEms * 1000.0f
                                           : float(font_document_width(f, cid));
    text_span_add_glyph(run, gid, int(unicode[0]), trm.e, trm.f, advance);
    for (int i = 1; i < count; ++i)
        text_span_add_glyph(run, -1, int(unicode[i]), trm.e, trm.f, advance);
    s->lastTextWasSpace = text_is_blank(unicode[count - 1]);
    if (f->type3 && !outlined && g.renderMode != 3 && g.renderMode != 7) {
        // The pictures the procedure draws bear the run's mark, so that a
        // save of an unchanged page writes the run with the font the file
        // held in their place.
        const std::uint32_t outer = DocumentModel::buildType3Mark();
        if (!picturesStandForFont(f, g))
            run->type3_mark = kType3MarkSpoiled;
        else if (run->type3_mark == 0)
            run->type3_mark = nextType3Mark();
        if (run->type3_mark != kType3MarkSpoiled)
            DocumentModel::setBuildType3Mark(run->type3_mark);
        show_type3_glyph(loader, s, f, cid, trm);
        DocumentModel::setBuildType3Mark(outer);
    }

    if (f->wmode == 1) {
        const float ty = vm.width * 0.001f * size + g.charSpacing;
        s->textMatrix = matrix_multiply(matrix_translation(0, ty), s->textMatrix);
    } else {
        const float tx = (widthEms * size + g.charSpacing) * g.horizontalScale;
        s->textMatrix = matrix_multiply(matrix_translation(tx, 0), s->textMatrix);
    }
    s->haveGlyphEnd = f->wmode == 1 ? 0 : 1;
    if (s->haveGlyphEnd)
        markGlyphEnd(s);
}

void text_advance(QPDFParser*, InterpreterState* s, float distance)
{
    const GraphicsState& g = s->gs();
    if (!g.font)
        return;
    const matrix t = g.font->wmode == 1 ? matrix_translation(0, distance)
                                        : matrix_translation(distance * g.horizontalScale, 0);
    s->textMatrix = matrix_multiply(t, s->textMatrix);
}

namespace {

// Text filled or stroked (paint 0 or 1) with a tiling pattern or a shading:
// the run waits on the device as a clip-text run, the paint is drawn into a
// layer over the run's bounds (opened as a masked painting under a mask
// that lets everything through, so that the pattern's cells become pixels
// too), and the layer's composite comes out shown through the glyphs, as a
// ClipImageText object. A run nothing was drawn through is dropped, so that
// it clips nothing drawn later.
void paintThroughGlyphs(QPDFParser* loader, InterpreterState* s, const text_span* run, rect bounds, int paint)
{
    SplashQPainter* device = loader->device();
    const GraphicsState& g = s->gs();
    const PaintSource& source = paint == 0 ? g.fillPaint : g.strokePaint;
    shading* const shade = source.kind == PaintShading ? source.shading : nullptr;
    TilingPattern* const pattern = source.kind == PaintPattern ? source.pattern : nullptr;
    if (!shade && !pattern)
        return;
    const float alpha = source.alpha;
    const int pending = device->pendingTextCount();
    device->clipText(run, g.transformation, 0);
    const float white = 1.0f;
    device->beginMask(bounds, 1, colorspace_device_gray, &white);
    device->endMask();
    if (shade)
        device->fillShading(shade, s->baseMatrix, alpha);
    else
        show_pattern(loader, s, pattern, bounds, paint);
    device->popClip();
    device->dropTextClipsAfter(pending);
}

} // namespace

void flush_text(QPDFParser* loader, InterpreterState* s)
{
    text_span* run = s->pendingText;
    if (!run)
        return;
    s->pendingText = nullptr;
    const int mode = s->pendingTextMode;
    SplashQPainter* device = loader ? loader->device() : nullptr;
    GraphicsState& g = s->gs();
    if (device && mode >= 0 && mode <= 7) {
        const bool fill = mode == 0 || mode == 2 || mode == 4 || mode == 6;
        const bool stroke = mode == 1 || mode == 2 || mode == 5 || mode == 6;
        const bool clip = mode >= 4;
        const rect bounds = text_span_bounds(run, g.transformation);
        begin_paint_effects(loader, s, bounds);
        // An invisible run standing for Type 3 glyphs its procedures drew
        // keeps the colour they were drawn in: a save may show it in their
        // place.
        const bool drawnGlyphs = run->type3_mark != 0 && run->type3_mark != kType3MarkSpoiled
                                 && g.fillPaint.kind == PaintColor;
        if (mode == 3)
            device->addText(bounds, run, g.transformation, g.fillPaint.cs, g.strokePaint.cs,
                            drawnGlyphs ? g.fillPaint.components : nullptr, nullptr, g.fillPaint.alpha,
                            g.strokePaint.alpha, &g.strokeStyle, 3);
        // Painted before the run is recorded as a clip, so that the paint's
        // composite is shown through it once and the clip stays for what
        // follows.
        if (fill)
            paintThroughGlyphs(loader, s, run, bounds, 0);
        if (stroke)
            paintThroughGlyphs(loader, s, run, bounds, 1);
        if (clip) {
            // The device keeps clip-text runs apart from its clip stack, so
            // no clip level is counted for Q to pop.
            device->clipText(run, g.transformation, s->textClipState, mode == 7);
            device->addTextClipArea(run, g.transformation, s->textClipState == 2);
            s->textClipState = 2;
        }
        const bool fillColour = fill && g.fillPaint.kind == PaintColor;
        const bool strokeColour = stroke && g.strokePaint.kind == PaintColor;
        if (fillColour || strokeColour) {
            const int objectMode = fillColour && strokeColour ? 2 : strokeColour ? 1 : 0;
            device->addText(bounds, run, g.transformation, g.fillPaint.cs, g.strokePaint.cs,
                            fillColour ? g.fillPaint.components : nullptr,
                            strokeColour ? g.strokePaint.components : nullptr, g.fillPaint.alpha,
                            g.strokePaint.alpha, &g.strokeStyle, objectMode);
        }
        end_paint_effects(loader, s);
    }
    text_span_release(run);
}
