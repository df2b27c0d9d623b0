#pragma once
// BMP files written by hand for the TIFF conversion tests: every header
// field can be set, so damaged files are as easy to make as good ones.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>
#include <QtGlobal>

struct BmpSpec {
    qint32 width = 1;
    qint32 height = 1;          // negative: rows top-down
    quint16 bits = 24;
    quint32 compression = 0;    // 0 none, 1 RLE8, 2 RLE4
    quint32 coloursUsed = 0;
    qint32 pelsPerMetre = 11811;  // 300 dpi
    QVector<quint32> palette;   // 0x00RRGGBB, written as blue, green, red, 0
    QByteArray pixels;          // exactly as stored (rows padded, RLE codes)
    qint64 dataOffset = -1;     // -1: right after the palette
};

inline void putLe(QByteArray& b, int at, quint32 v, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        b[at + k] = char((v >> (8 * k)) & 0xff);
}

inline QByteArray bmpBytes(const BmpSpec& s)
{
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    for (quint32 c : s.palette) {
        b.append(char(c & 0xff));
        b.append(char((c >> 8) & 0xff));
        b.append(char((c >> 16) & 0xff));
        b.append('\0');
    }
    const quint32 offset = s.dataOffset < 0 ? quint32(b.size()) : quint32(s.dataOffset);
    b.append(s.pixels);
    putLe(b, 2, quint32(b.size()), 4);
    putLe(b, 10, offset, 4);
    putLe(b, 14, 40, 4);
    putLe(b, 18, quint32(s.width), 4);
    putLe(b, 22, quint32(s.height), 4);
    putLe(b, 26, 1, 2);
    putLe(b, 28, s.bits, 2);
    putLe(b, 30, s.compression, 4);
    putLe(b, 34, quint32(s.pixels.size()), 4);
    putLe(b, 38, quint32(s.pelsPerMetre), 4);
    putLe(b, 42, quint32(s.pelsPerMetre), 4);
    putLe(b, 46, s.coloursUsed, 4);
    return b;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
