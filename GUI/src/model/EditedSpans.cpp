#include "EditedSpans.h"

#include <QVector>

namespace {

// Marks nested deeper than the loader keeps are not looked at.
constexpr qsizetype kMaxLookedAtMarks = 1024;

QVector<OptionalContentPtr> marksOf(const OptionalContentPtr& innermost)
{
    QVector<OptionalContentPtr> marks;
    for (OptionalContentPtr m = innermost; m && marks.size() < kMaxLookedAtMarks; m = m->outer)
        marks.append(m);
    return marks;
}

} // namespace

EditedSpans::EditedSpans(const OptionalContentPtr& innermost)
{
    for (const OptionalContentPtr& m : marksOf(innermost))
        if (m->isSpan() && m->hasActualText)
            m_dropped.insert(m.get(), true);
}

bool EditedSpans::holds(const OptionalContentPtr& innermost) const
{
    for (const OptionalContentPtr& m : marksOf(innermost))
        if (m_dropped.contains(m.get()))
            return true;
    return false;
}

OptionalContentPtr EditedSpans::without(const OptionalContentPtr& innermost)
{
    const QVector<OptionalContentPtr> marks = marksOf(innermost);
    // From the outermost in: a mark stays itself until a span that loses
    // its text, or one made anew, lies around it.
    OptionalContentPtr outer;
    bool remade = false;
    for (qsizetype i = marks.size() - 1; i >= 0; --i) {
        const OptionalContentPtr& m = marks[i];
        const auto made = m_made.constFind(m.get());
        if (made != m_made.constEnd()) {
            outer = *made;
            remade = true;
            continue;
        }
        const bool drop = m_dropped.contains(m.get());
        if (!drop && !remade) {
            outer = m;
            continue;
        }
        OptionalContentPtr next;
        if (drop && !m->hasAlt && !m->hasLang && !m->hasExpansion) {
            next = outer;   // nothing left of the span
        } else {
            auto copy = std::make_shared<OptionalContent>(*m);
            if (drop) {
                copy->hasActualText = false;
                copy->actualText.clear();
            }
            copy->outer = outer;
            next = std::move(copy);
        }
        m_made.insert(m.get(), next);
        outer = next;
        remade = true;
    }
    return outer;
}
