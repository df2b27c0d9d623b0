#include "shading.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

// The count is changed atomically: an Image object drawn from a shading
// keeps it on the GUI thread while the loader thread may still drop its own.
shading* shading_retain(shading* s)
{
    if (s)
        std::atomic_ref<std::int32_t>(s->refs).fetch_add(1);
    return s;
}

void shading_release(shading* s)
{
    if (!s || std::atomic_ref<std::int32_t>(s->refs).fetch_sub(1) > 1)
        return;
    colorspace_release(s->colorspace);
    std::free(s->mesh);
    std::free(s);
}

rect shading_bounds(const shading* s, matrix ctm)
{
    if (s->kind == SHADING_AXIAL || s->kind == SHADING_RADIAL)
        return rect_infinite;

    const matrix m = matrix_multiply(s->matrix, ctm);
    const int components = s->colorspace ? s->colorspace->n : 0;
    const int stride = s->use_function ? 3 : 2 + std::max(0, components);
    const int vertices = s->mesh ? s->mesh_len / stride : 0;
    if (vertices <= 0)
        return rect_empty;

    const point first = point_transform(m, {s->mesh[0], s->mesh[1]});
    rect r = {first.x, first.y, first.x, first.y};
    for (int i = 1; i < vertices; ++i) {
        const float* v = s->mesh + std::size_t(i) * stride;
        const point q = point_transform(m, {v[0], v[1]});
        r.x0 = std::min(r.x0, q.x);
        r.y0 = std::min(r.y0, q.y);
        r.x1 = std::max(r.x1, q.x);
        r.y1 = std::max(r.y1, q.y);
    }
    return r;
}
