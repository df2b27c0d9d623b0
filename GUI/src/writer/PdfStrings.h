#pragma once
// Byte forms of PDF strings and names as the writer puts them into a file.

#include <QByteArray>
#include <QString>

// A text string's bytes: FE FF, then each UTF-16 code unit high byte first.
QByteArray utf16beTextBytes(const QString& text);

// The bytes between the parentheses of a literal string: a backslash before
// every "(", ")" and "\", and every carriage return written as "\r". All
// other bytes stand as they are.
QByteArray escapeLiteralBytes(const QByteArray& bytes);

// Two upper-case hexadecimal digits per byte.
QByteArray upperHex(const QByteArray& bytes);

// A name from data, written after its "/": its bytes (one per character when
// every character is up to U+00FF, as the reader reads names; else UTF-8),
// with every byte outside "!".."~", every delimiter and "#" written as "#"
// and two hex digits. "Option 1" -> "Option#201", "Ré" -> "R#E9".
QByteArray pdfNameBytes(const QString& name);
