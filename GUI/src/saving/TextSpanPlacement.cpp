#include "TextSpanPlacement.h"

#include "PdfShape.h"

#include "QPDFWriter.h"

#include <QSet>
#include <QVector>

namespace {

// Marks deeper than the writer writes are not looked at (it leaves them
// out too).
constexpr qsizetype kMaxLookedAtMarks = 1024;

// The run's marks, the innermost first.
QVector<OptionalContentPtr> marksOf(const PdfShape& s)
{
    QVector<OptionalContentPtr> marks;
    for (OptionalContentPtr m = s.optionalContent; m && marks.size() < kMaxLookedAtMarks; m = m->outer)
        marks.append(m);
    return marks;
}

// The innermost mark around the run that is not a span (null: none).
const OptionalContent* outsideSpans(const PdfShape& s)
{
    const OptionalContent* m = s.optionalContent.get();
    for (qsizetype depth = 0; m && m->isSpan() && depth < kMaxLookedAtMarks; ++depth)
        m = m->outer.get();
    return m && m->isSpan() ? nullptr : m;
}

// A run that can go into a text object shared with others.
bool placeable(const QPDFWriter& writer, const PdfShape& s)
{
    if (s.type != PdfShape::Text || s.text.isEmpty())
        return false;
    if (s.softMask)
        return false;
    const bool ownFont = s.fontIndex >= 0 && s.fontIndex < writer.originalFonts.size() && writer.originalFonts[s.fontIndex];
    return !ownFont;
}

// The spans around run `s` up to its first other mark.
QSet<const OptionalContent*> spansOf(const PdfShape& s)
{
    QSet<const OptionalContent*> spans;
    const OptionalContent* m = s.optionalContent.get();
    for (qsizetype depth = 0; m && m->isSpan() && depth < kMaxLookedAtMarks; ++depth, m = m->outer.get())
        spans.insert(m);
    return spans;
}

// A run of word spaces only: glyphs that draw nothing.
bool blank(const PdfShape& s)
{
    return s.text.trimmed().isEmpty();
}

// Two runs in a row that go into one text object: alike where the object
// makes them share a state, and held by one span, or one of them only
// spaces (a text object of nothing but spaces bounds no area, and readers
// that leave out text outside the clip leave its spaces out).
bool shareObject(const PdfShape& a, const PdfShape& b)
{
    if (a.renderMode != b.renderMode || a.lineWidth != b.lineWidth || outsideSpans(a) != outsideSpans(b))
        return false;
    if (a.unzoomedClipPath != b.unzoomedClipPath)
        return false;
    return blank(a) || blank(b) || spansOf(a).intersects(spansOf(b));
}

// Every mark around the object at `k` of order (none for a break or an end).
QSet<const OptionalContent*> marksAround(const QList<PdfShape>& shapes, const QList<qsizetype>& order, qsizetype k)
{
    QSet<const OptionalContent*> marks;
    if (k < 0 || k >= order.size() || order[k] < 0 || order[k] >= shapes.size())
        return marks;
    for (const OptionalContentPtr& m : marksOf(shapes[order[k]]))
        marks.insert(m.get());
    return marks;
}

// The marks of `s` written before its text object: from the outermost in,
// each mark that is not a span or that an object outside the text object
// lies in too; they end at the first span that only the object holds.
OptionalContentPtr outsideOf(const PdfShape& s, const QSet<const OptionalContent*>& sharedOutside)
{
    const QVector<OptionalContentPtr> marks = marksOf(s);
    OptionalContentPtr outside;
    for (qsizetype i = marks.size() - 1; i >= 0; --i) {
        if (marks[i]->isSpan() && !sharedOutside.contains(marks[i].get()))
            break;
        outside = marks[i];
    }
    return outside;
}

} // namespace

QHash<qsizetype, TextRunPlacement> placeTextSpans(const QPDFWriter& writer, const QList<PdfShape>& shapes,
                                                  const QList<qsizetype>& order)
{
    QHash<qsizetype, TextRunPlacement> placed;
    const auto runAt = [&](qsizetype k) -> const PdfShape* {
        if (k < 0 || k >= order.size() || order[k] < 0 || order[k] >= shapes.size())
            return nullptr;
        const PdfShape& s = shapes[order[k]];
        return placeable(writer, s) ? &s : nullptr;
    };
    for (qsizetype k = 0; k < order.size();) {
        if (!runAt(k)) {
            ++k;
            continue;
        }
        qsizetype end = k;
        while (runAt(end + 1) && shareObject(*runAt(end), *runAt(end + 1)))
            ++end;
        // Spans the objects written just before and after lie in stay
        // outside: opened once around all of them.
        const QSet<const OptionalContent*> sharedOutside =
            marksAround(shapes, order, k - 1) + marksAround(shapes, order, end + 1);
        // Runs whose outer marks differ start text objects of their own (no
        // span lies inside two of them: their marks part above it).
        for (qsizetype first = k; first <= end;) {
            const OptionalContentPtr outside = outsideOf(shapes[order[first]], sharedOutside);
            qsizetype last = first;
            while (last + 1 <= end && outsideOf(shapes[order[last + 1]], sharedOutside) == outside)
                ++last;
            // A lone run with no span inside its object is written as any.
            const bool spansInside = last > first || outside != shapes[order[first]].optionalContent;
            for (qsizetype j = first; spansInside && j <= last; ++j)
                placed.insert(order[j], TextRunPlacement{outside, j == first, j == last});
            first = last + 1;
        }
        k = end + 1;
    }
    return placed;
}
