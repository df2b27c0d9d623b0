// Fills and strokes a set of random curves on an A4 page at 150 dpi with the
// scan-line rasteriser, and prints the time and peak memory.
//
//   bench-raster [curves]      (10000 by default; the seed is fixed)

#include "geometry.h"
#include "path.h"
#include "pixmap.h"
#include "raster/edge_list.h"
#include "raster/stroke.h"
#include "stroke_style.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// The path is a bare pointer: main creates it, both timed passes share it, and main releases it at
// the end, so copying a Job does not give the copy its own path.
struct Job {
    path* p;
    unsigned char colour[4];
    StrokeStyle style;
};

// Runs one job through the shared edge list in a fixed order: reset to the page bounds, add
// flattened edges, sort, then rasterise. The reset keeps the previous job's edges out of this one.
// When fill is true the stroke style is ignored; otherwise a positive dash count selects the
// dashed stroker.
void draw(EdgeList* list, pixmap* page, const Job& job, matrix m, bool fill)
{
    const bbox scissor = pixmap_int_bounds(page);
    // Flattening takes its tolerance in path units, so 0.3 is divided by the matrix's expansion;
    // an expansion of 2.083 gives about 0.144.
    const float expansion = matrix_expansion(m);
    edge_list_reset(list, scissor);
    if (fill) {
        path_fill_flatten(list, job.p, m, 0.3f / expansion);
    } else if (job.style.dash_count >= 1) {
        path_stroke_dashed(list, job.p, &job.style, m, 0.3f / expansion, job.style.line_width);
    } else {
        path_stroke_flatten(list, job.p, &job.style, m, 0.3f / expansion, job.style.line_width);
    }
    edge_list_sort(list);
    // Edges may extend past the page, so the area is clipped to it, and a curve that lies wholly
    // outside is skipped.
    const bbox area = bbox_intersect(edge_list_bounds(list), scissor);
    if (area.x0 < area.x1 && area.y0 < area.y1)
        edge_list_rasterize(list, false, area, page, job.colour);
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const float page_w = 595.0f, page_h = 842.0f; // A4 in points
    const float scale = 150.0f / 72.0f;
    // Flips y, since paths count upwards from the bottom and pixmap rows downwards: y = 842 maps
    // to row 0 and y = 0 to about 1754. The pixmap is 1240 x 1754 pixels.
    const matrix m{scale, 0, 0, -scale, 0, page_h * scale};
    pixmap* page = pixmap_create(colorspace_device_rgb, int(page_w * scale + 0.5f), int(page_h * scale + 0.5f));
    EdgeList* list = edge_list_create();
    if (!page || !list) {
        std::fprintf(stderr, "bench-raster: cannot allocate the page\n");
        return 1;
    }
    pixmap_fill(page, 255);

    std::mt19937 rng(20261214);
    std::uniform_real_distribution<float> px(0, page_w), py(0, page_h), off(-120, 120), unit(0, 1);
    // Text that atoi cannot read gives 0, and zero or less leaves the job list empty.
    std::vector<Job> jobs(size_t(count > 0 ? count : 0));
    for (Job& job : jobs) {
        job.p = path_create();
        const float x = px(rng), y = py(rng);
        path_move_to(job.p, x, y);
        path_curve_to(job.p, x + off(rng), y + off(rng), x + off(rng), y + off(rng), x + off(rng), y + off(rng));
        path_curve_to(job.p, x + off(rng), y + off(rng), x + off(rng), y + off(rng), x + off(rng), y + off(rng));
        for (int k = 0; k < 3; ++k)
            job.colour[k] = (unsigned char)(unit(rng) * 255);
        // Alpha runs from 128 to 255, so no curve is fully transparent.
        job.colour[3] = (unsigned char)(128 + unit(rng) * 127);
        job.style.start_cap = job.style.end_cap = job.style.dash_cap = int(unit(rng) * 3);
        job.style.line_join = int(unit(rng) * 3);
        job.style.line_width = 0.5f + unit(rng) * 4;
        job.style.miter_limit = 10;
        if (unit(rng) < 0.25f) {
            job.style.dash_count = 2;
            job.style.dashes[0] = 2 + unit(rng) * 6;
            job.style.dashes[1] = 1 + unit(rng) * 4;
        }
    }

    // All random jobs exist before the clock starts, so generating them is not timed. Strokes
    // later land on the already filled page.
    auto start = std::chrono::steady_clock::now();
    for (const Job& job : jobs)
        draw(list, page, job, m, true);
    const double fill_s = seconds_since(start);
    start = std::chrono::steady_clock::now();
    for (const Job& job : jobs)
        draw(list, page, job, m, false);
    const double stroke_s = seconds_since(start);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("bench-raster: %d curves on a %d x %d page (A4 at 150 dpi)\n", count, page->w, page->h);
    std::printf("fill   %.3f s\nstroke %.3f s\ntotal  %.3f s\npeak memory %ld KiB\n", fill_s, stroke_s,
                fill_s + stroke_s, usage.ru_maxrss);

    for (Job& job : jobs)
        path_release(job.p);
    edge_list_release(list);
    pixmap_release(page);
    return 0;
}
