#pragma once
// Building zip archives byte by byte for the tests: raw deflate data, and an
// archive whose every field the test chooses, so lying sizes, offsets, flags
// and CRCs can be written on purpose.

#include <QByteArray>
#include <QList>

#include <zlib.h>

inline QByteArray rawDeflate(const QByteArray& data)
{
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

inline quint32 crcOf(const QByteArray& data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// One entry as it will be written. By default the fields describe the
// payload truthfully; a test overrides one of them to lie.
struct RawEntry {
    QByteArray name;
    QByteArray payload;        // the bytes stored after the local header
    quint16 method = 0;
    quint16 flags = 0;
    quint32 crc = 0;
    quint32 packedSize = 0;
    quint32 size = 0;
    qint64 localOffset = -1;   // -1: where the local header really is

    static RawEntry stored(const QByteArray& name, const QByteArray& data)
    {
        return {name, data, 0, 0, crcOf(data), quint32(data.size()), quint32(data.size())};
    }
    static RawEntry deflated(const QByteArray& name, const QByteArray& data)
    {
        const QByteArray packed = rawDeflate(data);
        return {name, packed, 8, 0, crcOf(data), quint32(packed.size()), quint32(data.size())};
    }
};

struct RawEnd {
    int entries = -1;          // -1: the real count
    qint64 directoryOffset = -1;
    QByteArray comment;
};

namespace zipbytes {
inline void u16(QByteArray& b, quint32 v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
inline void u32(QByteArray& b, quint32 v) { u16(b, v & 0xFFFF); u16(b, v >> 16); }
}

inline QByteArray buildZip(const QList<RawEntry>& entries, const RawEnd& end = {})
{
    using namespace zipbytes;
    QByteArray file, directory;
    for (const RawEntry& e : entries) {
        const qint64 at = file.size();
        u32(file, 0x04034b50); u16(file, 20); u16(file, e.flags); u16(file, e.method);
        u16(file, 0); u16(file, 0); u32(file, e.crc); u32(file, e.packedSize); u32(file, e.size);
        u16(file, quint32(e.name.size())); u16(file, 0);
        file += e.name;
        file += e.payload;

        u32(directory, 0x02014b50); u16(directory, 0x0314); u16(directory, 20); u16(directory, e.flags);
        u16(directory, e.method); u16(directory, 0); u16(directory, 0); u32(directory, e.crc);
        u32(directory, e.packedSize); u32(directory, e.size); u16(directory, quint32(e.name.size()));
        u16(directory, 0); u16(directory, 0); u16(directory, 0); u16(directory, 0); u32(directory, 0);
        u32(directory, quint32(e.localOffset >= 0 ? e.localOffset : at));
        directory += e.name;
    }
    const qint64 directoryAt = file.size();
    file += directory;
    const quint32 count = quint32(end.entries >= 0 ? end.entries : entries.size());
    u32(file, 0x06054b50); u16(file, 0); u16(file, 0); u16(file, count); u16(file, count);
    u32(file, quint32(directory.size()));
    u32(file, quint32(end.directoryOffset >= 0 ? end.directoryOffset : directoryAt));
    u16(file, quint32(end.comment.size()));
    file += end.comment;
    return file;
}
