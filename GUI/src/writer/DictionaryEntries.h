#pragma once
// The entries of a dictionary the writer made as text, one (key, value) pair
// each, so that a save can set them beside the entries of a dictionary kept
// as read. Knows PDF's object syntax (names, numbers, references, literal and
// hex strings, arrays and dictionaries nested to any depth); reads only text
// this program wrote.

#include <QByteArray>
#include <QList>
#include <QPair>

// The entries of `text`, which holds a dictionary's inside (with or without
// its "<<" and ">>"): each key without its "/" and its value's text as
// written. Stops at the first thing that is not a key followed by a value.
QList<QPair<QByteArray, QByteArray>> dictionaryEntries(const QByteArray& text);
