#include "Type3Outlines.h"

#include "ContentRun.h"
#include "FontLoad.h"
#include "InterpreterState.h"
#include "QPDFParser.h"
#include "ResolvedObject.h"
#include "Type3Glyphs.h"
#include "XObjects.h"
#include "font_record.h"
#include "glyph_text.h"
#include "type3_font.h"

#include "GlyphCapture.h"
#include "SplashQPainter.h"

#include "TrueTypeFile.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "colorspace.h"
#include "input_bounds.h"
#include "string_util.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Procedures run while a font is being outlined load fonts of their own; a
// font shown inside one of its own procedures is not outlined again there.
thread_local int t_outlining = 0;

class OutliningNow {
public:
    OutliningNow() { ++t_outlining; }
    ~OutliningNow() { --t_outlining; }
    OutliningNow(const OutliningNow&) = delete;
    OutliningNow& operator=(const OutliningNow&) = delete;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return std::strchr("()<>[]{}/%", c) != nullptr;
}

// True unless the procedure begins with d1 (after the numbers it takes): a
// d1 glyph is a shape shown in the text colour, whatever colours its
// procedure sets; any other paints in colours of its own.
bool paintsOwnColours(const ContentCursor& content)
{
    const char* d = content.data;
    const int n = content.length;
    int i = 0;
    while (d && i < n) {
        if (isSpace(d[i])) {
            ++i;
            continue;
        }
        if (d[i] == '%') {
            while (i < n && d[i] != '\r' && d[i] != '\n')
                ++i;
            continue;
        }
        int end = i + 1;
        while (end < n && !isSpace(d[end]) && !isDelimiter(d[end]))
            ++end;
        const QByteArray token(d + i, end - i);
        if (token.isEmpty() || !std::strchr("+-.0123456789", token[0]))
            return token != "d1";
        i = end;
    }
    return true;
}

// The page's work counts stay as they were while a glyph is traced: the
// procedure runs with only the font's remaining tracing work as its
// operator bound, and what it ran is given back.
class WorkAside {
public:
    WorkAside(QPDFParser* loader, std::int64_t allowed)
        : m_loader(loader), m_kept(loader->pageWork)
    {
        QPDFParser::PageWork& w = loader->pageWork;
        w = QPDFParser::PageWork();
        m_start = std::max<std::int64_t>(0, bounds::kMaxContentOperators - allowed);
        w.operators = m_start;
        w.operatorsLogged = true;   // a glyph past the bound is refused, not logged for the page
        w.formRunsLogged = true;
        w.formNestingLogged = true;
        w.picturesLogged = true;
    }
    ~WorkAside() { m_loader->pageWork = m_kept; }
    WorkAside(const WorkAside&) = delete;
    WorkAside& operator=(const WorkAside&) = delete;

    std::int64_t operatorsRun() const { return m_loader->pageWork.operators - m_start; }
    bool pastBound() const { return m_loader->pageWork.operators > bounds::kMaxContentOperators; }

private:
    QPDFParser* m_loader;
    QPDFParser::PageWork m_kept;
    std::int64_t m_start = 0;
};

// The procedure's outline in glyph space; false when it cannot be gathered
// within `allowed` work. `work` receives the work it took.
bool gatherGlyph(QPDFParser* loader, const Type3Resources& resources, FormXObject* form, colorspace* textColour,
                 bool clockwise, std::int64_t allowed, QPainterPath* out, std::int64_t* work, int* stroked)
{
    SplashQPainter* device = loader->device();
    InterpreterState* s = create_interpreter_state(loader, loader->reader(), matrix_identity);
    for (PaintSource* p : {&s->states[0].fillPaint, &s->states[0].strokePaint}) {
        colorspace_release(p->cs);
        p->cs = colorspace_retain(textColour);
        std::fill(std::begin(p->components), std::end(p->components), 0.0f);
        p->alpha = 1.0f;
    }
    // A glyph strokes with the pen of the run that shows it unless its
    // procedure sets its own: what it takes from the run is marked (see
    // GlyphCapture::inheritedPen).
    StrokeStyle& pen = s->states[0].strokeStyle;
    pen.line_width = -1;
    pen.start_cap = pen.dash_cap = pen.end_cap = -1;
    pen.line_join = -1;
    pen.dash_count = -1;
    const bool ownColours = paintsOwnColours(form->content);
    GlyphCapture capture(textColour, ownColours, clockwise, allowed);
    int ran = 0;
    bool past = false;
    std::int64_t operators = 0;
    {
        const WorkAside aside(loader, allowed);
        device->beginGlyphCapture(&capture);
        ContentCursor cursor = form->content;
        cursor.position = 0;
        ran = run_content_buffer(loader, s, resources.resources(), resources.fonts(), cursor);
        destroy_interpreter_state(loader, s);
        device->endGlyphCapture();
        operators = aside.operatorsRun();
        past = aside.pastBound();
    }
    *work = operators + capture.work();
    if (ran < 0 || past || !capture.usable() || *work > allowed)
        return false;
    *out = capture.outline();
    // A d1 glyph is a shape shown in the text colour, strokes and all; a
    // d0 glyph's strokes paint in the stroke colour.
    *stroked = capture.stroked() ? kType3Strokes | capture.inheritedPen() | (ownColours ? kType3StrokeColour : 0) : 0;
    return true;
}

// The glyph outline on the font's em (path units: 2048 to the em, y up).
SubsetPath fontPath(const QPainterPath& outline, const QTransform& toFont)
{
    SubsetPath path;
    const int n = outline.elementCount();
    path.elements.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        const QPointF p = toFont.map(QPointF(e.x, e.y));
        if (e.isMoveTo()) {
            path.moveTo(p.x(), p.y());
        } else if (e.isLineTo()) {
            path.lineTo(p.x(), p.y());
        } else if (e.isCurveTo() && i + 2 < n) {
            const QPainterPath::Element c2 = outline.elementAt(i + 1);
            const QPainterPath::Element end = outline.elementAt(i + 2);
            const QPointF q = toFont.map(QPointF(c2.x, c2.y));
            const QPointF r = toFont.map(QPointF(end.x, end.y));
            path.cubicTo(p.x(), p.y(), q.x(), q.y(), r.x(), r.y());
            i += 2;
        }
    }
    return path;
}

// The family the outline font is known by: the font's /BaseFont, else its
// /Name, else "Type3"; at most 31 bytes (the core font's name field).
QByteArray familyOf(PdfParser* reader, PdfObject* fontDict)
{
    for (const char* key : {"BaseFont", "Name"}) {
        ResolvedObject value(reader, GetDictValue(fontDict, key));
        const QByteArray text = PdfObject::GetText(value.get()).toLatin1();
        if (!text.isEmpty())
            return text.left(31);
    }
    return QByteArrayLiteral("Type3");
}

QByteArray postscriptNameOf(QByteArray family)
{
    for (char& c : family) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            c = '-';
    }
    return family;
}

// The power of two of text space units one em stands for: 1 for glyphs of
// about a text space unit (most fonts), else the one nearest `typical`, so
// that the usual glyph is about an em and glyphs up to ten times larger still
// fit the em's coordinate range (16 ems).
float emScaleFor(double typical)
{
    if (!(typical > 0) || !std::isfinite(typical) || (typical <= 16.0 && typical >= 1.0 / 16.0))
        return 1.0f;
    const int exponent = std::clamp(int(std::lround(std::log2(typical))), -24, 24);
    return std::ldexp(1.0f, exponent);
}

// The size of the usual glyph in text space: the median of the codes'
// nonzero widths, else the height of the font box.
double typicalGlyphSize(const type3_font* t, PdfParser* reader, PdfObject* fontDict)
{
    const matrix fm = t->font_matrix;
    const double xScale = std::hypot(double(fm.a), double(fm.b));
    std::vector<double> widths;
    for (int c = 0; c < 256; ++c) {
        const double w = std::fabs(double(t->width[c])) * xScale;
        if (t->proc_object[c] >= 0 && w > 0 && std::isfinite(w))
            widths.push_back(w);
    }
    if (!widths.empty()) {
        std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
        return widths[widths.size() / 2];
    }
    ResolvedObject box(reader, GetDictValue(fontDict, "FontBBox"));
    if (PdfObject::GetArraySize(box.get()) != 4)
        return 0;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        ResolvedObject n(reader, PdfObject::GetArrayItem(box.get(), i));
        v[i] = n && n->IsNumber() ? PdfObject::GetReal(n.get()) : 0.0;
    }
    return std::fabs(v[3] - v[1]) * std::hypot(double(fm.c), double(fm.d));
}

// Ids of the programs made of traced outlines (font.h), unique in the process.
std::atomic<std::uint32_t> g_lastProgramId{0};

} // namespace

// The tracing of one font: the outlines traced so far, on the font's em.
struct Type3Outliner {
    QTransform toFont;                    // glyph space to the em (2048 units, y up)
    bool clockwise = true;                // outer contours' turn in glyph space
    colorspace* textColour = nullptr;     // what the procedures' paints start as
    std::vector<TrueTypeGlyph> glyphs;    // 257: glyph c + 1 is code c's
    QHash<int, SubsetPath> traced;        // outlines by procedure object
    QHash<int, std::uint16_t> stroking;   // traced procedures that stroke: their pen (type3_font::strokes)
    QSet<int> refused;                    // procedures drawn by running them
    TrueTypeFontInfo info;                // names and line gap; the rest made at each build
    std::int64_t work = 0;                // tracing work done, against kMaxType3TraceWork
    std::int64_t points = 0;              // points of all outlines, against kMaxType3OutlinePoints
};

void type3_outliner_release(Type3Outliner* o)
{
    if (!o)
        return;
    colorspace_release(o->textColour);
    delete o;
}

namespace {

// The outline traced for `code`; false when its glyph is drawn by its
// procedure.
bool traceCode(QPDFParser* loader, font_record* f, Type3Outliner* o, const Type3Resources& resources, int code,
               SubsetPath* out)
{
    type3_font* t = f->type3;
    const int procedure = t->proc_object[code];
    if (procedure < 0 || o->refused.contains(procedure))
        return false;
    const auto known = o->traced.constFind(procedure);
    if (known != o->traced.constEnd()) {
        *out = *known;
        return true;
    }
    FormXObject* form = type3_glyph_procedure(loader, t, code);
    const std::int64_t allowed = bounds::kMaxType3TraceWork - o->work;
    if (!form || allowed <= 0) {
        o->refused.insert(procedure);
        return false;
    }
    QPainterPath outline;
    std::int64_t work = 0;
    int stroked = 0;
    const bool gathered =
        gatherGlyph(loader, resources, form, o->textColour, o->clockwise, allowed, &outline, &work, &stroked);
    ++loader->device()->work.type3Runs;
    o->work += std::max<std::int64_t>(work, 1);
    // The outline must fit the em's coordinates, and all outlines together
    // the points a font may hold.
    const QRectF box = o->toFont.map(outline).controlPointRect();
    const double reach = 32000;
    const bool fits = gathered && box.left() >= -reach && box.right() <= reach && box.top() >= -reach
                      && box.bottom() <= reach && o->points + outline.elementCount() <= bounds::kMaxType3OutlinePoints;
    if (!fits) {
        o->refused.insert(procedure);
        return false;
    }
    o->points += outline.elementCount();
    *out = fontPath(outline, o->toFont);
    o->traced.insert(procedure, *out);
    if (stroked)
        o->stroking.insert(procedure, std::uint16_t(stroked));
    return true;
}

// Makes f's core font again of the outlines traced so far; false when the
// program cannot be made or opened (the core font stays as it was).
bool rebuildProgram(font_record* f, Type3Outliner* o)
{
    type3_font* t = f->type3;
    double yMin = 0, yMax = 0, xMin = 0, xMax = 0;
    TrueTypeFontInfo info = o->info;
    for (int code = 0; code < 256; ++code) {
        if (t->glyph_state[code] != Type3GlyphOutline)
            continue;
        const TrueTypeGlyph& glyph = o->glyphs[size_t(code) + 1];
        if (!glyph.data.isEmpty()) {
            xMin = std::min<double>(xMin, glyph.xMin);
            xMax = std::max<double>(xMax, glyph.xMax);
            yMin = std::min<double>(yMin, glyph.yMin);
            yMax = std::max<double>(yMax, glyph.yMax);
        }
        std::uint32_t text[GLYPH_TEXT_MAX];
        if (glyph_text(f, code, text) == 1 && text[0] >= 0x20)
            info.characters.append({text[0], code + 1});
    }
    info.ascent = yMax;
    info.descent = -yMin;
    const QByteArray file = buildTrueTypeFont(o->glyphs, info);

    font* before = f->font;
    char resourceName[sizeof before->resource_name];
    str_copy_bounded(resourceName, before ? before->resource_name : "", sizeof resourceName);
    const std::int32_t objectNumber = before ? before->object_number : 0;
    if (set_font_program(f, file) < 0) {
        pdfLog("Type 3 font: its outline font cannot be opened");
        return false;
    }
    str_copy_bounded(f->font->resource_name, resourceName, sizeof f->font->resource_name);
    f->font->object_number = objectNumber;
    f->font->program_id = ++g_lastProgramId;
    const float toThousandths = 1000.0f / kSubsetUnitsPerEm;
    f->font->bbox = rect{float(xMin) * toThousandths, float(yMin) * toThousandths, float(xMax) * toThousandths,
                         float(yMax) * toThousandths};
    f->substituted = 0;
    f->is_embedded = 1;
    if (!t->outlined) {
        for (int c = 0; c < 256; ++c)
            f->cid_to_gid[c] = std::uint16_t(c + 1);
        t->outlined = true;
    }
    return true;
}

} // namespace

void prepare_type3_outlines(QPDFParser* loader, font_record* f, PdfObject* fontDict)
{
    type3_font* t = f ? f->type3 : nullptr;
    if (!loader || !t || !loader->device() || !loader->reader() || !f->cid_to_gid || f->cid_to_gid_len != 256)
        return;
    auto* o = new (std::nothrow) Type3Outliner;
    if (!o)
        return;
    o->textColour = colorspace_create("TextColour", 1);
    if (!o->textColour) {
        delete o;
        return;
    }
    o->textColour->to_rgb = colorspace_device_gray->to_rgb;
    o->textColour->from_rgb = colorspace_device_gray->from_rgb;

    const matrix fm = t->font_matrix;
    const QTransform toText(fm.a, fm.b, fm.c, fm.d, fm.e, fm.f);
    // Outer contours clockwise on the font's em, whose y the font matrix
    // may turn over.
    o->clockwise = toText.determinant() >= 0;
    t->em_scale = emScaleFor(typicalGlyphSize(t, loader->reader(), fontDict));
    // A font matrix that mirrors its glyphs along the line (advances to the
    // left) is set on an em turned half round: the glyphs then advance to
    // the em's right, and a run's glyph matrix, scaled by the em, turns them
    // back.
    if (fm.a < 0)
        t->em_scale = -t->em_scale;
    const double unitsPerText = kSubsetUnitsPerEm / double(t->em_scale);
    o->toFont = toText * QTransform::fromScale(unitsPerText, unitsPerText);
    o->glyphs.resize(257);
    // Lines of such text take the glyphs' height and a fifth of an em more,
    // as fonts' line gaps give.
    o->info.leading = kSubsetUnitsPerEm / 5.0;
    o->info.family = familyOf(loader->reader(), fontDict);
    o->info.postscriptName = postscriptNameOf(o->info.family);
    o->info.makeOs2 = true;
    o->info.vendor = QByteArray(kTracedGlyphsVendor);
    type3_outliner_release(t->outliner);
    t->outliner = o;
}

void trace_type3_codes(QPDFParser* loader, font_record* f, const unsigned char* bytes, int length,
                       PdfObject* shownWith)
{
    type3_font* t = f ? f->type3 : nullptr;
    Type3Outliner* o = t ? t->outliner : nullptr;
    if (!loader || !o || !f->encoding || !bytes || length <= 0 || t_outlining > 0 || !loader->device())
        return;
    const OutliningNow outlining;
    QElapsedTimer timer;
    timer.start();
    QList<int> added;
    bool drawn = false;
    std::unique_ptr<Type3Resources> resources;
    const matrix fm = t->font_matrix;
    const double unitsPerText = kSubsetUnitsPerEm / double(t->em_scale);
    // The codes the string shows, then, once, those the font holds that were
    // not tried yet: a font whose procedures use only its own resources
    // draws them alike wherever they are shown, and so they can be typed.
    QList<int> codes;
    const unsigned char* p = bytes;
    const unsigned char* end = bytes + length;
    while (p < end) {
        int n = 1;
        const unsigned code = cmap_decode_code(f->encoding, p, end, &n);
        p += std::max(n, 1);
        const int cid = cmap_lookup(f->encoding, code);
        if (cid >= 0 && cid <= 255 && t->glyph_state[cid] == Type3GlyphUntried && !codes.contains(cid))
            codes.append(cid);
    }
    const qsizetype shown = codes.size();
    if (!codes.isEmpty() && !t->traced_ahead && t->own_resources) {
        t->traced_ahead = true;
        for (int c = 0; c < 256; ++c) {
            if (t->proc_object[c] >= 0 && t->glyph_state[c] == Type3GlyphUntried && !codes.contains(c))
                codes.append(c);
        }
    }
    const std::int64_t workBefore = o->work;
    for (qsizetype k = 0; k < codes.size(); ++k) {
        const int cid = codes[k];
        // Glyphs traced ahead stop at their share of the work, untried.
        if (k >= shown && o->work - workBefore > bounds::kMaxType3AheadWork)
            break;
        if (!resources)
            resources = std::make_unique<Type3Resources>(loader, t, shownWith);
        SubsetPath path;
        if (!traceCode(loader, f, o, *resources, cid, &path)) {
            t->glyph_state[cid] = Type3GlyphDrawn;
            drawn = true;
            continue;
        }
        // The advance as exactly as the em's units hold it; runs carry the
        // width itself.
        const double advance = double(t->width[cid]) * double(fm.a) * unitsPerText;
        if (!(advance >= 0 && advance <= 65535)) {
            t->glyph_state[cid] = Type3GlyphDrawn;
            continue;
        }
        const TrueTypeGlyph glyph = makeTrueTypeGlyph(path, kSubsetUnitsPerEm, advance, 0);
        if (size_t(glyph.pointCount) + 2 >= bounds::kMaxSubsetGlyphPoints) {
            t->glyph_state[cid] = Type3GlyphDrawn;
            continue;
        }
        o->glyphs[size_t(cid) + 1] = glyph;
        t->glyph_state[cid] = Type3GlyphOutline;
        t->strokes[cid] = o->stroking.value(t->proc_object[cid], 0);
        added.append(cid);
    }
    // A font none of whose glyphs shown so far was traced is given a
    // program too (of empty glyphs) when the file's font can be copied:
    // the runs of the glyphs its procedures draw then stand for the font's
    // codes, and a save writes them with that font (see show_glyph).
    if (added.isEmpty() && drawn && !t->outlined && t->original && t->original->copied) {
        if (rebuildProgram(f, o))
            loader->device()->setFontOriginal(f->font, t->original);
        loader->device()->work.type3Nanos += timer.nsecsElapsed();
        return;
    }
    if (!added.isEmpty() && !rebuildProgram(f, o)) {
        // Glyphs the program could not take are drawn by their procedures.
        for (int code : std::as_const(added)) {
            t->glyph_state[code] = Type3GlyphDrawn;
            o->glyphs[size_t(code) + 1] = TrueTypeGlyph();
        }
    } else if (!added.isEmpty() && t->original) {
        // The new program stands for this font's dictionary, whatever names
        // other fonts share with it.
        loader->device()->setFontOriginal(f->font, t->original);
    }
    loader->device()->work.type3Nanos += timer.nsecsElapsed();
}
