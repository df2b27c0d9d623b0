#pragma once
// Tiling patterns: loading a PatternType 1 stream into a counted record, and
// painting one over an area the device has already clipped to the painted
// shape. The cell's content runs once per cell of the area, in pattern space
// moved by whole steps, so its drawings become ordinary page objects inside
// the clip.
//
// A cell that paints with a pattern again nests at most
// bounds::kMaxPatternNesting deep. A fill needing more than
// bounds::kMaxPatternCells cells is drawn as one picture instead: the
// pattern rasterised over one tile and repeated, an Image inside the clip
// (bounded by bounds::kMaxPatternPicturePixels; cells too small for it are
// not drawn, with one log line). A step of 0 draws nothing.

#include "ContentCursor.h"
#include "geometry.h"

class PdfObject;
class QPDFParser;
struct InterpreterState;

struct TilingPattern {
    int references = 1;
    int uncoloured = 0;                // /PaintType 2
    float xStep = 0;
    float yStep = 0;
    matrix patternMatrix = matrix_identity;
    rect bbox = {0, 0, 0, 0};
    int objectNumber = -1;             // finds /Resources again
    ContentCursor content;             // owned bytes (new[])
};

// 0 with a new record in *out, or -1 when `stream` is not a stream.
int load_tiling_pattern(QPDFParser* loader, TilingPattern** out, PdfObject* stream);
void keep_pattern(TilingPattern* pattern);
void drop_pattern(TilingPattern* pattern);

// The range of cells covering `area` (device space) for a pattern placed by
// P: cells [x0, x1) x [y0, y1). False when a step is 0 or not finite, or
// the area maps to nothing: nothing is to be drawn.
struct PatternCellRange {
    long long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    long long count() const { return (x1 - x0) * (y1 - y0); }
};
bool pattern_cell_range(const TilingPattern* pattern, matrix P, rect area, PatternCellRange* out);

// Paints the paint's pattern (paint 0 fill, 1 stroke) over `area`, which the
// caller has clipped to the shape. The graphics-state stack and the device
// clips are as they were afterwards.
void show_pattern(QPDFParser* loader, InterpreterState* state, TilingPattern* pattern, rect area, int paint);
