#include "XObjects.h"

#include "ColorSpaceLoading.h"
#include "ContentRun.h"
#include "ExtGState.h"
#include "ImageLoading.h"
#include "InterpreterState.h"
#include "OriginalImageRead.h"
#include "QPDFParser.h"
#include "ResolvedObject.h"
#include "SplashQPainter.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"
#include "path.h"
#include "pixmap.h"

#include <QByteArray>

static_assert(bounds::kMaxFormNesting <= int(sizeof(InterpreterState::formsRunning) / sizeof(int)),
              "the state records every running form");

namespace {

PdfParser* readerOf(QPDFParser* loader)
{
    return loader ? loader->reader() : nullptr;
}

matrix matrixFrom(const float v[6])
{
    return matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

rect rectFrom(const float v[4])
{
    return rect{v[0], v[1], v[2], v[3]};
}

bool formRunning(const InterpreterState* s, int number)
{
    for (int i = 0; i < s->formDepth; ++i)
        if (s->formsRunning[i] == number)
            return true;
    return false;
}

// True, logged once for the page, when the form would nest too deeply or
// run inside itself.
bool formNestsTooDeep(QPDFParser* loader, InterpreterState* s, int number)
{
    if (s->formDepth < bounds::kMaxFormNesting && !(number > 0 && formRunning(s, number)))
        return false;
    if (!loader || !loader->pageWork.formNestingLogged) {
        if (loader)
            loader->pageWork.formNestingLogged = true;
        pdfLog("form XObject nested too deeply or calling itself: skipped");
    }
    return true;
}

// True when one of the graphics states in the form's own /Resources sets a
// blend mode other than Normal. At most bounds::kMaxBlendProbeStates states
// are looked at.
bool statesBlend(PdfParser* reader, PdfObject* formStream)
{
    ResolvedObject resources(reader, GetDictValue(formStream, "Resources"));
    if (!resources || !resources->IsDictOrStream())
        return false;
    ResolvedObject states(reader, GetDictValue(resources.get(), "ExtGState"));
    if (!states || states->GetTag() != PdfTypeDictionary)
        return false;
    int looked = 0;
    for (PdfObject* value : static_cast<const PdfDictionary*>(states.get())->Entries()) {
        if (++looked > bounds::kMaxBlendProbeStates)
            break;
        ResolvedObject state(reader, value);
        if (!state || state->GetTag() != PdfTypeDictionary)
            continue;
        PdfObject* mode = GetDictValue(state.get(), "BM");
        PdfObject* name = PdfObject::IsArray(mode) ? PdfObject::GetArrayItem(mode, 0) : mode;
        if (PdfObject::IsNameOrString(name)
            && blend_mode_from_name(PdfObject::GetText(name).toLatin1().constData()) != BlendNormal)
            return true;
    }
    return false;
}

// Keeps what `held` loaded with the form and returns the object it holds.
PdfObject* keepWithForm(FormXObject* form, ResolvedObject& held)
{
    if (PdfObject* owned = held.release())
        form->kept.emplace_back(owned);
    return held.get();
}

// The form's own resources and their fonts, read once from the dictionary
// kept with the form.
void readFormResources(PdfParser* reader, FormXObject* form)
{
    form->resourcesRead = true;
    ResolvedObject own(reader, GetDictValue(form->dictionary, "Resources"));
    if (!own || !own->IsDictOrStream())
        return;
    form->resources = keepWithForm(form, own);
    ResolvedObject fonts(reader, GetDictValue(form->resources, "Font"));
    form->fonts = keepWithForm(form, fonts);
}

// Runs the form's content with its own resources, else `fallback`.
// `formStream` is the form's dictionary when the caller has it at hand; a
// form of the file without one keeps its dictionary from its first run.
int runFormContent(QPDFParser* loader, InterpreterState* s, PdfObject* fallback, FormXObject* form,
                   PdfObject* formStream)
{
    PdfParser* reader = readerOf(loader);
    if (!form->dictionary && !formStream && form->objectNumber > 0 && reader) {
        // The dictionary alone: the content is already with the form.
        if (PdfObject* dictionary =
                reader->ParseSingleObject(form->objectNumber, PdfParser::StreamData::DictionaryOnly)) {
            form->kept.emplace_back(dictionary);
            form->dictionary = dictionary;
        }
    }
    ContentCursor cursor = form->content;
    cursor.position = 0;
    SeparatePath ownPath(s);
    if (form->dictionary && (!formStream || formStream == form->dictionary)) {
        if (!form->resourcesRead)
            readFormResources(reader, form);
        if (form->resources)
            return run_content_buffer(loader, s, form->resources, form->fonts, cursor);
        ResourceTable fonts(loader, fallback, "Font");
        return run_content_buffer(loader, s, fallback, fonts.get(), cursor);
    }
    ResolvedObject own(reader, GetDictValue(formStream, "Resources"));
    PdfObject* resources = own && own->IsDictOrStream() ? own.get() : fallback;
    ResourceTable fonts(loader, resources, "Font");
    return run_content_buffer(loader, s, resources, fonts.get(), cursor);
}

int runForm(QPDFParser* loader, InterpreterState* s, PdfObject* resources, FormXObject* form, matrix m,
            PdfObject* formStream)
{
    const int before = s->top;
    run_cmd_q(loader, s);
    if (s->top == before) {
        // The save was refused at the top of the stack: so is the form.
        --s->ignoredSaves;
        pdfLog("form not run: graphics state stack full");
        return 0;
    }
    const int base = s->top;
    // Saves the form's content refuses are its own to balance.
    const int outerIgnored = s->ignoredSaves;
    s->ignoredSaves = 0;
    GraphicsState& g = s->gs();
    g.transformation = matrix_multiply(matrix_multiply(form->formMatrix, m), g.transformation);

    SplashQPainter* device = loader ? loader->device() : nullptr;
    // A group drawn under a soft mask is masked as a whole: the mask is
    // drawn once over the group's box (in the space it was set in) and
    // taken off the form's state, so that nothing inside is masked again.
    FormXObject* groupMask = form->transparency && device ? g.softMask : nullptr;
    if (groupMask) {
        g.softMask = nullptr;   // the state's reference is now held here
        const matrix saved = g.transformation;
        g.transformation = g.softMaskMatrix;
        device->beginMask(rect_transform(saved, form->bbox), g.softMaskLuminosity, groupMask->groupSpace,
                          g.softMaskBackdrop, std::move(g.softMaskAsRead), g.softMaskMatrix);
        g.softMaskAsRead.reset();
        run_form_xobject(loader, s, resources, groupMask, matrix_identity);
        device->endMask();
        s->gs().transformation = saved;
        drop_xobject(groupMask);
    }
    if (form->transparency && device) {
        device->beginGroup(rect_transform(g.transformation, form->bbox), form->isolated, form->knockout,
                           g.blendMode, g.fillPaint.alpha, form->blendsWithin != 0);
        g.blendMode = 0;
        g.fillPaint.alpha = 1.0f;
        g.strokePaint.alpha = 1.0f;
    }
    clipToBox(loader, s, form->bbox);
    const matrix savedBase = s->baseMatrix;
    s->baseMatrix = g.transformation;

    if (form->objectNumber > 0)
        s->formsRunning[s->formDepth] = form->objectNumber;
    else
        s->formsRunning[s->formDepth] = -1;
    ++s->formDepth;
    if (runFormContent(loader, s, resources, form, formStream) < 0)
        pdfLog("cannot run XObject buffer");
    --s->formDepth;

    s->baseMatrix = savedBase;
    // What the content left open is closed, then the form's own save.
    s->ignoredSaves = 0;
    while (s->top > base)
        run_cmd_Q(loader, s);
    run_cmd_Q(loader, s);
    s->ignoredSaves = outerIgnored;
    if (form->transparency && device)
        device->endGroup();
    if (groupMask)
        device->popClip();
    return 0;
}

} // namespace

int load_xobject(QPDFParser* loader, FormXObject** out, PdfObject* stream)
{
    auto* form = new FormXObject;
    if (!loader || loader->loadStreamBuffer(form->content, stream) < 0) {
        pdfLog("cannot load_xobject ");
        delete form;
        return -1;
    }
    float box[4];
    GetDictRect(box, stream, "BBox");
    form->bbox = rectFrom(box);
    float m[6];
    GetDictMatrix(m, stream, "Matrix");
    form->formMatrix = matrixFrom(m);
    form->objectNumber = stream->GetObjectNumber();
    ResolvedObject group(readerOf(loader), GetDictValue(stream, "Group"));
    if (group && group->GetTag() == PdfTypeDictionary) {
        form->isolated = GetDictBool(group.get(), "I") == 1 ? 1 : 0;
        form->knockout = GetDictBool(group.get(), "K") == 1 ? 1 : 0;
        form->transparency = GetDictLatin1(group.get(), "S") == "Transparency" ? 1 : 0;
        // Blends inside an isolated group act on the group's own drawing,
        // which the group then keeps in a layer of its own.
        form->blendsWithin = form->transparency && form->isolated && statesBlend(readerOf(loader), stream) ? 1 : 0;
        if (PdfObject* cs = GetDictValue(group.get(), "CS")) {
            colorspace* space = nullptr;
            if (load_colorspace_object(loader, &space, cs) == 0)
                form->groupSpace = space;
        }
    }
    *out = form;
    return 0;
}

void keep_xobject(FormXObject* form)
{
    if (form)
        ++form->references;
}

void drop_xobject(FormXObject* form)
{
    if (!form || --form->references > 0)
        return;
    colorspace_release(form->groupSpace);
    delete[] form->content.data;
    delete form;
}

int run_form_xobject(QPDFParser* loader, InterpreterState* state, PdfObject* resources, FormXObject* form,
                     matrix m)
{
    if (!form || !state)
        return 0;
    // Soft masks' groups and annotations' faces run here, not by Do: a mask
    // whose group sets that mask again would run inside itself.
    if (formNestsTooDeep(loader, state, form->objectNumber))
        return 0;
    return runForm(loader, state, resources, form, m, nullptr);
}

namespace {

// False, logged once for the page, when the form would nest too deeply,
// call itself or pass the page's count of form runs; else counts the run.
bool formMayRun(QPDFParser* loader, InterpreterState* s, int number)
{
    if (formNestsTooDeep(loader, s, number))
        return false;
    if (loader && ++loader->pageWork.formRuns > bounds::kMaxFormRunsPerPage) {
        if (!loader->pageWork.formRunsLogged) {
            loader->pageWork.formRunsLogged = true;
            pdfLog(("page runs more than " + QByteArray::number(qint64(bounds::kMaxFormRunsPerPage))
                    + " form XObjects: the rest are skipped").constData());
        }
        return false;
    }
    return true;
}

} // namespace

void run_cmd_Do(QPDFParser* loader, InterpreterState* s, PdfObject* resources)
{
    PdfParser* reader = readerOf(loader);
    ResourceTable table(loader, resources, "XObject");
    if (!table)
        return;
    PdfObject* entry = GetDictValue(table.get(), s->name);
    if (!entry)
        return;
    const int number = entry->IsReference() ? entry->GetObjectNumber() : -1;
    // A form drawn many times (on every page, or many times on one) is
    // parsed and decoded once per load, and its later runs read nothing.
    if (FormXObject* cached = number > 0 && loader ? loader->cachedForm(number) : nullptr) {
        if (formMayRun(loader, s, number))
            runForm(loader, s, resources, cached, matrix_identity, nullptr);
        drop_xobject(cached);
        return;
    }
    QByteArray subtype;
    {
        // The subtype decides from the dictionary alone: the data is read
        // and decoded only for a picture, or a form not yet cached, that is
        // drawn (a form called thousands of times was decoded at each call).
        ResolvedObject x(reader, entry, ResolvedObject::dictionaryOnly);
        if (!x || x->GetTag() != PdfTypeStream)
            return;
        subtype = GetDictLatin1(x.get(), "Subtype");
        if (subtype == "Form" && GetDictValue(x.get(), "Subtype2"))
            subtype = GetDictLatin1(x.get(), "Subtype2");
        if (subtype == "Form") {
            // Loaded and cached even when refused here (nested too deeply),
            // so that the next call refuses it without reading it again.
            FormXObject* form = nullptr;
            ResolvedObject full(reader, entry);
            if (!full || full->GetTag() != PdfTypeStream || load_xobject(loader, &form, full.get()) < 0)
                return;
            if (number > 0) {
                form->objectNumber = number;
                // The dictionary goes with the form, for its next runs.
                if (PdfObject* dictionary = x.release()) {
                    form->kept.emplace_back(dictionary);
                    form->dictionary = dictionary;
                }
                if (loader)
                    loader->cacheForm(form);
            }
            if (formMayRun(loader, s, number))
                runForm(loader, s, resources, form, matrix_identity, x.get());
            drop_xobject(form);
        } else if (subtype == "Image") {
            // A picture drawn before (a logo or photograph on every page)
            // is decoded and converted once per load, and its objects share
            // its pixels.
            if (!show_cached_image(loader, s, number))
                show_image_xobject(loader, s, entry);
        }
    }
}

void clipToBox(QPDFParser* loader, InterpreterState* s, rect box)
{
    path* p = path_create();
    if (!p)
        return;
    path_rect(p, box.x0, box.y0, box.x1, box.y1);
    ++s->gs().clipDepth;
    if (loader && loader->device())
        loader->device()->clipPath(p, 0, s->gs().transformation);
    path_release(p);
}
