#pragma once
// Text and numbers as the package writers put them into XML.

#include <QByteArray>
#include <QString>

#include <initializer_list>

// UTF-8 with &, <, >, " and ' written as entities and the characters XML 1.0
// forbids (controls other than tab, line feed and carriage return, lone
// surrogates, U+FFFE and U+FFFF) left out.
QByteArray xmlEscaped(const QString& text);
// The same, but each forbidden character becomes U+FFFD, so that the text
// keeps one UTF-16 unit per unit of the input (glyph strings).
QByteArray xmlEscapedKeepingLength(const QString& text);
// A number with a point, at most `decimals` decimals, trailing zeros cut;
// callers pass finite values only.
QByteArray xmlNumber(double value, int decimals = 4);
// Whether every value is a finite number.
bool allFinite(std::initializer_list<double> values);
