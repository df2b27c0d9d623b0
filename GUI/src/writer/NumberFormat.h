#pragma once
// The number formats of written PDF files. Every number in a content stream
// or a font dictionary comes from one of these; each result ends in one
// blank (toHexDigits excepted). None depends on the process locale: the
// decimal separator is always a point.
//
// Non-finite inputs are written as 0 and magnitudes are clamped to
// bounds::kMaxWrittenRealMagnitude, so no result is longer than
// kNumberBufferSize - 1 characters.

#include <QByteArray>

#include <cstdint>

struct matrix;

inline constexpr int kNumberBufferSize = 32;

// Coordinates, text positions, font sizes, line widths, miter limits and dash
// phases: five decimals, cut (not rounded) after x + 0.000001 is printed with
// six; magnitudes below 0.00001 give "0 ". 12 -> "12.00000 ", -3.25 ->
// "-3.24999 ".
char* formatReal(double x, char* buffer);

// Colour components, matrix entries, dash lengths, bounding boxes: at most
// nine significant digits, the fraction truncated; no point when the
// fraction is zero. 0.5 -> "0.500000000 ", 1234.5 -> "1234.50000 ".
char* realToString(double x, char* buffer);

// Decimal integer and a blank: -12 -> "-12 ".
char* intToString(int x, char* buffer);

// Exactly four upper-case hexadecimal digits, no blank: 48879 -> "BEEF".
char* toHexDigits(std::uint16_t value, char* buffer);

// "%f" of printf in the C locale (six decimals, rounded), without a blank;
// non-finite values give "0.000000". Used for the few dictionary entries
// printed that way (page boxes, alpha states).
QByteArray fixedSix(double x);

// A colour component 0-255 as a fraction with six decimals, rounded up, so
// that a reader multiplying by 255 and truncating finds the component
// again: 127 -> "0.498040", 255 -> "1.000000". Out-of-range values clamp.
QByteArray colourFraction(int component);

// The six entries of a matrix in the general format, then "cm\n".
QByteArray formatMatrix(const float m[6]);
