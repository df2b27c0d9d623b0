#pragma once
// An append-only byte sink in memory: the content of the page being written,
// and the dictionaries the writer assembles before putting them into the
// file. Numbers are appended in the formats of NumberFormat.h (each ends in
// a blank).

#include <QByteArray>

class ByteStream {
public:
    // Owns its bytes (read them with data()).
    ByteStream() : m_target(&m_own) {}
    // Appends to the caller's array, which must outlive the stream.
    explicit ByteStream(QByteArray* target) : m_target(target) {}

    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    ByteStream& operator<<(const QByteArray& bytes) { m_target->append(bytes); return *this; }
    ByteStream& operator<<(char c) { m_target->append(c); return *this; }
    ByteStream& operator<<(const char* text) { m_target->append(text); return *this; }
    ByteStream& operator<<(int x);     // integer format
    ByteStream& operator<<(double x);  // general real format

    // Coordinate format (five decimals).
    ByteStream& coordinate(double x);

    // A copy of the bytes written so far.
    QByteArray data() const { return *m_target; }
    const QByteArray& bytes() const { return *m_target; }

private:
    QByteArray m_own;
    QByteArray* m_target;
};
