#pragma once
// The span marks around a text run whose text the user changed: the
// /ActualText of each span holding the run spoke for the glyphs as read,
// so it is dropped; the span's /Alt, /Lang and /E stay, and so do the marks
// that are not spans. A span left with no entry of its own goes. Records
// are never changed (OptionalContent.h): the spans that lose their text are
// made anew, and the marks inside them with them, once for every run they
// hold, so runs that shared a span still share it.

#include "OptionalContent.h"

#include <QHash>

class EditedSpans {
public:
    // The spans with /ActualText around `innermost` (the edited run's marks).
    explicit EditedSpans(const OptionalContentPtr& innermost);
    // No span around the run reads as other text: nothing to drop.
    bool empty() const { return m_dropped.isEmpty(); }
    // The marks `innermost` lies in include a span that loses its text.
    bool holds(const OptionalContentPtr& innermost) const;
    // The marks `innermost` lies in, those spans without their text.
    OptionalContentPtr without(const OptionalContentPtr& innermost);

private:
    QHash<const OptionalContent*, bool> m_dropped;
    QHash<const OptionalContent*, OptionalContentPtr> m_made;
};
