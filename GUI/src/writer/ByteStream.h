#pragma once
// An append-only byte sink in memory: the content of the page being written,
// and the dictionaries the writer assembles before putting them into the
// file. Numbers are appended in the formats of NumberFormat.h (each ends in
// a blank).

#include <QByteArray>

#include <algorithm>
#include <cstring>

class ByteStream {
public:
    // Owns its bytes (read them with data()).
    ByteStream() : m_target(&m_own) {}
    // Appends to the caller's array, which must outlive the stream.
    explicit ByteStream(QByteArray* target) : m_target(target) {}

    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    ByteStream& operator<<(const QByteArray& bytes) { put(bytes.constData(), bytes.size()); return *this; }
    ByteStream& operator<<(char c) { put(&c, 1); return *this; }
    ByteStream& operator<<(const char* text) { put(text, qsizetype(std::strlen(text))); return *this; }
    ByteStream& operator<<(int x);     // integer format
    ByteStream& operator<<(double x);  // general real format

    // Coordinate format (five decimals).
    ByteStream& coordinate(double x);

    // A copy of the bytes written so far.
    QByteArray data() const { return *m_target; }
    const QByteArray& bytes() const { return *m_target; }

private:
    // Appends length bytes; the array grows by doubling, so a page of many
    // small appends costs a few copies in all.
    void put(const char* bytes, qsizetype length)
    {
        QByteArray& t = *m_target;
        const qsizetype size = t.size();
        if (length > t.capacity() - size || !t.isDetached())
            t.reserve(std::max<qsizetype>(size + length, 2 * size + 256));
        t.resize(size + length);
        std::memcpy(t.data() + size, bytes, size_t(length));
    }

    QByteArray m_own;
    QByteArray* m_target;
};
