/*
 * Keeps two page-number boxes from crossing: a change past the other box is written back to that
 * box's value, and the signal from this write finds both equal and stops.
 */
#include "PageRangeSpins.h"

#include <QSpinBox>

void pageRangeWholeNumbers(QSpinBox* from, QSpinBox* to)
{
    from->setKeyboardTracking(false);
    to->setKeyboardTracking(false);
}

void pageRangeAll(QSpinBox* from, QSpinBox* to)
{
    from->setValue(1);
    // The maximum serves as the page count.
    to->setValue(to->maximum());
    pageRangeEditable(from, to, false);
}

void pageRangeEditable(QSpinBox* from, QSpinBox* to, bool editable)
{
    from->setEnabled(editable);
    to->setEnabled(editable);
}

void pageRangeFromChanged(QSpinBox* from, const QSpinBox* to, int value)
{
    if (to->value() < value)
        from->setValue(to->value());
}

void pageRangeToChanged(const QSpinBox* from, QSpinBox* to, int value)
{
    if (from->value() > value)
        to->setValue(from->value());
}
