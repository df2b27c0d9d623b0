#include "ReadingOrder.h"

#include "WordSpaces.h"
#include "input_bounds.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

// Parts of the glyph size (page units) that decide the layout.
constexpr double kOffLineEms = 0.5;        // across the line: a glyph on another line
constexpr double kStepBackEms = 0.5;       // back along the line: a run going on elsewhere
constexpr double kJumpEms = 2.5;           // forward from one origin to the next: another column
constexpr double kWordGapEms = 0.15;       // between two pieces of a line: a word space
constexpr double kGutterEms = 1.5;         // between two pieces of a line: a column's gutter
constexpr double kLineSpacingEms = 1.7;    // most baseline distance of two lines of one block
constexpr double kSameLineEms = 0.3;       // least baseline distance of two lines of one block
constexpr double kSizeRatio = 1.35;        // most size ratio of two lines of one block

// A direction of text on the page and the frame it spans: `along` grows in
// reading direction, `across` from one line to the next.
struct Frame {
    double cosine = 1, sine = 0;
    double along(QPointF p) const { return p.x() * cosine + p.y() * sine; }
    double across(QPointF p) const { return -p.x() * sine + p.y() * cosine; }
};

// A stretch of a run along one baseline, in its direction's frame.
struct Piece {
    QString text;
    double first = 0, last = 0;   // along, of the first and last glyph origin
    double across = 0;            // baseline of the first glyph
    double size = 1;              // glyph size on the page
    double advance = 0;           // average step between its glyphs
    double pageTop = 0;           // highest ink on the page (y down)
    bool spaceBefore = false;     // a word space stood before its first glyph
};

// Pieces of a line joined up to a gutter.
struct Segment {
    QString text;
    double left = 0, right = 0;
    double across = 0;
    double size = 0;
    double pageTop = 0;
};

struct Block {
    QString text;
    double left = 0, right = 0;        // along, over all its lines
    double top = 0, bottom = 0;        // across, first and last baseline
    double lastAcross = 0, lastLeft = 0, lastRight = 0, lastSize = 0;
    double size = 0;
    double pageTop = 0;
    double centre() const { return 0.5 * (top + bottom); }
};

// The run's glyph size on the page.
double glyphSize(const ExportTextRun& r)
{
    const double s = r.fontSize * std::sqrt(std::fabs(r.a * r.d - r.b * r.c));
    return std::isfinite(s) && s > 0 ? s : 1.0;
}

// Whole degrees of the run's baseline on the page (y down), 0 to 359.
int directionOf(const ExportTextRun& r)
{
    // An em-space point (u, 0) lands at origin + fontSize * (a u, -b u).
    const double degrees = std::atan2(-r.b, r.a) * 180.0 / M_PI;
    if (!std::isfinite(degrees) || (r.a == 0 && r.b == 0))
        return 0;
    const int whole = int(std::lround(degrees)) % 360;
    return whole < 0 ? whole + 360 : whole;
}

Frame frameOf(int degrees)
{
    const double radians = degrees * M_PI / 180.0;
    Frame f;
    f.cosine = std::cos(radians);
    f.sine = std::sin(radians);
    // Exact for the quarter turns, so that lines keep exact baselines.
    if (degrees % 90 == 0) {
        f.cosine = std::round(f.cosine);
        f.sine = std::round(f.sine);
    }
    return f;
}

// A run cut where a glyph leaves the baseline, steps back or jumps far
// ahead (a run that goes on on the next line or in the next column).
void cutIntoPieces(const ExportTextRun& r, const Frame& frame, QVector<Piece>* out)
{
    const double size = glyphSize(r);
    const qsizetype n = std::min(r.origins.size(), r.text.size());
    const QVector<bool> blankBefore = blankBeforeGlyphs(r);
    Piece piece;
    int glyphs = 0;
    auto flush = [&]() {
        if (glyphs > 0 && !piece.text.trimmed().isEmpty()) {
            piece.size = size;
            piece.advance = glyphs > 1 ? (piece.last - piece.first) / (glyphs - 1) : 0.5 * size;
            out->append(piece);
        }
        piece = Piece();
        glyphs = 0;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const bool spaced = i < blankBefore.size() && blankBefore[i];
        const QPointF o = r.origins[i];
        if (!std::isfinite(o.x()) || !std::isfinite(o.y()))
            continue;
        const double along = frame.along(o), across = frame.across(o);
        if (glyphs > 0 && (std::fabs(across - piece.across) > kOffLineEms * size ||
                           along < piece.last - kStepBackEms * size || along > piece.last + kJumpEms * size))
            flush();
        if (glyphs == 0) {
            piece.first = along;
            piece.across = across;
            piece.pageTop = o.y() - size;
            piece.spaceBefore = spaced;
        } else if (spaced && !piece.text.endsWith(QLatin1Char(' '))) {
            piece.text += QLatin1Char(' ');
        }
        piece.last = along;
        piece.pageTop = std::min(piece.pageTop, o.y() - size);
        if (r.text[i] != QChar(0))
            piece.text += r.text[i];
        ++glyphs;
    }
    // Characters past the last position belong to the last piece.
    if (r.text.size() > n)
        piece.text += r.text.mid(n).remove(QChar(0));
    flush();
}

// The pieces of one direction as lines, each parted at its gutters.
QVector<Segment> segmentsOf(QVector<Piece> pieces)
{
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& l, const Piece& r) { return l.across < r.across; });
    QVector<Segment> out;
    qsizetype i = 0;
    while (i < pieces.size()) {
        // A line: the pieces whose baseline lies within half a glyph of the first.
        const double baseline = pieces[i].across;
        double tolerance = kOffLineEms * pieces[i].size;
        QVector<Piece> line;
        while (i < pieces.size() &&
               std::fabs(pieces[i].across - baseline) <= std::max(tolerance, kOffLineEms * pieces[i].size)) {
            tolerance = std::max(tolerance, kOffLineEms * pieces[i].size);
            line.append(pieces[i++]);
        }
        std::stable_sort(line.begin(), line.end(), [](const Piece& l, const Piece& r) { return l.first < r.first; });
        Segment seg;
        double previousRight = 0;
        for (qsizetype k = 0; k < line.size(); ++k) {
            const Piece& p = line[k];
            const double gap = p.first - previousRight;
            if (k > 0 && gap > kGutterEms * std::max(p.size, seg.size)) {
                out.append(seg);
                seg = Segment();
            }
            if (seg.text.isEmpty()) {
                seg.left = p.first;
                seg.across = baseline;
                seg.pageTop = p.pageTop;
            } else {
                const bool spaced = seg.text.endsWith(QLatin1Char(' ')) || p.text.startsWith(QLatin1Char(' '));
                if (!spaced && (p.spaceBefore || gap > kWordGapEms * p.size))
                    seg.text += QLatin1Char(' ');
            }
            seg.text += p.text;
            seg.size = std::max(seg.size, p.size);
            seg.pageTop = std::min(seg.pageTop, p.pageTop);
            // The last glyph reaches about one average step past its origin.
            previousRight = p.last + std::clamp(p.advance, 0.0, p.size);
            seg.right = std::max(seg.right, previousRight);
        }
        if (!seg.text.isEmpty())
            out.append(seg);
    }
    return out;
}

// Lines that follow each other at the spacing of their size and overlap
// along the line, as blocks.
QVector<Block> blocksOf(QVector<Segment> segments)
{
    std::stable_sort(segments.begin(), segments.end(), [](const Segment& l, const Segment& r) {
        return l.across < r.across || (l.across == r.across && l.left < r.left);
    });
    double largest = 0;
    for (const Segment& s : segments)
        largest = std::max(largest, s.size);
    QVector<Block> blocks;
    QVector<qsizetype> open;   // blocks a later line may still join
    for (const Segment& s : segments) {
        qsizetype best = -1;
        double bestDistance = 0;
        for (qsizetype k = 0; k < open.size();) {
            const Block& b = blocks[open[k]];
            const double d = s.across - b.lastAcross;
            // Lines come in baseline order: a block this far above is done.
            if (d > kLineSpacingEms * std::max(b.lastSize, largest)) {
                open.remove(k);
                continue;
            }
            ++k;
            const double size = std::max(b.lastSize, s.size);
            const bool spaced = d > kSameLineEms * size && d <= kLineSpacingEms * size;
            const bool overlaps = std::min(b.lastRight, s.right) > std::max(b.lastLeft, s.left);
            const bool alike = size <= kSizeRatio * std::min(b.lastSize, s.size);
            if (spaced && overlaps && alike && (best < 0 || d < bestDistance)) {
                best = open[k - 1];
                bestDistance = d;
            }
        }
        if (best < 0) {
            Block b;
            b.text = s.text.trimmed();
            b.left = s.left;
            b.right = s.right;
            b.top = b.bottom = s.across;
            b.size = s.size;
            b.pageTop = s.pageTop;
            best = blocks.size();
            blocks.append(b);
            // Many blocks side by side on one line (glyphs set far apart)
            // would make every later line look at each: the oldest is done.
            if (open.size() >= bounds::kMaxOrderedTextBlocks)
                open.removeFirst();
            open.append(best);
        } else {
            Block& b = blocks[best];
            b.text += QLatin1Char(' ') + s.text.trimmed();
            b.left = std::min(b.left, s.left);
            b.right = std::max(b.right, s.right);
            b.bottom = s.across;
            b.size = std::max(b.size, s.size);
            b.pageTop = std::min(b.pageTop, s.pageTop);
        }
        Block& b = blocks[best];
        b.lastAcross = s.across;
        b.lastLeft = s.left;
        b.lastRight = s.right;
        b.lastSize = s.size;
    }
    return blocks;
}

bool alongOverlap(const Block& a, const Block& b)
{
    return std::min(a.right, b.right) > std::max(a.left, b.left);
}

// Whether `a` is read before `b`: above a block it overlaps along the line,
// or left of it with no block between them (across) that overlaps both.
bool readBefore(const QVector<Block>& blocks, qsizetype ai, qsizetype bi)
{
    const Block& a = blocks[ai];
    const Block& b = blocks[bi];
    if (alongOverlap(a, b))
        return a.centre() < b.centre();
    if (a.right > b.left)
        return false;
    const double low = std::min(a.centre(), b.centre()), high = std::max(a.centre(), b.centre());
    for (qsizetype ci = 0; ci < blocks.size(); ++ci) {
        const Block& c = blocks[ci];
        if (ci != ai && ci != bi && c.centre() > low && c.centre() < high && alongOverlap(a, c) && alongOverlap(b, c))
            return false;
    }
    return true;
}

// The blocks of one direction in reading order: by the rules of readBefore,
// the first of those no other block goes before taken by its top and left
// (also where the rules go round in a circle). Past the bound, by top and
// left alone.
QVector<Block> ordered(const QVector<Block>& blocks)
{
    const qsizetype n = blocks.size();
    auto earlier = [&](qsizetype l, qsizetype r) {
        return blocks[l].top < blocks[r].top || (blocks[l].top == blocks[r].top && blocks[l].left < blocks[r].left);
    };
    QVector<qsizetype> order(n);
    for (qsizetype i = 0; i < n; ++i)
        order[i] = i;
    if (n > bounds::kMaxOrderedTextBlocks) {
        std::stable_sort(order.begin(), order.end(), earlier);
    } else {
        QVector<QVector<qsizetype>> after(n);
        QVector<int> before(n, 0);
        for (qsizetype a = 0; a < n; ++a)
            for (qsizetype b = 0; b < n; ++b)
                if (a != b && readBefore(blocks, a, b)) {
                    after[a].append(b);
                    ++before[b];
                }
        QVector<bool> taken(n, false);
        order.clear();
        while (order.size() < n) {
            qsizetype next = -1, fallback = -1;
            for (qsizetype i = 0; i < n; ++i) {
                if (taken[i])
                    continue;
                if (before[i] == 0 && (next < 0 || earlier(i, next)))
                    next = i;
                if (fallback < 0 || earlier(i, fallback))
                    fallback = i;
            }
            if (next < 0)
                next = fallback;
            taken[next] = true;
            order.append(next);
            for (qsizetype b : after[next])
                --before[b];
        }
    }
    QVector<Block> out;
    out.reserve(n);
    for (qsizetype i : order)
        out.append(blocks[i]);
    return out;
}

} // namespace

QVector<TextBlock> readingOrderBlocks(const QVector<const ExportTextRun*>& input)
{
    // Pieces by direction, and how much text each direction has.
    QMap<int, QVector<Piece>> byDirection;
    QMap<int, qsizetype> weight;
    for (const ExportTextRun* r : input) {
        if (!r)
            continue;
        const int direction = directionOf(*r);
        cutIntoPieces(*r, frameOf(direction), &byDirection[direction]);
        weight[direction] += r->text.size();
    }
    QList<int> directions = byDirection.keys();
    std::stable_sort(directions.begin(), directions.end(),
                     [&](int l, int r) { return weight.value(l) > weight.value(r); });

    QVector<TextBlock> out;
    for (int direction : directions) {
        for (const Block& b : ordered(blocksOf(segmentsOf(byDirection.value(direction))))) {
            if (b.text.isEmpty())
                continue;
            TextBlock t;
            t.text = b.text;
            t.top = b.pageTop;
            t.fontSize = b.size;
            out.append(t);
        }
    }
    return out;
}
