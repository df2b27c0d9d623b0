/*
 * Loads PDF shading dictionaries into reference-counted shading objects and paints them or
 * installs them as a fill or stroke paint. load_shading_pattern accepts a pattern or a bare
 * shading and hands it to load_shading, which reads the colour space first, then the functions,
 * then the geometry for the type. Function-based shadings become a grid of coloured triangles,
 * axial and radial ones become two vertices plus a colour table, and types 4 to 7 are read from
 * the stream by the mesh loaders. Vertices added here go through mesh_add_vertex, whose vertex
 * size depends on use_function, so a colour table has to be built before any vertex is added.
 */
#include "ShadingLoading.h"

#include "ColorSpaceLoading.h"
#include "FunctionLoading.h"
#include "InterpreterState.h"
#include "MeshShadings.h"
#include "QPDFParser.h"
#include "ResolvedObject.h"
#include "SplashQPainter.h"
#include "TextOperators.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "function.h"
#include "input_bounds.h"
#include "shading.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

namespace {

// Passes a null loader on as a null reader; ResolvedObject then keeps direct objects and turns
// references into null.
PdfParser* readerOf(QPDFParser* loader)
{
    return loader ? loader->reader() : nullptr;
}

float numberAt(PdfObject* array, int i)
{
    return float(PdfObject::NumberValue(PdfObject::GetArrayItem(array, i)));
}

// The functions of one shading, released together.
struct ShadingFunctions {
    // Slots below count hold loaded functions that the destructor releases. A copy would release
    // them a second time, so the struct is passed by reference.
    function_object* f[COLORSPACE_MAX_COMPONENTS] = {};
    int count = 0;
    ~ShadingFunctions()
    {
        for (int i = 0; i < count; ++i)
            function_release(f[i]);
    }
};

// /Function: none (0), loaded (1), or a failure (-1).
int loadFunctions(QPDFParser* loader, PdfObject* dict, int n, ShadingFunctions& out)
{
    // n is the component count of the colour space. An array must hold one function for all
    // components or exactly n of them: with n = 3, lengths 1 and 3 pass and 2 fails.
    PdfParser* reader = readerOf(loader);
    ResolvedObject fn(reader, GetDictValue(dict, "Function"));
    if (!fn)
        return 0;
    if (fn->IsDictOrStream()) {
        if (!load_function(loader, &out.f[0], fn.get())) {
            pdfLog("cannot load shading function");
            return -1;
        }
        out.count = 1;
        return 1;
    }
    if (!PdfObject::IsArray(fn.get()))
        return 0;
    const int len = PdfObject::GetArraySize(fn.get());
    if (len != 1 && len != n)
        return -1;
    for (int i = 0; i < len; ++i) {
        ResolvedObject element(reader, PdfObject::GetArrayItem(fn.get(), i));
        if (!element || !load_function(loader, &out.f[out.count], element.get()))
            return -1;
        // Counted only after a successful load, so an early return releases just the functions
        // that were loaded.
        ++out.count;
    }
    return 1;
}

// /Extend of exactly two elements; anything but false counts as true.
void readExtend(PdfObject* dict, QPDFParser* loader, shading* s)
{
    // Without a two-element array both flags stay 0 from the calloc in load_shading, so neither
    // end is extended.
    ResolvedObject extend(readerOf(loader), GetDictValue(dict, "Extend"));
    if (!PdfObject::IsArray(extend.get()) || PdfObject::GetArraySize(extend.get()) != 2)
        return;
    for (int i = 0; i < 2; ++i)
        s->extend[i] = PdfObject::GetArrayBool(extend.get(), i) == 0 ? 0 : 1;
}

// Samples the function over its domain on a fixed grid and stores the result as triangles whose
// vertices carry x, y and n colour components. use_function stays 0 here, which is what makes
// mesh_add_vertex copy 2 + n floats.
int loadFunctionBased(QPDFParser* loader, shading* s, PdfObject* dict, const ShadingFunctions& fns)
{
    if (fns.count < 1) {
        pdfLog("function-based shading without a function");
        return -1;
    }
    PdfParser* reader = readerOf(loader);
    float domain[4] = {0, 1, 0, 1};
    ResolvedObject d(reader, GetDictValue(dict, "Domain"));
    if (PdfObject::IsArray(d.get()) && PdfObject::GetArraySize(d.get()) == 4)
        for (int i = 0; i < 4; ++i)
            domain[i] = numberAt(d.get(), i);
    float mv[6];
    GetDictMatrix(mv, dict, "Matrix");
    const matrix m{mv[0], mv[1], mv[2], mv[3], mv[4], mv[5]};
    const int n = s->colorspace->n;
    // Writes one vertex to v. Matrix moves only the stored position; the function gets the
    // unmapped domain coordinates.
    auto corner = [&](float x, float y, float* v) {
        const point p = point_transform(m, {x, y});
        v[0] = p.x;
        v[1] = p.y;
        const float in[2] = {x, y};
        if (fns.count == n && n > 1) {
            // One function per component.
            for (int k = 0; k < n; ++k)
                evalFunction(fns.f[k], in, 2, v + 2 + k, 1);
        } else {
            evalFunction(fns.f[0], in, 2, v + 2, n);
        }
    };
    constexpr int kGrid = 32;
    for (int i = 0; i < kGrid; ++i) {
        // Both edges come from the same formula, so yb of one row equals ya of the next and
        // neighbouring cells meet without gaps. With a domain of 0 to 1, row 16 runs from 0.5 to
        // 0.53125.
        const float ya = domain[2] + (domain[3] - domain[2]) * float(i) / kGrid;
        const float yb = domain[2] + (domain[3] - domain[2]) * float(i + 1) / kGrid;
        for (int j = 0; j < kGrid; ++j) {
            const float xa = domain[0] + (domain[1] - domain[0]) * float(j) / kGrid;
            const float xb = domain[0] + (domain[1] - domain[0]) * float(j + 1) / kGrid;
            float a[2 + COLORSPACE_MAX_COMPONENTS], b[2 + COLORSPACE_MAX_COMPONENTS],
                c[2 + COLORSPACE_MAX_COMPONENTS], e[2 + COLORSPACE_MAX_COMPONENTS];
            corner(xa, ya, a);
            corner(xb, ya, b);
            corner(xb, yb, c);
            corner(xa, yb, e);
            if (!mesh_add_quad(s, a, b, c, e))
                return -1;
        }
    }
    return 0;
}

} // namespace

// Samples the colour functions into a table so that painting can look colours up by parameter. The
// step is 1/255 of the range: with t0 = 0 and t1 = 2, entry 51 is evaluated at 0.4. Setting
// use_function also switches later vertices to three floats.
void shading_build_function_table(shading* s, int count, function_object* const* functions, float t0, float t1)
{
    s->use_function = 1;
    const int n = s->colorspace ? s->colorspace->n : 0;
    for (int i = 0; i < SHADING_TABLE_SIZE; ++i) {
        const float t = t0 + (t1 - t0) * float(i) / 255.0f;
        float* entry = s->function_table[i];
        // A single function yields all n components at once; otherwise function k yields component
        // k. The slot after the last component is set to 1.
        if (count == 1) {
            evalFunction(functions[0], &t, 1, entry, n);
            entry[n] = 1.0f;
        } else {
            for (int k = 0; k < count; ++k)
                evalFunction(functions[k], &t, 1, entry + k, 1);
            entry[count] = 1.0f;
        }
    }
}

// Appends one vertex, growing the buffer when needed. The caller's array must hold 3 floats when
// use_function is set, otherwise 2 + n. Returns false at the size limit or when memory runs out,
// leaving the existing mesh intact.
bool mesh_add_vertex(shading* s, const float* vertex)
{
    const int n = s->colorspace ? s->colorspace->n : 0;
    const int floats = s->use_function ? 3 : 2 + n;
    // The sum is taken in 64 bits so it cannot overflow before the comparison.
    if (std::int64_t(s->mesh_len) + floats > bounds::kMaxShadingMeshFloats)
        return false;
    if (s->mesh_len + floats > s->mesh_cap) {
        // Grows by half until the vertex fits: 1022 floats in use plus 5 more exceed 1024, giving
        // 1536. Capping at the limit still leaves room, because the check above has already
        // bounded the needed length.
        std::int64_t cap = s->mesh_cap > 0 ? s->mesh_cap : 1024;
        while (cap < s->mesh_len + floats)
            cap += cap / 2;
        cap = std::min<std::int64_t>(cap, bounds::kMaxShadingMeshFloats);
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated, and s->mesh must still own it.
        auto* grown = static_cast<float*>(std::realloc(s->mesh, size_t(cap) * sizeof(float)));
        if (!grown)
            return false;
        s->mesh = grown;
        s->mesh_cap = std::int32_t(cap);
    }
    std::memcpy(s->mesh + s->mesh_len, vertex, sizeof(float) * size_t(floats));
    s->mesh_len += floats;
    return true;
}

// A failure part way leaves the vertices already added in the mesh, so the caller has to give up
// the whole shading or accept an incomplete triangle.
bool mesh_add_triangle(shading* s, const float* a, const float* b, const float* c)
{
    return mesh_add_vertex(s, a) && mesh_add_vertex(s, b) && mesh_add_vertex(s, c);
}

// Corners are given in order around the quad. It is split along the b-d diagonal into a, b, d and
// b, d, c, which stores six vertices.
bool mesh_add_quad(shading* s, const float* a, const float* b, const float* c, const float* d)
{
    return mesh_add_triangle(s, a, b, d) && mesh_add_triangle(s, b, d, c);
}

// On success *out receives a shading with one reference that the caller must release. On failure
// *out is not touched and everything built so far is released.
int load_shading(QPDFParser* loader, shading** out, PdfObject* dict, matrix m)
{
    if (!dict || !dict->IsDictOrStream())
        return -1;
    PdfParser* reader = readerOf(loader);
    // Zeroed memory matters: the null mesh with zero capacity lets the first realloc allocate, and
    // the flags start cleared.
    auto* s = static_cast<shading*>(std::calloc(1, sizeof(shading)));
    if (!s)
        return -1;
    s->refs = 1;
    s->matrix = m;
    s->kind = SHADING_TRIANGLES;
    PdfObject* typeValue = GetDictValue(dict, "ShadingType");
    // A missing or non-numeric type becomes 0, which reaches the default case and fails the load.
    const int type = typeValue && typeValue->IsNumber() ? pdfTruncToInt(PdfObject::NumberValue(typeValue)) : 0;
    {
        ResolvedObject csObject(reader, GetDictValue(dict, "ColorSpace"));
        if (!csObject) {
            pdfLog("cannot load shading. colorspace is missing");
            shading_release(s);
            return -1;
        }
        if (load_colorspace_object(loader, &s->colorspace, csObject.get()) < 0) {
            pdfLog("cannot load shading colorspace");
            shading_release(s);
            return -1;
        }
    }
    const int n = s->colorspace->n;
    {
        ResolvedObject background(reader, GetDictValue(dict, "Background"));
        if (PdfObject::IsArray(background.get())) {
            s->use_background = 1;
            for (int k = 0; k < n; ++k)
                s->background[k] = numberAt(background.get(), k);
        }
        float box[4];
        GetDictRect(box, dict, "BBox");
        s->bbox = rect{box[0], box[1], box[2], box[3]};
    }
    // Stays -1 unless a case completes, so a function error, an unknown type or a break part way
    // all end in the release below.
    int result = -1;
    ShadingFunctions fns;
    const int haveFunctions = loadFunctions(loader, dict, n, fns);
    if (haveFunctions >= 0) {
        switch (type) {
        case 1:
            result = loadFunctionBased(loader, s, dict, fns);
            break;
        case 2:
        case 3: {
            if (fns.count < 1) {
                // Without colours the table would be undefined.
                pdfLog("axial or radial shading without a function");
                break;
            }
            ResolvedObject coords(reader, GetDictValue(dict, "Coords"));
            float t[2] = {0, 1};
            ResolvedObject domain(reader, GetDictValue(dict, "Domain"));
            if (PdfObject::IsArray(domain.get()) && PdfObject::GetArraySize(domain.get()) == 2) {
                t[0] = numberAt(domain.get(), 0);
                t[1] = numberAt(domain.get(), 1);
            }
            readExtend(dict, loader, s);
            // Has to come before the vertices are added: v0 and v1 hold only three floats, and
            // without use_function a three-component colour space would make mesh_add_vertex read
            // five.
            shading_build_function_table(s, fns.count, fns.f, t[0], t[1]);
            float v0[3], v1[3];
            if (type == 2) {
                s->kind = SHADING_AXIAL;
                v0[0] = numberAt(coords.get(), 0), v0[1] = numberAt(coords.get(), 1), v0[2] = 0;
                v1[0] = numberAt(coords.get(), 2), v1[1] = numberAt(coords.get(), 3), v1[2] = 0;
            } else {
                s->kind = SHADING_RADIAL;
                for (int k = 0; k < 3; ++k) {
                    v0[k] = numberAt(coords.get(), k);
                    v1[k] = numberAt(coords.get(), 3 + k);
                }
            }
            result = mesh_add_vertex(s, v0) && mesh_add_vertex(s, v1) ? 0 : -1;
            break;
        }
        case 4:
        case 5:
        case 6:
        case 7: {
            // The mesh is in the bits of the stream.
            ContentCursor cursor;
            if (!loader || loader->loadStreamBuffer(cursor, dict) < 0) {
                pdfLog("mesh shading is not a stream");
                break;
            }
            using MeshLoader = void (*)(QPDFParser*, shading*, PdfObject*, int, function_object* const*,
                                        ContentCursor&);
            static const MeshLoader kLoaders[4] = {load_free_form_mesh, load_lattice_mesh, load_coons_patch_mesh,
                                                   load_tensor_patch_mesh};
            // Type 4 maps to index 0 and type 7 to index 3. The loaders return nothing, so the
            // load succeeds whatever they add to the mesh.
            kLoaders[type - 4](loader, s, dict, fns.count, fns.f, cursor);
            delete[] cursor.data;
            result = 0;
            break;
        }
        default:
            break;
        }
    }
    if (result < 0) {
        shading_release(s);
        pdfLog("cannot load shading type");
        return -1;
    }
    *out = s;
    return 0;
}

int load_shading_pattern(QPDFParser* loader, shading** out, PdfObject* dict)
{
    if (!dict || !dict->IsDictOrStream())
        return -1;
    int result;
    // PatternType tells a pattern, which wraps its shading and may carry a matrix, from a bare
    // shading, which is loaded with the identity.
    if (GetDictValue(dict, "PatternType")) {
        PdfParser* reader = readerOf(loader);
        matrix m = matrix_identity;
        ResolvedObject mv(reader, GetDictValue(dict, "Matrix"));
        if (PdfObject::IsArray(mv.get()) && PdfObject::GetArraySize(mv.get()) == 6) {
            // One non-numeric element rejects the whole matrix and leaves the identity, rather
            // than mixing in partial values.
            bool numbers = true;
            for (int i = 0; i < 6; ++i) {
                PdfObject* e = PdfObject::GetArrayItem(mv.get(), i);
                numbers = numbers && e && e->IsNumber();
            }
            if (numbers)
                m = matrix{numberAt(mv.get(), 0), numberAt(mv.get(), 1), numberAt(mv.get(), 2),
                           numberAt(mv.get(), 3), numberAt(mv.get(), 4), numberAt(mv.get(), 5)};
        }
        ResolvedObject gs(reader, GetDictValue(dict, "ExtGState"));
        if (gs && (GetDictValue(gs.get(), "CA") || GetDictValue(gs.get(), "ca")))
            pdfLog("shading /CA");
        ResolvedObject sh(reader, GetDictValue(dict, "Shading"));
        if (!sh) {
            pdfLog("error load shading /Shading");
            pdfLog("cannot load shading dictionary");
            return -1;
        }
        result = load_shading(loader, out, sh.get(), m);
    } else {
        result = load_shading(loader, out, dict, matrix_identity);
    }
    if (result < 0)
        pdfLog("cannot load shading dictionary");
    return result;
}

void set_paint_shading(QPDFParser* loader, InterpreterState* s, bool stroke, shading* sh)
{
    // Pending text is flushed before the paint it depends on is replaced.
    flush_text(loader, s);
    PaintSource& p = stroke ? s->gs().strokePaint : s->gs().fillPaint;
    // Retaining before releasing keeps the shading alive when sh is already the current paint and
    // this holds its last reference.
    shading_retain(sh);
    shading_release(p.shading);
    p.shading = sh;
    p.kind = PaintShading;
}

void show_shading(QPDFParser* loader, InterpreterState* s, shading* sh)
{
    SplashQPainter* device = loader ? loader->device() : nullptr;
    if (!device || !sh)
        return;
    GraphicsState& g = s->gs();
    const rect bounds = shading_bounds(sh, g.transformation);
    // From here the state is read through s->gs() again, so the fill does not rely on g still
    // being current after this call. The matching end_paint_effects must follow the fill.
    begin_paint_effects(loader, s, bounds);
    // sh paints the shading alone: its background is for filled areas.
    device->fillShading(sh, s->gs().transformation, s->gs().fillPaint.alpha, false);
    end_paint_effects(loader, s);
}

// Looks up s->name in the Shading resources and loads it anew on each call; the reference obtained
// is dropped after painting. Returns -1 when the table, the entry or the load fails, before any
// text is flushed.
int run_cmd_sh(QPDFParser* loader, InterpreterState* s, PdfObject* resources)
{
    PdfParser* reader = readerOf(loader);
    ResourceTable table(loader, resources, "Shading");
    if (!table)
        return -1;
    ResolvedObject entry(reader, GetDictValue(table.get(), s->name));
    if (!entry)
        return -1;
    shading* sh = nullptr;
    if (load_shading_pattern(loader, &sh, entry.get()) < 0)
        return -1;
    flush_text(loader, s);
    show_shading(loader, s, sh);
    shading_release(sh);
    return 0;
}
