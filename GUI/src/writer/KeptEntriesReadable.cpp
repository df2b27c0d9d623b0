#include "KeptEntriesReadable.h"

#include <QHash>
#include <QVector>

#include <cstring>

namespace {

// The streams a text names by its marks "\x01k\x01".
QVector<int> namedStreams(const QByteArray& text)
{
    QVector<int> out;
    for (qsizetype i = text.indexOf('\x01'); i >= 0; i = text.indexOf('\x01', i + 1)) {
        const qsizetype close = text.indexOf('\x01', i + 1);
        if (close < 0)
            break;
        out.append(text.mid(i + 1, close - i - 1).toInt());
        i = close;
    }
    return out;
}

// The text with its marks "\x01k\x01" renumbered by `renumber`.
QByteArray renumbered(const QByteArray& text, const QHash<int, int>& renumber)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype i = text.indexOf('\x01'); i >= 0; i = text.indexOf('\x01', from)) {
        const qsizetype close = text.indexOf('\x01', i + 1);
        if (close < 0)
            break;
        out += text.mid(from, i - from);
        out += '\x01' + QByteArray::number(renumber.value(text.mid(i + 1, close - i - 1).toInt(), -1)) + '\x01';
        from = close + 1;
    }
    out += text.mid(from);
    return out;
}

// The entries of a kept text, each "/Key value\n": a line break outside any
// array or dictionary ends one. Strings are marks there, and names escape
// brackets, so the brackets counted are the value's own. Empty when the text
// is not such entries.
QList<QByteArray> splitEntries(const QByteArray& text)
{
    QList<QByteArray> entries;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[' || (c == '<' && i + 1 < text.size() && text[i + 1] == '<')) {
            depth += 1;
            i += c == '<' ? 1 : 0;
        } else if (c == ']' || (c == '>' && i + 1 < text.size() && text[i + 1] == '>')) {
            depth -= 1;
            i += c == '>' ? 1 : 0;
        } else if (c == '\n' && depth == 0) {
            const QByteArray entry = text.mid(start, i + 1 - start);
            if (!entry.trimmed().isEmpty()) {
                if (!entry.trimmed().startsWith('/'))
                    return {};
                entries.append(entry);
            }
            start = i + 1;
        }
    }
    if (depth != 0 || !text.mid(start).trimmed().isEmpty())
        return {};
    return entries;
}

} // namespace

OriginalImage keptEntriesWithout(const OriginalImage& kept, const QSet<int>& unreadable, QList<QByteArray>* leftOut)
{
    OriginalImage out;
    out.source = kept.source;
    out.strings = kept.strings;
    out.objectNumber = kept.objectNumber;
    const QList<QByteArray> entries = splitEntries(kept.dictionary);
    if (entries.isEmpty())
        return out;
    // A stream or object that names one that cannot be written cannot be
    // written either. Each names those before it, but objects may name each
    // other in a ring: passes until nothing changes.
    const qsizetype count = kept.streams.size();
    QVector<QVector<int>> names(count);
    for (qsizetype i = 0; i < count; ++i)
        names[i] = namedStreams(kept.streams[i].entries);
    QVector<bool> lost(count, false);
    for (int k : unreadable)
        if (k >= 0 && k < count)
            lost[k] = true;
    for (bool changed = true; changed;) {
        changed = false;
        for (qsizetype i = 0; i < count; ++i) {
            if (lost[i])
                continue;
            for (int k : std::as_const(names[i]))
                lost[i] = lost[i] || k < 0 || k >= count || lost[k];
            changed = changed || lost[i];
        }
    }
    QVector<bool> needed(count, false);
    QByteArray text;
    for (const QByteArray& entry : entries) {
        const QVector<int> named = namedStreams(entry);
        bool usable = true;
        for (int k : named)
            usable = usable && k >= 0 && k < count && !lost[k];
        if (!usable) {
            const QByteArray key = entry.trimmed();
            qsizetype end = 1;
            while (end < key.size() && !strchr(" \t\r\n[]<>()/{}%", key[end]))
                ++end;
            leftOut->append(key.left(end));
            continue;
        }
        for (int k : named)
            needed[k] = true;
        text += entry;
    }
    // What the kept entries need, through the objects they name.
    for (bool changed = true; changed;) {
        changed = false;
        for (qsizetype i = 0; i < count; ++i) {
            if (!needed[i])
                continue;
            for (int k : std::as_const(names[i])) {
                changed = changed || !needed[k];
                needed[k] = true;
            }
        }
    }
    QHash<int, int> renumber;
    for (qsizetype i = 0; i < count; ++i) {
        if (!needed[i])
            continue;
        renumber.insert(int(i), int(out.streams.size()));
        out.streams.append(kept.streams[i]);
    }
    for (CopiedStream& s : out.streams)
        s.entries = renumbered(s.entries, renumber);
    out.dictionary = renumbered(text, renumber);
    return out;
}
