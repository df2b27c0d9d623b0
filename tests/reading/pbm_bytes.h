#pragma once
// Binary PBM (P4) reading for the tests that compare bitmaps with an outside
// decoder's output.

#include <QByteArray>
#include <QChar>
#include <QList>

// PBM (P4) as one byte per pixel, 0xFF black; empty (and the size not set)
// when the header is not P4's, empty when the rows are short.
inline QByteArray pbmAsBytes(const QByteArray& b, int* width, int* height)
{
    QList<QByteArray> fields;
    int at = 0;
    while (fields.size() < 3 && at < b.size()) {
        while (at < b.size() && QChar(b[at]).isSpace()) ++at;
        if (at < b.size() && b[at] == '#') {
            while (at < b.size() && b[at] != '\n') ++at;
            continue;
        }
        const int start = at;
        while (at < b.size() && !QChar(b[at]).isSpace()) ++at;
        fields.append(b.mid(start, at - start));
    }
    ++at;
    if (fields.size() < 3 || fields[0] != "P4") return {};
    *width = fields[1].toInt();
    *height = fields[2].toInt();
    const int stride = (*width + 7) / 8;
    if (b.size() < at + qsizetype(stride) * *height) return {};
    QByteArray out(qsizetype(*width) * *height, 0);
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x)
            if ((quint8(b[at + y * stride + x / 8]) >> (7 - x % 8)) & 1) out[qsizetype(y) * *width + x] = char(0xFF);
    return out;
}
