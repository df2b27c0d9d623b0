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
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The procedure's outline in glyph space; false when it cannot be gathered.
bool gatherGlyph(QPDFParser* loader, const Type3Resources& resources, FormXObject* form, colorspace* textColour,
                 bool clockwise, QPainterPath* out)
{
    SplashQPainter* device = loader->device();
    InterpreterState* s = create_interpreter_state(loader, loader->reader(), matrix_identity);
    for (PaintSource* p : {&s->states[0].fillPaint, &s->states[0].strokePaint}) {
        colorspace_release(p->cs);
        p->cs = colorspace_retain(textColour);
    }
    GlyphCapture capture(textColour, paintsOwnColours(form->content), clockwise);
    device->beginGlyphCapture(&capture);
    ContentCursor cursor = form->content;
    cursor.position = 0;
    const int ran = run_content_buffer(loader, s, resources.resources(), resources.fonts(), cursor);
    destroy_interpreter_state(loader, s);
    device->endGlyphCapture();
    if (ran < 0 || !capture.usable())
        return false;
    *out = capture.outline();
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

// The power of two of text space units one em stands for, so that glyphs
// reaching `extent` units from the origin lie well inside the em's
// coordinate range (16 ems) and keep its precision.
float emScaleFor(double extent)
{
    if (!(extent > 0) || !std::isfinite(extent) || (extent <= 15.0 && extent >= 1.0 / 16.0))
        return 1.0f;
    const int exponent = std::clamp(int(std::ceil(std::log2(extent / 15.0))), -24, 24);
    return std::ldexp(1.0f, exponent);
}

} // namespace

bool outline_type3_font(QPDFParser* loader, font_record* f, PdfObject* fontDict)
{
    type3_font* t = f ? f->type3 : nullptr;
    if (!loader || !t || !loader->device() || !loader->reader() || t_outlining > 0)
        return false;
    const OutliningNow outlining;
    SplashQPainter* device = loader->device();
    QElapsedTimer timer;
    timer.start();

    const matrix fm = t->font_matrix;
    const QTransform toText(fm.a, fm.b, fm.c, fm.d, fm.e, fm.f);
    const bool flipped = toText.determinant() < 0;

    colorspace* textColour = colorspace_create("TextColour", 1);
    if (!textColour)
        return false;
    textColour->to_rgb = colorspace_device_gray->to_rgb;
    textColour->from_rgb = colorspace_device_gray->from_rgb;

    struct Gathered {
        int code;
        QPainterPath outline;
    };
    std::vector<Gathered> gathered;
    bool usable = true;
    std::int64_t points = 0;
    {
        const Type3Resources resources(loader, t);
        for (int code = 0; code < 256 && usable; ++code) {
            FormXObject* form = type3_glyph_procedure(loader, t, code);
            if (!form)
                continue;
            Gathered g{code, QPainterPath()};
            // Outer contours clockwise on the font's em, whose y the font
            // matrix may turn over.
            usable = gatherGlyph(loader, resources, form, textColour, !flipped, &g.outline);
            ++device->work.type3Runs;
            points += g.outline.elementCount();
            usable = usable && points <= bounds::kMaxType3OutlinePoints;
            gathered.push_back(std::move(g));
        }
    }
    colorspace_release(textColour);
    device->work.type3Nanos += timer.nsecsElapsed();
    if (!usable || gathered.empty() || !f->cid_to_gid || f->cid_to_gid_len != 256)
        return false;

    // The em: the extent of the glyphs and their advances in text space.
    double extent = 0;
    for (const Gathered& g : gathered) {
        const QRectF box = toText.map(g.outline).controlPointRect();
        if (!g.outline.isEmpty())
            extent = std::max({extent, std::fabs(box.left()), std::fabs(box.right()), std::fabs(box.top()),
                               std::fabs(box.bottom())});
        extent = std::max(extent, std::fabs(font_hmetric(f, g.code).width * double(fm.a)));
    }
    const float emScale = emScaleFor(extent);
    const double unitsPerText = kSubsetUnitsPerEm / double(emScale);
    const QTransform toFont = toText * QTransform::fromScale(unitsPerText, unitsPerText);

    // Glyph 0 draws nothing; the glyph of code c is c + 1, so that a run's
    // glyphs give their codes back (OriginalFont.h).
    std::vector<TrueTypeGlyph> glyphs(257);
    TrueTypeFontInfo info;
    int codeGlyph[256] = {};
    double yMin = 0, yMax = 0, xMin = 0, xMax = 0;
    for (const Gathered& g : gathered) {
        const double advance = std::max(0.0, font_hmetric(f, g.code).width * double(fm.a) * unitsPerText);
        const TrueTypeGlyph glyph = makeTrueTypeGlyph(fontPath(g.outline, toFont), kSubsetUnitsPerEm, advance, 0);
        if (size_t(glyph.pointCount) + 2 >= bounds::kMaxSubsetGlyphPoints)
            return false;
        if (!glyph.data.isEmpty()) {
            xMin = std::min<double>(xMin, glyph.xMin);
            xMax = std::max<double>(xMax, glyph.xMax);
            yMin = std::min<double>(yMin, glyph.yMin);
            yMax = std::max<double>(yMax, glyph.yMax);
        }
        codeGlyph[g.code] = g.code + 1;
        std::uint32_t text[GLYPH_TEXT_MAX];
        if (glyph_text(f, g.code, text) == 1 && text[0] >= 0x20)
            info.characters.append({text[0], g.code + 1});
        glyphs[size_t(g.code) + 1] = glyph;
    }
    info.ascent = yMax;
    info.descent = -yMin;
    // Lines of such text take the glyphs' height and a fifth of an em more,
    // as fonts' line gaps give.
    info.leading = kSubsetUnitsPerEm / 5.0;
    info.family = familyOf(loader->reader(), fontDict);
    info.postscriptName = postscriptNameOf(info.family);
    info.makeOs2 = true;
    const QByteArray file = buildTrueTypeFont(glyphs, info);

    char resourceName[sizeof f->font->resource_name];
    str_copy_bounded(resourceName, f->font->resource_name, sizeof resourceName);
    if (set_font_program(f, file) < 0) {
        pdfLog("Type 3 font: its outline font cannot be opened");
        return false;
    }
    str_copy_bounded(f->font->resource_name, resourceName, sizeof f->font->resource_name);
    const float toThousandths = 1000.0f / kSubsetUnitsPerEm;
    f->font->bbox = rect{float(xMin) * toThousandths, float(yMin) * toThousandths, float(xMax) * toThousandths,
                         float(yMax) * toThousandths};
    f->substituted = 0;
    f->is_embedded = 1;
    if (f->cid_to_gid && f->cid_to_gid_len == 256) {
        for (int c = 0; c < 256; ++c)
            f->cid_to_gid[c] = std::uint16_t(codeGlyph[c]);
    }
    t->outlined = true;
    t->em_scale = emScale;
    // The procedures are not run again.
    for (FormXObject*& form : t->glyphs) {
        drop_xobject(form);
        form = nullptr;
    }
    return true;
}
