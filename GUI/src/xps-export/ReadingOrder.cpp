#include "ReadingOrder.h"

#include <algorithm>
#include <cmath>

namespace {

// A stretch of a run along one baseline.
struct Piece {
    QString text;
    QPointF first, last;    // origins of its first and last glyph
    double size = 1;        // glyph size on the page
    double advance = 0;     // average step between its glyphs
};

// The run's glyph size on the page.
double glyphSize(const ExportTextRun& r)
{
    const double s = r.fontSize * std::sqrt(std::fabs(r.a * r.d - r.b * r.c));
    return std::isfinite(s) && s > 0 ? s : 1.0;
}

// A run cut where a glyph leaves the baseline or steps back (a run that
// goes on on the next line).
void cutIntoPieces(const ExportTextRun& r, QVector<Piece>* out)
{
    const double size = glyphSize(r);
    const qsizetype n = std::min(r.origins.size(), r.text.size());
    Piece piece;
    int glyphs = 0;
    auto flush = [&]() {
        if (glyphs > 0 && !piece.text.trimmed().isEmpty()) {
            piece.size = size;
            piece.advance = glyphs > 1 ? (piece.last.x() - piece.first.x()) / (glyphs - 1) : 0.5 * size;
            out->append(piece);
        }
        piece = Piece();
        glyphs = 0;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF o = r.origins[i];
        if (!std::isfinite(o.x()) || !std::isfinite(o.y()))
            continue;
        if (glyphs > 0 && (std::fabs(o.y() - piece.last.y()) > 0.5 * size || o.x() < piece.last.x() - 0.5 * size))
            flush();
        if (glyphs == 0)
            piece.first = o;
        piece.last = o;
        piece.text += r.text[i];
        ++glyphs;
    }
    // Characters past the last position belong to the last piece.
    if (r.text.size() > n)
        piece.text += r.text.mid(n);
    flush();
}

} // namespace

QVector<TextLine> readingOrderLines(const QVector<const ExportTextRun*>& input)
{
    QVector<Piece> pieces;
    for (const ExportTextRun* r : input)
        if (r)
            cutIntoPieces(*r, &pieces);
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& l, const Piece& r) { return l.first.y() < r.first.y(); });

    QVector<TextLine> lines;
    int i = 0;
    while (i < pieces.size()) {
        // A line: the pieces whose baseline lies within half a glyph of the first.
        const double baseline = pieces[i].first.y();
        const double tolerance = 0.5 * pieces[i].size;
        QVector<Piece> line;
        while (i < pieces.size() && std::fabs(pieces[i].first.y() - baseline) <= tolerance)
            line.append(pieces[i++]);
        std::stable_sort(line.begin(), line.end(),
                         [](const Piece& l, const Piece& r) { return l.first.x() < r.first.x(); });
        TextLine out;
        out.top = baseline;
        double previousRight = 0;
        for (int k = 0; k < line.size(); ++k) {
            const Piece& p = line[k];
            out.fontSize = std::max(out.fontSize, p.size);
            out.top = std::min(out.top, baseline - p.size);
            if (k > 0) {
                const double gap = p.first.x() - previousRight;
                const bool spaced = out.text.endsWith(QLatin1Char(' ')) || p.text.startsWith(QLatin1Char(' '));
                if (!spaced && gap > 0.15 * p.size)
                    out.text += QLatin1Char(' ');
            }
            out.text += p.text;
            // The last glyph reaches about one average step past its origin.
            previousRight = p.last.x() + std::clamp(p.advance, 0.0, p.size);
        }
        lines.append(out);
    }
    return lines;
}
