/*
 * Formats each number in a buffer local to the call, then appends the text through the stream,
 * which copies it before the buffer goes.
 */
#include "ByteStream.h"

#include "NumberFormat.h"

ByteStream& ByteStream::operator<<(int x)
{
    char buffer[kNumberBufferSize];
    *this << intToString(x, buffer);
    return *this;
}

ByteStream& ByteStream::operator<<(double x)
{
    char buffer[kNumberBufferSize];
    *this << realToString(x, buffer);
    return *this;
}

ByteStream& ByteStream::coordinate(double x)
{
    char buffer[kNumberBufferSize];
    *this << formatReal(x, buffer);
    return *this;
}
