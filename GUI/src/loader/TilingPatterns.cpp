#include "TilingPatterns.h"

#include "ContentRun.h"
#include "InterpreterState.h"
#include "QPDFParser.h"
#include "ResolvedObject.h"
#include "SplashQPainter.h"
#include "XObjects.h"

#include "PdfLog.h"
#include "PdfObject.h"
#include "PdfParser.h"
#include "input_bounds.h"
#include "path.h"
#include "pixmap.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>

int load_tiling_pattern(QPDFParser* loader, TilingPattern** out, PdfObject* stream)
{
    auto* pattern = new TilingPattern;
    if (!loader || !stream || loader->loadStreamBuffer(pattern->content, stream) < 0) {
        delete pattern;
        return -1;
    }
    pattern->uncoloured = pdfTruncToInt(GetDictReal(stream, "PaintType")) == 2 ? 1 : 0;
    pattern->xStep = float(GetDictReal(stream, "XStep"));
    pattern->yStep = float(GetDictReal(stream, "YStep"));
    float box[4];
    GetDictRect(box, stream, "BBox");
    pattern->bbox = rect{box[0], box[1], box[2], box[3]};
    float m[6];
    GetDictMatrix(m, stream, "Matrix");
    pattern->patternMatrix = matrix{m[0], m[1], m[2], m[3], m[4], m[5]};
    pattern->objectNumber = stream->GetObjectNumber();
    *out = pattern;
    return 0;
}

void keep_pattern(TilingPattern* pattern)
{
    if (pattern)
        ++pattern->references;
}

void drop_pattern(TilingPattern* pattern)
{
    if (!pattern || --pattern->references > 0)
        return;
    delete[] pattern->content.data;
    delete pattern;
}

bool pattern_cell_range(const TilingPattern* pattern, matrix P, rect area, PatternCellRange* out)
{
    // The steps are tested before anything is divided by them.
    const float xs = std::fabs(pattern->xStep);
    const float ys = std::fabs(pattern->yStep);
    if (!(xs > 0.0f) || !(ys > 0.0f) || !std::isfinite(xs) || !std::isfinite(ys))
        return false;
    const matrix inverse = matrix_inverse(P);
    if (!std::isfinite(inverse.a) || !std::isfinite(inverse.b) || !std::isfinite(inverse.c)
        || !std::isfinite(inverse.d) || !std::isfinite(inverse.e) || !std::isfinite(inverse.f))
        return false;
    const rect r = rect_transform(inverse, area);
    if (rect_is_infinite(r))
        return false;
    // The cell box may start anywhere in pattern space: cells whose box
    // reaches into the area count, those that only touch its edge do not
    // (cell k spans k * step + box, and reaches in where k * step + bx1 >
    // r.x0 and k * step + bx0 < r.x1).
    const double bx0 = std::min(pattern->bbox.x0, pattern->bbox.x1);
    const double bx1 = std::max(pattern->bbox.x0, pattern->bbox.x1);
    const double by0 = std::min(pattern->bbox.y0, pattern->bbox.y1);
    const double by1 = std::max(pattern->bbox.y0, pattern->bbox.y1);
    const double x0 = std::floor((r.x0 - bx1) / xs) + 1, x1 = std::ceil((r.x1 - bx0) / xs);
    const double y0 = std::floor((r.y0 - by1) / ys) + 1, y1 = std::ceil((r.y1 - by0) / ys);
    constexpr double kLimit = 1e15;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)
        || std::fabs(x0) > kLimit || std::fabs(x1) > kLimit || std::fabs(y0) > kLimit || std::fabs(y1) > kLimit)
        return false;
    if (x1 <= x0 || y1 <= y0)
        return false;
    out->x0 = (long long)x0;
    out->x1 = (long long)x1;
    out->y0 = (long long)y0;
    out->y1 = (long long)y1;
    return true;
}

namespace {

// Makes a pattern paint a colour paint with its current components.
void clearPattern(PaintSource& p)
{
    if (p.kind != PaintPattern)
        return;
    drop_pattern(p.pattern);
    p.pattern = nullptr;
    p.kind = PaintColor;
}

void copyPaint(PaintSource& to, const PaintSource& from)
{
    drop_paint(to);
    to = from;
    keep_paint(to);
}

// Runs the cell content once per cell of the range, each in a state saved
// above `base` and restored to it.
void runCells(QPDFParser* loader, InterpreterState* s, TilingPattern* pattern, matrix P,
              const PatternCellRange& range, int base)
{
    PdfObject* fetched = pattern->objectNumber > 0 && loader->reader()
                             ? loader->reader()->GetObject(pattern->objectNumber)
                             : nullptr;
    {
        ResolvedObject resources(loader->reader(), GetDictValue(fetched, "Resources"));
        ResolvedObject fonts(loader->reader(), GetDictValue(resources.get(), "Font"));
        const matrix savedBase = s->baseMatrix;
        ++s->patternDepth;
        const float xs = std::fabs(pattern->xStep), ys = std::fabs(pattern->yStep);
        bool stop = false;
        for (long long y = range.y0; y < range.y1 && !stop; ++y) {
            for (long long x = range.x0; x < range.x1 && !stop; ++x) {
                if (loader->aborted())
                    break;
                if (++s->patternCellsRun > bounds::kMaxPatternCellsPerRun) {
                    pdfLog("too many pattern cells in one page: the rest are not drawn");
                    stop = true;
                    break;
                }
                const matrix cell = matrix_multiply(matrix_translation(float(x * xs), float(y * ys)), P);
                const int before = s->top;
                run_cmd_q(loader, s);
                if (s->top == before) {
                    --s->ignoredSaves;
                    stop = true;
                    break;
                }
                s->gs().transformation = cell;
                s->baseMatrix = cell;
                clipToBox(loader, s, pattern->bbox);
                ContentCursor cursor = pattern->content;
                cursor.position = 0;
                {
                    SeparatePath ownPath(s);
                    if (run_content_buffer(loader, s, resources.get(), fonts.get(), cursor) < 0)
                        pdfLog("QPDFParser::pdfShowPattern error run buffer");
                }
                s->ignoredSaves = 0;
                while (s->top > base)
                    run_cmd_Q(loader, s);
            }
        }
        --s->patternDepth;
        s->baseMatrix = savedBase;
    }
    delete fetched;
}

// Past the cell cap, or under a fading: the pattern is rasterised over one tile of whole
// periods (neighbouring cells that reach into it included) and that tile is
// repeated as the pixels of one picture over the cell range, drawn as an
// Image inside the clip the caller set. The picture has the device's
// resolution, lowered to stay within bounds::kMaxPatternPicturePixels.
void drawCellPicture(QPDFParser* loader, InterpreterState* s, TilingPattern* pattern, matrix P,
                     const PatternCellRange& range, int base)
{
    SplashQPainter* device = loader->device();
    if (!device)
        return;
    const QSize page = device->pageSize();
    const double xs = std::fabs(pattern->xStep), ys = std::fabs(pattern->yStep);
    const double cols = double(range.x1 - range.x0), rows = double(range.y1 - range.y0);
    double scale = matrix_expansion(matrix_multiply(P, device->pageMatrix()));   // pixels per pattern unit
    if (page.isEmpty() || !(scale > 0.0) || !std::isfinite(scale))
        return;
    const double cap = double(bounds::kMaxPatternPicturePixels);
    const double pixels = cols * xs * scale * rows * ys * scale;
    if (pixels > cap)
        scale *= std::sqrt(cap / pixels);
    // Whole periods per tile, so that a tile is at least a pixel each way.
    const double mx = std::max(1.0, std::ceil(1.0 / (xs * scale)));
    const double my = std::max(1.0, std::ceil(1.0 / (ys * scale)));
    PatternCellRange tileCells;
    const rect window{0, 0, float(mx * xs), float(my * ys)};
    if (!(mx * my <= double(bounds::kMaxPatternCells)) || !pattern_cell_range(pattern, matrix_identity, window, &tileCells)
        || tileCells.count() > bounds::kMaxPatternCells) {
        pdfLog("pattern fill needs too many cells: not drawn");
        return;
    }
    double W = std::ceil(mx * xs * scale), H = std::ceil(my * ys * scale);
    // The tile is drawn at the page's top-left corner and must fit the page.
    const double fit = std::min({1.0, page.width() / W, page.height() / H});
    W = std::max(1.0, std::floor(W * fit));
    H = std::max(1.0, std::floor(H * fit));
    const double tilesX = std::ceil(cols / mx), tilesY = std::ceil(rows / my);
    if (!(tilesX * W * tilesY * H <= 2 * cap)) {
        pdfLog("pattern fill needs too many cells: not drawn");
        return;
    }
    // Pattern space onto the tile's pixels: the top of the window on row 0.
    const matrix toTile{float(W / window.x1), 0, 0, float(-H / window.y1), 0, float(H)};
    const matrix fromPage = matrix_inverse(device->pageMatrix());
    device->beginCapture(rect_transform(fromPage, rect{0, 0, float(W), float(H)}));
    runCells(loader, s, pattern, matrix_multiply(toTile, fromPage), tileCells, base);
    pixmap* tile = device->endCapture();
    if (!tile)
        return;
    pixmap* picture = pixmap_create(tile->colorspace, int(tilesX * W), int(tilesY * H));
    if (picture) {
        pixmap_clear(picture);
        const int n = picture->n;
        const int tw = std::min(tile->w, int(W)), th = std::min(tile->h, int(H));
        for (int y = 0; y < picture->h; ++y) {
            const int ty = y % int(H);
            if (ty >= th)
                continue;
            const unsigned char* from = tile->samples + std::int64_t(ty) * tile->w * n;
            unsigned char* to = picture->samples + std::int64_t(y) * picture->w * n;
            for (int x = 0; x < picture->w; x += int(W))
                std::memcpy(to + std::int64_t(x) * n, from, size_t(std::min(tw, picture->w - x)) * size_t(n));
        }
        // The unit square onto the whole tiles over the cell range.
        const matrix unit{float(tilesX * mx * xs), 0, 0, float(tilesY * my * ys), float(double(range.x0) * xs),
                          float(double(range.y0) * ys)};
        device->fillImage(picture, matrix_multiply(unit, P), 1.0f);
        pixmap_release(picture);
    }
    pixmap_release(tile);
}

} // namespace

void show_pattern(QPDFParser* loader, InterpreterState* s, TilingPattern* pattern, rect area, int paint)
{
    if (!pattern || !loader)
        return;
    if (s->patternDepth >= bounds::kMaxPatternNesting) {
        pdfLog("pattern cell nested too deeply or painting itself: skipped");
        return;
    }
    const int before = s->top;
    run_cmd_q(loader, s);
    if (s->top == before) {
        // The save was refused at the top of the stack: so is the pattern.
        --s->ignoredSaves;
        pdfLog("pattern not drawn: graphics state stack full");
        return;
    }
    keep_pattern(pattern);   // the paint that holds it may change while the cell runs
    const int base = s->top;
    // Saves the cell content refuses are its own to balance.
    const int outerIgnored = s->ignoredSaves;
    s->ignoredSaves = 0;
    GraphicsState& g = s->gs();
    if (pattern->uncoloured) {
        clearPattern(g.fillPaint);
        clearPattern(g.strokePaint);
        if (paint == 0)
            copyPaint(g.strokePaint, g.fillPaint);
        else
            copyPaint(g.fillPaint, g.strokePaint);
    } else {
        clearPattern(paint == 0 ? g.fillPaint : g.strokePaint);
    }
    drop_xobject(g.softMask);
    g.softMask = nullptr;

    const matrix P = matrix_multiply(pattern->patternMatrix, s->baseMatrix);
    PatternCellRange range;
    bool draw = pattern_cell_range(pattern, P, area, &range);
    // Cells drawn one by one into the pixels of a fading each smooth their
    // own edges, and where two meet the background shows through as a
    // seam: there one tile is drawn and repeated.
    const bool faded = draw && loader->device() && loader->device()->drawsUnderSoftMask() && range.count() > 1;
    if (draw && (range.count() > bounds::kMaxPatternCells || faded)) {
        drawCellPicture(loader, s, pattern, P, range, base);
        draw = false;
    }
    if (draw)
        runCells(loader, s, pattern, P, range, base);
    s->ignoredSaves = 0;
    while (s->top > base)
        run_cmd_Q(loader, s);
    run_cmd_Q(loader, s);
    s->ignoredSaves = outerIgnored;
    drop_pattern(pattern);
}

