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

#include <QByteArray>

#include <algorithm>
#include <cmath>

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
    // reaches into the area count.
    const double bx0 = std::min(pattern->bbox.x0, pattern->bbox.x1);
    const double bx1 = std::max(pattern->bbox.x0, pattern->bbox.x1);
    const double by0 = std::min(pattern->bbox.y0, pattern->bbox.y1);
    const double by1 = std::max(pattern->bbox.y0, pattern->bbox.y1);
    const double x0 = std::floor((r.x0 - bx1) / xs), x1 = std::ceil((r.x1 - bx0) / xs);
    const double y0 = std::floor((r.y0 - by1) / ys), y1 = std::ceil((r.y1 - by0) / ys);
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

// The cell's bounding box as a clip, counted on the current state.
void clipToCell(QPDFParser* loader, InterpreterState* s, rect box)
{
    path* p = path_create();
    if (!p)
        return;
    path_move_to(p, box.x0, box.y0);
    path_line_to(p, box.x1, box.y0);
    path_line_to(p, box.x1, box.y1);
    path_line_to(p, box.x0, box.y1);
    path_close(p);
    ++s->gs().clipDepth;
    if (loader->device())
        loader->device()->clipPath(p, 0, s->gs().transformation);
    path_release(p);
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
                clipToCell(loader, s, pattern->bbox);
                ContentCursor cursor = pattern->content;
                cursor.position = 0;
                if (run_content_buffer(loader, s, resources.get(), fonts.get(), cursor) < 0)
                    pdfLog("QPDFParser::pdfShowPattern error run buffer");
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
    if (draw && range.count() > bounds::kMaxPatternCells) {
        pdfLog("pattern fill needs too many cells: not drawn");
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

