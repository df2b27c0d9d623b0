/*
 * Splits PDF object text by position, without building objects. objectEnd() finds where one object
 * stops and calls itself for nested ones; entrySpans() uses it to pair keys with value ranges,
 * which dictionaryEntries() copies and replaceEntryValue() overwrites. arrayItems() walks an array
 * with the same function.
 */
#include "DictionaryEntries.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}'
           || c == '/' || c == '%';
}

qsizetype skipSpace(const QByteArray& t, qsizetype i)
{
    while (i < t.size() && isSpace(t[i]))
        ++i;
    return i;
}

// The end of a run of regular characters (a name's or a number's body).
qsizetype regularEnd(const QByteArray& t, qsizetype i)
{
    while (i < t.size() && !isSpace(t[i]) && !isDelimiter(t[i]))
        ++i;
    return i;
}

// Digits only, with no sign or point, as the two numbers of a reference need; an empty range is no
// integer.
bool isInteger(const QByteArray& t, qsizetype from, qsizetype to)
{
    if (from >= to)
        return false;
    for (qsizetype i = from; i < to; ++i)
        if (t[i] < '0' || t[i] > '9')
            return false;
    return true;
}

// The end of the object that begins at `i` (after spaces), -1 when none does.
qsizetype objectEnd(const QByteArray& t, qsizetype i)
{
    // Any end returned lies beyond the object's first character, so the loops that continue from
    // it always advance.
    i = skipSpace(t, i);
    if (i >= t.size())
        return -1;
    const char c = t[i];
    if (c == '/')
        return regularEnd(t, i + 1);
    if (c == '(') {
        int depth = 0;
        for (; i < t.size(); ++i) {
            // Skips the escaped character, so an escaped parenthesis does not count: "(a\)b(c))"
            // ends at its ninth character, where depth returns to 0.
            if (t[i] == '\\') {
                ++i;
            } else if (t[i] == '(') {
                ++depth;
            } else if (t[i] == ')' && --depth == 0) {
                return i + 1;
            }
        }
        return -1;
    }
    // Has to be tested before the hex string below, which also begins with "<".
    if (c == '<' && i + 1 < t.size() && t[i + 1] == '<') {
        i += 2;
        for (;;) {
            i = skipSpace(t, i);
            if (i + 1 < t.size() && t[i] == '>' && t[i + 1] == '>')
                return i + 2;
            // Keys and values are both stepped over as plain objects here. At the end of the text
            // this call gives -1, so an unclosed dictionary fails instead of looping.
            const qsizetype end = objectEnd(t, i);
            if (end < 0)
                return -1;
            i = end;
        }
    }
    if (c == '<') {
        const qsizetype close = t.indexOf('>', i);
        return close < 0 ? -1 : close + 1;
    }
    if (c == '[') {
        ++i;
        for (;;) {
            i = skipSpace(t, i);
            if (i < t.size() && t[i] == ']')
                return i + 1;
            const qsizetype end = objectEnd(t, i);
            if (end < 0)
                return -1;
            i = end;
        }
    }
    if (isDelimiter(c))
        return -1;
    // A number, a keyword, or a reference "n g R".
    const qsizetype end = regularEnd(t, i);
    // Looks ahead for a reference: "12 0 R" is one object ending at 6, while "12 0 15" ends at 2,
    // after the first number. The R must stand alone, so "12 0 Rx" is no reference either.
    if (isInteger(t, i, end)) {
        const qsizetype g = skipSpace(t, end);
        const qsizetype gEnd = regularEnd(t, g);
        if (g > end && isInteger(t, g, gEnd)) {
            const qsizetype r = skipSpace(t, gEnd);
            if (r > gEnd && r < t.size() && t[r] == 'R' && regularEnd(t, r) == r + 1)
                return r + 1;
        }
    }
    return end > i ? end : -1;
}

} // namespace

namespace {

// Each entry of `text` as (key, value's start, value's end).
struct EntrySpan {
    QByteArray key;
    qsizetype from = 0;
    qsizetype to = 0;
};

QList<EntrySpan> entrySpans(const QByteArray& text)
{
    QList<EntrySpan> entries;
    qsizetype i = skipSpace(text, 0);
    if (text.mid(i, 2) == "<<")
        i += 2;
    for (;;) {
        i = skipSpace(text, i);
        if (i >= text.size() || text[i] != '/')
            break;
        // For "/W 12/R 3 0 R" the spans are W at 3 to 5 and R at 8 to 13; the end is exclusive.
        const qsizetype keyEnd = regularEnd(text, i + 1);
        const qsizetype valueStart = skipSpace(text, keyEnd);
        const qsizetype valueEnd = objectEnd(text, valueStart);
        // A nameless "/" or a key without a complete value ends the scan; the entries found before
        // it are kept.
        if (keyEnd == i + 1 || valueEnd < 0)
            break;
        entries.append({text.mid(i + 1, keyEnd - i - 1), valueStart, valueEnd});
        i = valueEnd;
    }
    return entries;
}

} // namespace

QList<QPair<QByteArray, QByteArray>> dictionaryEntries(const QByteArray& text)
{
    QList<QPair<QByteArray, QByteArray>> entries;
    for (const EntrySpan& e : entrySpans(text))
        entries.append({e.key, text.mid(e.from, e.to - e.from)});
    return entries;
}

bool replaceEntryValue(QByteArray& text, const QByteArray& key, const QByteArray& value)
{
    for (const EntrySpan& e : entrySpans(text))
        if (e.key == key) {
            // The other spans were measured on the old text and no longer fit after this, so the
            // function returns at once; with a duplicate key only the first value changes.
            text.replace(e.from, e.to - e.from, value);
            return true;
        }
    return false;
}

std::optional<QList<QByteArray>> arrayItems(const QByteArray& value)
{
    qsizetype i = skipSpace(value, 0);
    if (i >= value.size() || value[i] != '[')
        return std::nullopt;
    QList<QByteArray> items;
    for (++i;;) {
        i = skipSpace(value, i);
        // "[ ]" gives an empty list, which is distinct from the nullopt for text that is no array
        // or has no closing bracket.
        if (i < value.size() && value[i] == ']')
            return items;
        const qsizetype end = objectEnd(value, i);
        if (end < 0)
            return std::nullopt;
        items.append(value.mid(i, end - i));
        i = end;
    }
}
