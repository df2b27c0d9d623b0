#include "Type3Glyphs.h"
#include "Type3Original.h"

#include "ContentRun.h"
#include "InterpreterState.h"
#include "QPDFParser.h"
#include "ResolvedObject.h"
#include "TextOperators.h"
#include "Type3Outlines.h"
#include "XObjects.h"
#include "font_record.h"
#include "type3_font.h"

#include "DevicePictures.h"
#include "GlyphCapture.h"
#include "SplashQPainter.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"
#include "text_span.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

bool finiteMatrix(matrix m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
           && std::isfinite(m.e) && std::isfinite(m.f);
}

// The font matrix of the dictionary; the usual thousandth of a unit when it
// is missing or unusable.
matrix fontMatrixOf(PdfParser* reader, PdfObject* fontDict)
{
    const matrix fallback{0.001f, 0, 0, 0.001f, 0, 0};
    ResolvedObject array(reader, GetDictValue(fontDict, "FontMatrix"));
    if (PdfObject::GetArraySize(array.get()) != 6)
        return fallback;
    float v[6];
    for (int i = 0; i < 6; ++i) {
        ResolvedObject n(reader, PdfObject::GetArrayItem(array.get(), i));
        if (!n || !n->IsNumber())
            return fallback;
        v[i] = float(PdfObject::GetReal(n.get()));
    }
    const matrix m{v[0], v[1], v[2], v[3], v[4], v[5]};
    const float det = m.a * m.d - m.b * m.c;
    if (!finiteMatrix(m) || !(std::fabs(det) > 1e-12f))
        return fallback;
    return m;
}

// The operand area of the state: a glyph procedure runs in the middle of
// the operator that shows the glyph (whose string or array is still being
// read), so the area is kept aside and put back afterwards.
struct OperandArea {
    PdfObject* object = nullptr;
    char name[kMaxNameChars + 1];
    char string[kMaxShortString];
    int stringLength = 0;
    float operands[kOperandSlots];
    int operandCount = 0;
};

void setAside(InterpreterState* s, OperandArea& a)
{
    a.object = s->currentObject;
    s->currentObject = nullptr;
    std::memcpy(a.name, s->name, sizeof a.name);
    std::memcpy(a.string, s->string, sizeof a.string);
    a.stringLength = s->stringLength;
    std::memcpy(a.operands, s->operands, sizeof a.operands);
    a.operandCount = s->operandCount;
}

void putBack(InterpreterState* s, const OperandArea& a)
{
    if (s->currentObject) {
        s->currentObject->SetCallerOwned(true);
        delete s->currentObject;
    }
    s->currentObject = a.object;
    std::memcpy(s->name, a.name, sizeof a.name);
    std::memcpy(s->string, a.string, sizeof a.string);
    s->stringLength = a.stringLength;
    std::memcpy(s->operands, a.operands, sizeof a.operands);
    s->operandCount = a.operandCount;
}

// Runs the glyph's procedure inside a save and restore of the state, with
// glyph space placed by `glyph` (glyph space to user space); text the
// procedure showed is flushed before the restore.
void runProcedure(QPDFParser* loader, InterpreterState* s, type3_font* t, FormXObject* form, matrix glyph)
{
    PdfObject* const shownWith = s->contentResources;
    const int before = s->top;
    run_cmd_q(loader, s);
    if (s->top != before) {
        const int base = s->top;
        const int outerIgnored = s->ignoredSaves;
        s->ignoredSaves = 0;
        s->gs().transformation = glyph;
        s->formsRunning[s->formDepth++] = -1;
        {
            const Type3Resources resources(loader, t, shownWith);
            ContentCursor cursor = form->content;
            cursor.position = 0;
            SeparatePath ownPath(s);
            if (run_content_buffer(loader, s, resources.resources(), resources.fonts(), cursor) < 0)
                pdfLog("Type 3 glyph procedure stopped early");
        }
        --s->formDepth;
        s->ignoredSaves = 0;
        while (s->top > base)
            run_cmd_Q(loader, s);
        run_cmd_Q(loader, s);
        s->ignoredSaves = outerIgnored;
    } else {
        --s->ignoredSaves;
    }
    flush_text(loader, s);   // text the procedure showed, if any
}

// What the objects of a glyph's procedure depend on, when it is drawn where
// drawings become objects as they are: the code, the glyph's scale and
// turn on the page (the glyph matrix without its origin), the fill and
// stroke colours and alphas, the pen, the form depth it runs at and the device's page state.
QByteArray pictureKey(int code, matrix glyph, const GraphicsState& g, int formDepth, SplashQPainter* device)
{
    struct {
        qint32 code;
        qint32 depth;
        float a, b, c, d;
        quint32 colour;
        quint32 strokeColour;
        float alpha;
        float strokeAlpha;
        float lineWidth;
        qint32 cap, join;
        quint64 page;
    } k;
    std::memset(&k, 0, sizeof k);
    k.code = code;
    k.depth = formDepth;
    k.a = glyph.a;
    k.b = glyph.b;
    k.c = glyph.c;
    k.d = glyph.d;
    k.colour = SplashQPainter::objectColor(g.fillPaint.cs, g.fillPaint.components).rgba();
    k.alpha = g.fillPaint.alpha;
    k.strokeColour = SplashQPainter::objectColor(g.strokePaint.cs, g.strokePaint.components).rgba();
    k.strokeAlpha = g.strokePaint.alpha;
    k.lineWidth = g.strokeStyle.line_width;
    k.cap = g.strokeStyle.start_cap;
    k.join = g.strokeStyle.line_join;
    k.page = device->pictureStateKey();
    return QByteArray(reinterpret_cast<const char*>(&k), sizeof k);
}

// True when the glyph drawn now may be made from, or recorded as, the
// objects of a run at the same scale: a plain colour fill, no soft mask or
// blend mode to apply, and a device that makes objects as they are.
bool repeatable(const GraphicsState& g, SplashQPainter* device)
{
    return device && g.fillPaint.kind == PaintColor && g.strokePaint.kind == PaintColor && !g.softMask
           && g.blendMode == 0
           && device->canRecordPictures();
}

} // namespace

FormXObject* type3_glyph_procedure(QPDFParser* loader, type3_font* t, int code)
{
    if (!loader || !t || code < 0 || code > 255)
        return nullptr;
    if (t->glyphs[code] || t->failed[code] || t->proc_object[code] < 0)
        return t->glyphs[code];
    t->failed[code] = true;
    std::unique_ptr<PdfObject> stream(loader->reader()->GetObject(t->proc_object[code]));
    FormXObject* form = nullptr;
    if (!stream || stream->GetTag() != PdfTypeStream || load_xobject(loader, &form, stream.get()) < 0) {
        pdfLog("Type 3 glyph procedure cannot be loaded");
        return nullptr;
    }
    t->failed[code] = false;
    t->glyphs[code] = form;
    return form;
}

Type3Resources::Type3Resources(QPDFParser* loader, const type3_font* t, PdfObject* shownWith)
{
    if (!loader || !t)
        return;
    PdfParser* reader = loader->reader();
    if (t->own_resources && t->font_object > 0) {
        m_font.reset(reader->GetObject(t->font_object));
        ResolvedObject resources(reader, GetDictValue(m_font.get(), "Resources"));
        if (!resources || !resources->IsDictOrStream())
            return;
        m_resources = resources.get();
        m_ownedResources.reset(resources.release());
    } else if (!t->own_resources && shownWith && shownWith->IsDictOrStream()) {
        m_resources = shownWith;
    } else {
        return;
    }
    ResolvedObject fonts(reader, GetDictValue(m_resources, "Font"));
    m_fonts = fonts.get();
    m_ownedFonts.reset(fonts.release());
}

Type3Resources::~Type3Resources() = default;

void type3_font_release(type3_font* t)
{
    if (!t)
        return;
    for (FormXObject* form : t->glyphs)
        drop_xobject(form);
    type3_outliner_release(t->outliner);
    delete t;
}

void load_type3_font(QPDFParser* loader, font_record* f, PdfObject* fontDict, int number, PdfObject* shownWith)
{
    if (!loader || !f || !fontDict)
        return;
    PdfParser* reader = loader->reader();
    ResolvedObject procs(reader, GetDictValue(fontDict, "CharProcs"));
    if (!procs || !procs->IsDictOrStream())
        return;
    auto* t = new (std::nothrow) type3_font;
    if (!t)
        return;
    t->font_matrix = fontMatrixOf(reader, fontDict);
    t->own_resources = GetDictValue(fontDict, "Resources") != nullptr;
    t->font_object = t->own_resources ? number : -1;
    for (int c = 0; c < 256; ++c) {
        t->proc_object[c] = -1;
        t->glyphs[c] = nullptr;
        t->failed[c] = false;
        t->glyph_state[c] = Type3GlyphUntried;
        t->strokes[c] = 0;
        t->width[c] = float(font_hmetric(f, c).width);
    }
    // The widths as written: a glyph advances by its own width, fractions
    // and all.
    ResolvedObject widths(reader, GetDictValue(fontDict, "Widths"));
    const int first = reader->GetInt(fontDict, "FirstChar");
    const int count = PdfObject::GetArraySize(widths.get());
    for (int i = 0; i < count && first >= 0 && first + i <= 255; ++i) {
        ResolvedObject w(reader, PdfObject::GetArrayItem(widths.get(), i));
        const double v = w && w->IsNumber() ? PdfObject::GetReal(w.get()) : 0.0;
        t->width[first + i] = std::isfinite(v) ? float(std::clamp(v, -1e9, 1e9)) : 0.0f;
    }
    // The procedure of each code is found by the glyph name its encoding
    // gives; procedures are taken by reference only (a direct stream cannot
    // be one).
    PdfObject* encoding = GetDictValue(fontDict, "Encoding");
    ResolvedObject enc(reader, encoding);
    ResolvedObject differences(reader, enc && enc->IsDictOrStream() ? GetDictValue(enc.get(), "Differences") : nullptr);
    int code = 0;
    const int n = PdfObject::GetArraySize(differences.get());
    for (int i = 0; i < n; ++i) {
        PdfObject* e = PdfObject::GetArrayItem(differences.get(), i);
        if (!e)
            continue;
        if (e->IsNumber()) {
            code = int(PdfObject::GetReal(e));
            continue;
        }
        if (e->GetTag() != PdfTypeName)
            continue;
        if (code >= 0 && code <= 255) {
            const QByteArray name = PdfObject::GetText(e).toLatin1();
            PdfObject* proc = GetDictValue(procs.get(), name.constData());
            if (proc && proc->IsReference())
                t->proc_object[code] = proc->GetObjectNumber();
        }
        ++code;
    }
    type3_font_release(f->type3);
    f->type3 = t;
    prepare_type3_outlines(loader, f, fontDict);
    t->original = read_type3_original(loader, f, fontDict, number, shownWith);
}

void show_type3_glyph(QPDFParser* loader, InterpreterState* s, font_record* f, int code, matrix textRendering)
{
    type3_font* t = f ? f->type3 : nullptr;
    if (!t || !loader || code < 0 || code > 255
        || (t->glyph_state[code] == Type3GlyphOutline && !t->strokes[code]))
        return;
    if (s->formDepth >= bounds::kMaxFormNesting) {
        pdfLog("Type 3 glyph not drawn: forms nested too deep");
        return;
    }
    // A glyph of a font whose procedure is running (a font that shows
    // itself, directly or through forms and other fonts) would start the
    // same drawing again without end.
    if (t->running > 0) {
        pdfLog("Type 3 glyph not drawn: its font is showing itself");
        return;
    }
    // Traced glyphs draw nothing of their own: a procedure that shows text
    // makes no outline.
    if (loader->device() && loader->device()->capturingGlyph()) {
        loader->device()->capturingGlyph()->refuse();
        return;
    }
    FormXObject* form = type3_glyph_procedure(loader, t, code);
    if (!form)
        return;

    // A glyph already drawn at this scale and colour is made from the
    // objects of that run: its procedure is not run again, and the objects
    // share their pictures.
    SplashQPainter* device = loader->device();
    const matrix glyph = matrix_multiply(matrix_multiply(t->font_matrix, textRendering), s->gs().transformation);
    QByteArray key;
    bool record = false;
    if (finiteMatrix(glyph) && repeatable(s->gs(), device)) {
        key = pictureKey(code, glyph, s->gs(), s->formDepth, device);
        const auto known = t->pictures.constFind(key);
        if (known != t->pictures.constEnd()) {
            if (*known) {
                device->repeatPictures(**known, glyph.e, glyph.f);
                ++device->work.type3Repeats;
                return;
            }
        } else {
            record = t->pictures.size() < bounds::kMaxType3Pictures;
        }
    }
    thread_local int running = 0;
    QElapsedTimer timer;
    if (device && running == 0)
        timer.start();
    ++running;
    ++t->running;

    // The run being collected and the word-space state stay as they are:
    // what the procedure draws goes beside the run, not into it.
    text_span* const keptRun = s->pendingText;
    const int keptMode = s->pendingTextMode;
    const int keptHaveEnd = s->haveGlyphEnd;
    const point keptEnd = s->glyphEnd;
    const int keptSpace = s->lastTextWasSpace;
    const matrix keptText = s->textMatrix, keptLine = s->lineMatrix;
    const int keptInText = s->inText;
    s->pendingText = nullptr;
    auto operands = std::make_unique<OperandArea>();
    setAside(s, *operands);

    if (record) {
        // Recorded with the glyph's origin at 0, 0, then placed at the
        // origin as every later use is: the origin is added last, as the
        // procedure's own matrices would add it.
        device->beginPictureRecord();
        matrix atZero = glyph;
        atZero.e = 0;
        atZero.f = 0;
        runProcedure(loader, s, t, form, atZero);
        auto made = std::make_shared<PictureRecord>();
        if (device->endPictureRecord(made.get())) {
            device->repeatPictures(*made, glyph.e, glyph.f);
            t->pictures.insert(key, std::move(made));
        } else {
            // Drawn as it is, now and at every later use.
            t->pictures.insert(key, nullptr);
            runProcedure(loader, s, t, form, glyph);
        }
    } else {
        runProcedure(loader, s, t, form, glyph);
    }

    --t->running;
    --running;
    if (device) {
        ++device->work.type3Runs;
        if (running == 0)
            device->work.type3Nanos += timer.nsecsElapsed();
    }
    putBack(s, *operands);
    s->pendingText = keptRun;
    s->pendingTextMode = keptMode;
    s->haveGlyphEnd = keptHaveEnd;
    s->glyphEnd = keptEnd;
    s->lastTextWasSpace = keptSpace;
    s->textMatrix = keptText;
    s->lineMatrix = keptLine;
    s->inText = keptInText;
}
