#include "MeshShadings.h"

#include "QPDFParser.h"
#include "ResolvedObject.h"
#include "ShadingLoading.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "input_bounds.h"
#include "shading.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

mesh_params::mesh_params()
{
    for (auto& r : ranges) {
        r[0] = 0;
        r[1] = 1;
    }
}

namespace {

constexpr int kVertexFloats = 2 + kMeshMaxValues;

int truncatedInt(PdfObject* value)
{
    if (!value || !value->IsNumber())
        return 0;
    const double v = PdfObject::NumberValue(value);
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    return int(v);
}

bool oneOf(int v, std::initializer_list<int> allowed)
{
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// The state one mesh is read with: the packing, the values per vertex and
// the counts that bound it.
struct MeshReader {
    ContentCursor& cursor;
    shading* s;
    mesh_params params;
    int values = 0;            // per vertex: 1 (t) or n
    bool useFunction = false;
    std::int64_t verticesRead = 0;
    std::int64_t patchesRead = 0;
    bool full = false;         // a bound was reached: nothing more is read

    MeshReader(QPDFParser* loader, shading* sh, PdfObject* dict, int count, function_object* const* functions,
               ContentCursor& c)
        : cursor(c), s(sh)
    {
        read_mesh_parameters(loader, dict, &params);
        const int n = s->colorspace ? s->colorspace->n : 0;
        if (count > 0) {
            shading_build_function_table(s, count, functions, params.ranges[0][0], params.ranges[0][1]);
            useFunction = true;
            values = 1;
        } else {
            values = std::clamp(n, 0, kMeshMaxValues);
        }
    }

    std::int64_t vertexBits() const
    {
        return 2 * std::int64_t(params.bitsPerCoordinate) + std::int64_t(values) * params.bitsPerComponent;
    }
    bool has(std::int64_t bits) const { return !full && mesh_bits_left(cursor) >= bits; }

    void stop(const char* why)
    {
        if (!full)
            pdfLog(why);
        full = true;
    }

    // A point: x then y, in shading space.
    void readPoint(float* p)
    {
        p[0] = read_mesh_value(cursor, params.bitsPerCoordinate, params.x[0], params.x[1]);
        p[1] = read_mesh_value(cursor, params.bitsPerCoordinate, params.y[0], params.y[1]);
    }

    // The values of one vertex or corner; t goes onto the table's scale.
    void readValues(float* v)
    {
        if (useFunction) {
            const unsigned bits = unsigned(params.bitsPerComponent);
            const float top = float(std::uint64_t(1) << bits) - 1.0f;
            v[0] = float(read_mesh_bits(cursor, params.bitsPerComponent)) / top;
            return;
        }
        for (int k = 0; k < values; ++k)
            v[k] = read_mesh_value(cursor, params.bitsPerComponent, params.ranges[k][0], params.ranges[k][1]);
    }

    // Counts one vertex read: false once past the bound.
    bool countVertex()
    {
        if (++verticesRead > bounds::kMaxShadingMeshVertices) {
            stop("shading mesh has too many vertices, the rest is not drawn");
            return false;
        }
        return true;
    }

    void addTriangle(const float* a, const float* b, const float* c)
    {
        if (!full && !mesh_add_triangle(s, a, b, c))
            stop("shading mesh too large, the rest is not drawn");
    }
    void addQuad(const float* a, const float* b, const float* c, const float* d)
    {
        if (!full && !mesh_add_quad(s, a, b, c, d))
            stop("shading mesh too large, the rest is not drawn");
    }
};

// ---- patches --------------------------------------------------------------

struct Patch {
    float p[4][4][2];                        // grid[i][j], x and y
    float colour[4][kMeshMaxValues];         // corners p00, p03, p33, p30
};

// Grid places of the 16 stream points of a tensor-product patch; the first
// 12 are the boundary, which a Coons patch gives alone.
constexpr int kStreamPlace[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                                     {3, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};

// One interior control point of a Coons patch seen as a tensor-product
// patch, for the corner (ci, cj) whose interior neighbour is asked; the
// grid is mirrored so that the formula for p11 serves all four.
void coons_interior_point(Patch& patch, int ci, int cj)
{
    auto at = [&](int i, int j) -> const float* {
        const int gi = ci == 0 ? i : 3 - i;
        const int gj = cj == 0 ? j : 3 - j;
        return patch.p[gi][gj];
    };
    float* out = patch.p[ci == 0 ? 1 : 2][cj == 0 ? 1 : 2];
    for (int k = 0; k < 2; ++k)
        out[k] = (-4 * at(0, 0)[k] + 6 * (at(0, 1)[k] + at(1, 0)[k]) - 2 * (at(0, 3)[k] + at(3, 0)[k])
                  + 3 * (at(3, 1)[k] + at(1, 3)[k]) - at(3, 3)[k])
                 / 9;
}

void patch_build_grid(Patch& patch, int type, const float points[16][2])
{
    const int given = type == 6 ? 12 : 16;
    for (int i = 0; i < given; ++i) {
        patch.p[kStreamPlace[i][0]][kStreamPlace[i][1]][0] = points[i][0];
        patch.p[kStreamPlace[i][0]][kStreamPlace[i][1]][1] = points[i][1];
    }
    if (type == 6) {
        coons_interior_point(patch, 0, 0);
        coons_interior_point(patch, 0, 3);
        coons_interior_point(patch, 3, 0);
        coons_interior_point(patch, 3, 3);
    }
}

// De Casteljau at the middle of the cubic (a, b, c, d).
void bezier_split_half(const float* a, const float* b, const float* c, const float* d, float left[4][2],
                       float right[4][2])
{
    for (int k = 0; k < 2; ++k) {
        const float m = (a[k] + 3 * b[k] + 3 * c[k] + d[k]) / 8;
        left[0][k] = a[k];
        left[1][k] = (a[k] + b[k]) / 2;
        left[2][k] = (a[k] + 2 * b[k] + c[k]) / 4;
        left[3][k] = m;
        right[0][k] = m;
        right[1][k] = (b[k] + 2 * c[k] + d[k]) / 4;
        right[2][k] = (c[k] + d[k]) / 2;
        right[3][k] = d[k];
    }
}

void average(float* out, const float* a, const float* b, int values)
{
    for (int k = 0; k < values; ++k)
        out[k] = (a[k] + b[k]) / 2;
}

void patch_emit_quad(MeshReader& r, const Patch& patch)
{
    float v[4][kVertexFloats];
    const int corner[4][2] = {{0, 0}, {0, 3}, {3, 3}, {3, 0}};
    for (int c = 0; c < 4; ++c) {
        v[c][0] = patch.p[corner[c][0]][corner[c][1]][0];
        v[c][1] = patch.p[corner[c][0]][corner[c][1]][1];
        std::memcpy(v[c] + 2, patch.colour[c], sizeof(float) * size_t(r.values));
    }
    r.addQuad(v[0], v[1], v[2], v[3]);
}

// Halves along the columns of the grid (the second index j is cut).
void patch_subdivide_v(MeshReader& r, const Patch& patch, int depth)
{
    Patch top, bottom;
    for (int j = 0; j < 4; ++j) {
        float left[4][2], right[4][2];
        bezier_split_half(patch.p[0][j], patch.p[1][j], patch.p[2][j], patch.p[3][j], left, right);
        for (int i = 0; i < 4; ++i) {
            std::memcpy(top.p[i][j], left[i], sizeof left[i]);
            std::memcpy(bottom.p[i][j], right[i], sizeof right[i]);
        }
    }
    const int n = r.values;
    std::memcpy(top.colour[0], patch.colour[0], sizeof(float) * size_t(n));
    std::memcpy(top.colour[1], patch.colour[1], sizeof(float) * size_t(n));
    average(top.colour[2], patch.colour[1], patch.colour[2], n);
    average(top.colour[3], patch.colour[0], patch.colour[3], n);
    std::memcpy(bottom.colour[0], top.colour[3], sizeof(float) * size_t(n));
    std::memcpy(bottom.colour[1], top.colour[2], sizeof(float) * size_t(n));
    std::memcpy(bottom.colour[2], patch.colour[2], sizeof(float) * size_t(n));
    std::memcpy(bottom.colour[3], patch.colour[3], sizeof(float) * size_t(n));
    for (const Patch* half : {&top, &bottom}) {
        if (depth > 1)
            patch_subdivide_v(r, *half, depth - 1);
        else
            patch_emit_quad(r, *half);
    }
}

// Halves along the rows of the grid (the first index i stays, j is cut),
// then each half along its columns.
void patch_subdivide_u(MeshReader& r, const Patch& patch, int depth)
{
    Patch left, right;
    for (int i = 0; i < 4; ++i) {
        float l[4][2], rt[4][2];
        bezier_split_half(patch.p[i][0], patch.p[i][1], patch.p[i][2], patch.p[i][3], l, rt);
        std::memcpy(left.p[i], l, sizeof l);
        std::memcpy(right.p[i], rt, sizeof rt);
    }
    const int n = r.values;
    std::memcpy(left.colour[0], patch.colour[0], sizeof(float) * size_t(n));
    average(left.colour[1], patch.colour[0], patch.colour[1], n);
    average(left.colour[2], patch.colour[2], patch.colour[3], n);
    std::memcpy(left.colour[3], patch.colour[3], sizeof(float) * size_t(n));
    std::memcpy(right.colour[0], left.colour[1], sizeof(float) * size_t(n));
    std::memcpy(right.colour[1], patch.colour[1], sizeof(float) * size_t(n));
    std::memcpy(right.colour[2], patch.colour[2], sizeof(float) * size_t(n));
    std::memcpy(right.colour[3], left.colour[2], sizeof(float) * size_t(n));
    for (const Patch* half : {&left, &right}) {
        if (depth > 1)
            patch_subdivide_u(r, *half, depth - 1);
        else
            patch_subdivide_v(r, *half, 3);
    }
}

void load_patch_mesh(QPDFParser* loader, shading* s, PdfObject* dict, int count, function_object* const* functions,
                     ContentCursor& cursor, int type)
{
    MeshReader r(loader, s, dict, count, functions, cursor);
    const int pointCount = type == 6 ? 12 : 16;
    const std::int64_t pointBits = 2 * std::int64_t(r.params.bitsPerCoordinate);
    const std::int64_t cornerBits = std::int64_t(r.values) * r.params.bitsPerComponent;
    float points[16][2] = {}, previous[16][2] = {};
    float colours[4][kMeshMaxValues] = {}, previousColours[4][kMeshMaxValues] = {};
    bool havePrevious = false;
    while (r.has(r.params.bitsPerFlag)) {
        const std::uint32_t flag = read_mesh_bits(cursor, r.params.bitsPerFlag);
        const int first = flag == 0 ? 0 : 4;
        const int firstCorner = flag == 0 ? 0 : 2;
        if (!r.has((pointCount - first) * pointBits + (4 - firstCorner) * cornerBits))
            break;   // the data ends inside this patch
        for (int i = first; i < pointCount; ++i)
            r.readPoint(points[i]);
        for (int c = firstCorner; c < 4; ++c)
            r.readValues(colours[c]);
        if (flag > 3 || (flag != 0 && !havePrevious))
            continue;
        if (flag != 0) {
            // The edge shared with the previous patch, as points and colours.
            static const int kShared[4][4] = {{}, {3, 4, 5, 6}, {6, 7, 8, 9}, {9, 10, 11, 0}};
            static const int kSharedColour[4][2] = {{}, {1, 2}, {2, 3}, {3, 0}};
            for (int i = 0; i < 4; ++i)
                std::memcpy(points[i], previous[kShared[flag][i]], sizeof points[i]);
            for (int c = 0; c < 2; ++c)
                std::memcpy(colours[c], previousColours[kSharedColour[flag][c]], sizeof colours[c]);
        }
        if (++r.patchesRead > bounds::kMaxShadingPatches) {
            r.stop("shading mesh has too many patches, the rest is not drawn");
            break;
        }
        Patch patch;
        patch_build_grid(patch, type, points);
        std::memcpy(patch.colour, colours, sizeof colours);
        patch_subdivide_u(r, patch, 3);
        std::memcpy(previous, points, sizeof points);
        std::memcpy(previousColours, colours, sizeof colours);
        havePrevious = true;
    }
}

} // namespace

void read_mesh_parameters(QPDFParser* loader, PdfObject* dict, mesh_params* params)
{
    *params = mesh_params();
    params->verticesPerRow = std::max(2, truncatedInt(GetDictValue(dict, "VerticesPerRow")));
    params->bitsPerFlag = truncatedInt(GetDictValue(dict, "BitsPerFlag"));
    params->bitsPerCoordinate = truncatedInt(GetDictValue(dict, "BitsPerCoordinate"));
    params->bitsPerComponent = truncatedInt(GetDictValue(dict, "BitsPerComponent"));
    if (!oneOf(params->bitsPerFlag, {2, 4, 8}))
        params->bitsPerFlag = 8;
    if (!oneOf(params->bitsPerCoordinate, {1, 2, 4, 8, 12, 16, 24, 32}))
        params->bitsPerCoordinate = 8;
    if (!oneOf(params->bitsPerComponent, {1, 2, 4, 8, 12, 16}))
        params->bitsPerComponent = 8;
    ResolvedObject decode(loader ? loader->reader() : nullptr, GetDictValue(dict, "Decode"));
    if (!PdfObject::IsArray(decode.get()))
        return;
    const int len = PdfObject::GetArraySize(decode.get());
    if (len < 6)
        return;
    auto at = [&](int i) { return float(PdfObject::NumberValue(PdfObject::GetArrayItem(decode.get(), i))); };
    params->x[0] = at(0);
    params->x[1] = at(1);
    params->y[0] = at(2);
    params->y[1] = at(3);
    const int pairs = std::min((len - 4) / 2, kMeshMaxValues);
    for (int k = 0; k < pairs; ++k) {
        params->ranges[k][0] = at(4 + 2 * k);
        params->ranges[k][1] = at(5 + 2 * k);
    }
}

std::int64_t mesh_bits_left(const ContentCursor& cursor)
{
    const std::int64_t bytes = std::max(0, cursor.length - cursor.position);
    return bytes * 8 + cursor.bitsLeft;
}

std::uint32_t read_mesh_bits(ContentCursor& cursor, int bits)
{
    std::uint64_t v = 0;
    bits = std::clamp(bits, 0, 32);
    while (bits > 0) {
        if (cursor.bitsLeft <= 0) {
            if (!cursor.data || cursor.position >= cursor.length)
                return 0;
            cursor.bitBuffer = static_cast<unsigned char>(cursor.data[cursor.position++]);
            cursor.bitsLeft = 8;
        }
        const int take = std::min(bits, cursor.bitsLeft);
        const int shift = cursor.bitsLeft - take;
        v = (v << take) | ((unsigned(cursor.bitBuffer) >> shift) & ((1u << take) - 1));
        cursor.bitsLeft -= take;
        bits -= take;
    }
    return std::uint32_t(v);
}

float read_mesh_value(ContentCursor& cursor, int bits, float min, float max)
{
    const std::uint32_t v = read_mesh_bits(cursor, bits);
    const float top = float(std::uint64_t(1) << std::clamp(bits, 1, 32)) - 1.0f;
    return min + float(v) * (max - min) / top;
}

void load_free_form_mesh(QPDFParser* loader, shading* s, PdfObject* dict, int count, function_object* const* functions,
                         ContentCursor& cursor)
{
    MeshReader r(loader, s, dict, count, functions, cursor);
    const std::int64_t itemBits = r.params.bitsPerFlag + r.vertexBits();
    float p[kVertexFloats] = {}, q[kVertexFloats] = {}, v[kVertexFloats] = {};
    bool haveTriangle = false;
    auto readVertex = [&](float* out) {
        r.readPoint(out);
        r.readValues(out + 2);
    };
    while (r.has(itemBits)) {
        const std::uint32_t flag = read_mesh_bits(cursor, r.params.bitsPerFlag);
        float n[kVertexFloats];
        readVertex(n);
        if (!r.countVertex())
            break;
        if (flag == 0) {
            // A new triangle: two more flagged vertices follow.
            if (!r.has(2 * itemBits))
                break;
            std::memcpy(p, n, sizeof p);
            read_mesh_bits(cursor, r.params.bitsPerFlag);
            readVertex(q);
            read_mesh_bits(cursor, r.params.bitsPerFlag);
            readVertex(v);
            if (!r.countVertex() || !r.countVertex())
                break;
            haveTriangle = true;
        } else if ((flag == 1 || flag == 2) && haveTriangle) {
            if (flag == 1)
                std::memcpy(p, q, sizeof p);
            std::memcpy(q, v, sizeof q);
            std::memcpy(v, n, sizeof v);
        } else {
            continue;
        }
        r.addTriangle(p, q, v);
    }
}

void load_lattice_mesh(QPDFParser* loader, shading* s, PdfObject* dict, int count, function_object* const* functions,
                       ContentCursor& cursor)
{
    MeshReader r(loader, s, dict, count, functions, cursor);
    const int perRow = r.params.verticesPerRow;
    const std::int64_t rowBits = std::int64_t(perRow) * r.vertexBits();
    if (perRow > bounds::kMaxShadingMeshVertices) {
        r.stop("shading mesh has too many vertices, the rest is not drawn");
        return;
    }
    // A row no data could fill is never allocated.
    if (mesh_bits_left(cursor) < 2 * rowBits)
        return;
    // Rows hold x, y and the values of each vertex, packed.
    const size_t stride = size_t(2 + r.values);
    std::vector<float> previous(size_t(perRow) * stride), current(previous.size());
    bool first = true;
    while (r.has(rowBits)) {
        for (int i = 0; i < perRow; ++i) {
            float* v = current.data() + size_t(i) * stride;
            r.readPoint(v);
            r.readValues(v + 2);
        }
        r.verticesRead += perRow;
        if (r.verticesRead > bounds::kMaxShadingMeshVertices) {
            r.stop("shading mesh has too many vertices, the rest is not drawn");
            break;
        }
        if (!first)
            for (int i = 0; i + 1 < perRow; ++i)
                r.addQuad(previous.data() + size_t(i) * stride, previous.data() + size_t(i + 1) * stride,
                          current.data() + size_t(i + 1) * stride, current.data() + size_t(i) * stride);
        first = false;
        previous.swap(current);
    }
}

void load_coons_patch_mesh(QPDFParser* loader, shading* s, PdfObject* dict, int count,
                           function_object* const* functions, ContentCursor& cursor)
{
    load_patch_mesh(loader, s, dict, count, functions, cursor, 6);
}

void load_tensor_patch_mesh(QPDFParser* loader, shading* s, PdfObject* dict, int count,
                            function_object* const* functions, ContentCursor& cursor)
{
    load_patch_mesh(loader, s, dict, count, functions, cursor, 7);
}
