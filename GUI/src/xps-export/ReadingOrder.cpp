#include "ReadingOrder.h"

#include <algorithm>
#include <cmath>

namespace {

// The run's glyph size on the page.
double glyphSize(const ExportTextRun& r)
{
    const double s = r.fontSize * std::sqrt(std::fabs(r.a * r.d - r.b * r.c));
    return std::isfinite(s) && s > 0 ? s : 1.0;
}

} // namespace

QVector<TextLine> readingOrderLines(const QVector<const ExportTextRun*>& input)
{
    QVector<const ExportTextRun*> runs;
    for (const ExportTextRun* r : input)
        if (r && !r->origins.isEmpty() && !r->text.isEmpty() && std::isfinite(r->origins.first().y()) &&
            std::isfinite(r->origins.first().x()))
            runs.append(r);
    std::stable_sort(runs.begin(), runs.end(), [](const ExportTextRun* l, const ExportTextRun* r) {
        return l->origins.first().y() < r->origins.first().y();
    });

    QVector<TextLine> lines;
    int i = 0;
    while (i < runs.size()) {
        // A line: the runs whose baseline lies within half a glyph of the first.
        const double baseline = runs[i]->origins.first().y();
        const double tolerance = 0.5 * glyphSize(*runs[i]);
        QVector<const ExportTextRun*> line;
        while (i < runs.size() && std::fabs(runs[i]->origins.first().y() - baseline) <= tolerance)
            line.append(runs[i++]);
        std::stable_sort(line.begin(), line.end(), [](const ExportTextRun* l, const ExportTextRun* r) {
            return l->origins.first().x() < r->origins.first().x();
        });
        TextLine out;
        out.top = baseline;
        double previousRight = 0;
        for (int k = 0; k < line.size(); ++k) {
            const ExportTextRun& r = *line[k];
            const double size = glyphSize(r);
            out.fontSize = std::max(out.fontSize, size);
            out.top = std::min(out.top, baseline - size);
            if (k > 0) {
                const double gap = r.origins.first().x() - previousRight;
                const bool spaced = out.text.endsWith(QLatin1Char(' ')) || r.text.startsWith(QLatin1Char(' '));
                if (!spaced && gap > 0.15 * size)
                    out.text += QLatin1Char(' ');
            }
            out.text += r.text;
            // The last glyph reaches about one average advance past its origin.
            const qsizetype n = r.origins.size();
            const double advance = n > 1 ? (r.origins.last().x() - r.origins.first().x()) / double(n - 1) : 0.5 * size;
            previousRight = r.origins.last().x() + std::clamp(advance, 0.0, size);
        }
        lines.append(out);
    }
    return lines;
}
