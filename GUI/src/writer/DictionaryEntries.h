#pragma once
// The entries of a dictionary the writer made as text, one (key, value) pair
// each, so that a save can set them beside the entries of a dictionary kept
// as read. Knows PDF's object syntax (names, numbers, references, literal and
// hex strings, arrays and dictionaries nested to any depth); reads only text
// this program wrote.

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

// The entries of `text`, which holds a dictionary's inside (with or without
// its "<<" and ">>"): each key without its "/" and its value's text as
// written. Stops at the first thing that is not a key followed by a value.
QList<QPair<QByteArray, QByteArray>> dictionaryEntries(const QByteArray& text);

// Replaces the value of `key` in `text` (read as dictionaryEntries reads
// it) by `value`; false, `text` untouched, when no entry has that key.
bool replaceEntryValue(QByteArray& text, const QByteArray& key, const QByteArray& value);

// The items of an array's text ("[...]"), each as written; nothing when
// `value` is not one whole array.
std::optional<QList<QByteArray>> arrayItems(const QByteArray& value);
