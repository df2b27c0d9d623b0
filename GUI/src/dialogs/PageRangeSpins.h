#pragma once
// The page-range spin boxes ("from" and "to", counted from 1) that the page
// dialogs share, and what their radio buttons and value changes do to them.
// "from" is never left past "to": a change that would cross them is undone
// by setting the changed box back to the other one's value.

class QSpinBox;

// The boxes take a typed number as a whole, when Return is pressed or the
// box loses focus, never digit by digit: on the way to 10 the 1 typed first
// would move or hold back the other box.
void pageRangeWholeNumbers(QSpinBox* from, QSpinBox* to);
// Every page: from 1 to the last, both boxes locked.
void pageRangeAll(QSpinBox* from, QSpinBox* to);
// Both boxes unlocked (locked again when `editable` is false).
void pageRangeEditable(QSpinBox* from, QSpinBox* to, bool editable = true);
// "from" became `value`: held at "to" when past it.
void pageRangeFromChanged(QSpinBox* from, const QSpinBox* to, int value);
// "to" became `value`: held at "from" when below it.
void pageRangeToChanged(const QSpinBox* from, QSpinBox* to, int value);
